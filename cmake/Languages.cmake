# The game's texts in seven languages, built under ${QUIBBLO_ASSET_DIR}/lang:
#   lang/<tag>.json                  the texts of po/<language>.po (the translators' files), for the game
#   lang/<tag>.letters               every character a language's texts use
#   lang/NotoSansCJK{jp,sc}-Regular.otf   Debian's Noto Sans CJK (fonts-noto-cjk) cut to the characters of
#                                    the Japanese and the Chinese texts (and a player's Latin letters)
# A text that a language does not translate is shown in English and listed in the build's output; a
# character that a language's font lacks stops the build (it would be a box on the screen).
# po/quibblo.pot is made from the code and the scene by `scripts/i18n.py pot . po/quibblo.pot`; the test
# assets.pot_lists_every_text fails when it is out of date.

set(QUIBBLO_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc CACHE FILEPATH
    "Noto Sans CJK Regular, the collection of Debian's fonts-noto-cjk")
# fonttools is Debian's, for the system's Python.
find_program(QUIBBLO_FONTTOOLS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(QUIBBLO_I18N ${QUIBBLO_ROOT}/scripts/i18n.py)
set(QUIBBLO_LANG_DIR ${QUIBBLO_ASSET_DIR}/lang)
set(QUIBBLO_LANG_TAGS es pt-BR fr de ja zh-CN)
file(GLOB QUIBBLO_PO_FILES CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/po/*.po)
set(QUIBBLO_LANG_OUTPUTS ${QUIBBLO_LANG_DIR}/en.letters)
foreach(tag ${QUIBBLO_LANG_TAGS})
  list(APPEND QUIBBLO_LANG_OUTPUTS ${QUIBBLO_LANG_DIR}/${tag}.json ${QUIBBLO_LANG_DIR}/${tag}.letters)
endforeach()
add_custom_command(
  OUTPUT ${QUIBBLO_LANG_OUTPUTS}
  COMMAND ${QUIBBLO_FONTTOOLS_PYTHON} ${QUIBBLO_I18N} compile ${QUIBBLO_ROOT}/po/quibblo.pot ${QUIBBLO_ROOT}/po
          ${QUIBBLO_ASSET_DIR}
  DEPENDS ${QUIBBLO_I18N} ${QUIBBLO_ROOT}/po/quibblo.pot ${QUIBBLO_PO_FILES}
  COMMENT "Compiling the translations (po/*.po)"
  VERBATIM)
list(APPEND QUIBBLO_ASSET_OUTPUTS ${QUIBBLO_LANG_OUTPUTS})

# The Latin languages are drawn with the game's own fonts: each must have every letter.
set(stamp ${CMAKE_BINARY_DIR}/lang-latin-fonts.stamp)
set(latin_letters)
foreach(tag en es pt-BR fr de)
  list(APPEND latin_letters ${QUIBBLO_LANG_DIR}/${tag}.letters)
endforeach()
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${QUIBBLO_FONTTOOLS_PYTHON} ${QUIBBLO_I18N} covers ${QUIBBLO_FONT_DIR}/DejaVuSans.ttf ${latin_letters}
  COMMAND ${QUIBBLO_FONTTOOLS_PYTHON} ${QUIBBLO_I18N} covers ${QUIBBLO_FONT_DIR}/DejaVuSans-Bold.ttf ${latin_letters}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS ${QUIBBLO_I18N} ${latin_letters}
  COMMENT "Checking that the game's fonts have every letter of the Latin languages"
  VERBATIM)
list(APPEND QUIBBLO_ASSET_OUTPUTS ${stamp})

# Japanese and Chinese: their own faces of the collection (0: JP, 2: SC), as each writes its characters.
foreach(pair "ja;jp;0" "zh-CN;sc;2")
  list(GET pair 0 tag)
  list(GET pair 1 face)
  list(GET pair 2 index)
  set(font ${QUIBBLO_LANG_DIR}/NotoSansCJK${face}-Regular.otf)
  add_custom_command(
    OUTPUT ${font}
    COMMAND ${QUIBBLO_FONTTOOLS_PYTHON} ${QUIBBLO_I18N} font ${QUIBBLO_CJK_FONT} ${index}
            ${QUIBBLO_LANG_DIR}/${tag}.letters ${font}
    DEPENDS ${QUIBBLO_I18N} ${QUIBBLO_LANG_DIR}/${tag}.letters ${QUIBBLO_CJK_FONT}
    COMMENT "Cutting Noto Sans CJK ${face} to the characters of ${tag}"
    VERBATIM)
  list(APPEND QUIBBLO_ASSET_OUTPUTS ${font})
endforeach()
