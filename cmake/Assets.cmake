# The game's assets, built next to the binary under ${CMAKE_BINARY_DIR}/assets:
#   music/**.flac and music/**.env.json  rendered from the note patterns under assets/music/ by musicgen
#   audio/click.wav                      drawn by sfxgen
#   audio/sounds/*.flac                  the touch sounds, rendered from assets/sounds/ by musicgen --one-shot
#   art/**.png                           rasterised from assets/art/**.svg and from the SVGs that artgen draws,
#                                        at their reference size (a unit of the 1920x1080 canvas a pixel)
#   art/menu/cards/stageN.png            stage N's first background at the size the menu's card shows it
#   **.json                              the templates and the scene, copied as they are
#   fonts/                               DejaVu Sans from Debian's fonts-dejavu-core
#   lang/                                the translations and the Japanese and Chinese fonts (Languages.cmake)
# Every output has its own command with its own inputs, so a change rebuilds only what it touches.

pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
find_program(QUIBBLO_RSVG_CONVERT rsvg-convert REQUIRED)

set(QUIBBLO_SOUND_FONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "General MIDI sound font for the music")
set(QUIBBLO_LOUDNESS_TARGET -23 CACHE STRING "Integrated loudness of every loop, LUFS")
set(QUIBBLO_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where DejaVuSans.ttf lives")

get_filename_component(QUIBBLO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(QUIBBLO_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(QUIBBLO_ASSET_OUTPUTS)

# The tools run during the build; a sanitizer build runs them sanitized too, but the synthesiser's and
# GLib's process-lifetime allocations are not ours to free.
set(QUIBBLO_TOOL_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

# ---- music -------------------------------------------------------------------------------------------
add_library(quibblo_music_tools STATIC
  ${QUIBBLO_ROOT}/tools/musicgen/NotePattern.cpp
  ${QUIBBLO_ROOT}/tools/musicgen/PatternParser.cpp
  ${QUIBBLO_ROOT}/tools/musicgen/LoopRenderer.cpp
  ${QUIBBLO_ROOT}/tools/musicgen/LoopMeasure.cpp
  ${QUIBBLO_ROOT}/tools/musicgen/MouthEnvelope.cpp)
target_include_directories(quibblo_music_tools PUBLIC ${QUIBBLO_ROOT}/tools/musicgen)
target_link_libraries(quibblo_music_tools
  PUBLIC PkgConfig::FLUIDSYNTH PkgConfig::EBUR128 PkgConfig::SNDFILE
  PRIVATE quibblo_warnings)

add_executable(musicgen ${QUIBBLO_ROOT}/tools/musicgen/main.cpp)
target_link_libraries(musicgen PRIVATE quibblo_music_tools CLI11::CLI11 quibblo_warnings)
add_executable(loopcheck ${QUIBBLO_ROOT}/tools/musicgen/LoopCheckMain.cpp)
target_link_libraries(loopcheck PRIVATE quibblo_music_tools CLI11::CLI11 quibblo_warnings)

file(GLOB_RECURSE QUIBBLO_MUSIC_PATTERNS CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/assets/music/*.txt)
foreach(pattern ${QUIBBLO_MUSIC_PATTERNS})
  file(RELATIVE_PATH rel ${QUIBBLO_ROOT}/assets/music ${pattern})
  string(REGEX REPLACE "\\.txt$" "" stem ${rel})
  set(flac ${QUIBBLO_ASSET_DIR}/music/${stem}.flac)
  set(envelope ${QUIBBLO_ASSET_DIR}/music/${stem}.env.json)
  get_filename_component(dir ${flac} DIRECTORY)
  add_custom_command(
    OUTPUT ${flac} ${envelope}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:musicgen> ${pattern} -o ${flac} -e ${envelope}
            --soundfont ${QUIBBLO_SOUND_FONT} --target ${QUIBBLO_LOUDNESS_TARGET}
    DEPENDS ${pattern} musicgen
    COMMENT "Rendering music/${stem}.flac"
    VERBATIM)
  list(APPEND QUIBBLO_ASSET_OUTPUTS ${flac} ${envelope})
endforeach()

# ---- sound effects ------------------------------------------------------------------------------------
# Drawn by sfxgen: audio/click.wav, the latency calibration's click.
add_executable(sfxgen ${QUIBBLO_ROOT}/tools/sfxgen/main.cpp)
target_link_libraries(sfxgen PRIVATE PkgConfig::SNDFILE CLI11::CLI11 quibblo_warnings)
set(QUIBBLO_CLICK ${QUIBBLO_ASSET_DIR}/audio/click.wav)
add_custom_command(
  OUTPUT ${QUIBBLO_CLICK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBBLO_ASSET_DIR}/audio
  COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:sfxgen> click -o ${QUIBBLO_CLICK}
  DEPENDS sfxgen
  COMMENT "Drawing audio/click.wav"
  VERBATIM)
list(APPEND QUIBBLO_ASSET_OUTPUTS ${QUIBBLO_CLICK})

# The touch sounds (a button, an icon picked up, a drop, ...): note patterns like the loops, rendered as
# short sounds, each with its true peak at QUIBBLO_TOUCH_SOUND_PEAK.
set(QUIBBLO_TOUCH_SOUND_PEAK -18 CACHE STRING "True peak of every touch sound, dBTP")
file(GLOB QUIBBLO_TOUCH_SOUNDS CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/assets/sounds/*.txt)
foreach(pattern ${QUIBBLO_TOUCH_SOUNDS})
  get_filename_component(name ${pattern} NAME_WE)
  set(flac ${QUIBBLO_ASSET_DIR}/audio/sounds/${name}.flac)
  add_custom_command(
    OUTPUT ${flac}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBBLO_ASSET_DIR}/audio/sounds
    COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:musicgen> ${pattern} -o ${flac}
            --soundfont ${QUIBBLO_SOUND_FONT} --one-shot ${QUIBBLO_TOUCH_SOUND_PEAK}
    DEPENDS ${pattern} musicgen
    COMMENT "Rendering audio/sounds/${name}.flac"
    VERBATIM)
  list(APPEND QUIBBLO_ASSET_OUTPUTS ${flac})
endforeach()

# ---- art -----------------------------------------------------------------------------------------------
# Characters and icons are drawn by artgen from each stage's look book; everything else is a hand-written
# SVG. Either way each SVG becomes one PNG at its reference size: sharp up to a 1920x1080 window, and a
# quarter of the pixels that twice the size held (a 720p window drew those at a third of their size).
find_package(fmt REQUIRED)
add_executable(artgen
  ${QUIBBLO_ROOT}/tools/artgen/main.cpp
  ${QUIBBLO_ROOT}/tools/artgen/LookBook.cpp
  ${QUIBBLO_ROOT}/tools/artgen/Colour.cpp
  ${QUIBBLO_ROOT}/tools/artgen/CharacterArt.cpp
  ${QUIBBLO_ROOT}/tools/artgen/IconArt.cpp)
target_link_libraries(artgen PRIVATE fmt::fmt quibblo_warnings)

set(QUIBBLO_CHARACTER_LAYERS body eyes eyes_closed pupils mouth_closed mouth_open accessory)

# quibblo_rasterise(SVG PNG [rsvg-convert options]): the size is the SVG's own unless the options say.
function(quibblo_rasterise svg png)
  get_filename_component(dir ${png} DIRECTORY)
  file(RELATIVE_PATH shown ${QUIBBLO_ASSET_DIR} ${png})
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QUIBBLO_RSVG_CONVERT} ${ARGN} --output=${png}.part ${svg}
    COMMAND ${CMAKE_COMMAND} -E rename ${png}.part ${png}
    DEPENDS ${svg}
    COMMENT "Rasterising ${shown}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUIBBLO_ART_PNGS ${png})
endfunction()

# The SVGs artgen draws from a look book, as paths below its output folder without ".svg": every layer
# of every character (the idle one's glow too), each performer's icon and greyed icon, the horror icon.
function(quibblo_look_book_svgs book out)
  set(svgs)
  file(STRINGS ${book} characters REGEX "^character[ \t]+[A-Za-z0-9_]+")
  foreach(line ${characters})
    string(REGEX REPLACE "^character[ \t]+([A-Za-z0-9_]+).*" "\\1" name "${line}")
    set(layers ${QUIBBLO_CHARACTER_LAYERS})
    if(name STREQUAL "idle")
      list(APPEND layers highlight)
    endif()
    foreach(layer ${layers})
      list(APPEND svgs characters/${name}/${layer})
    endforeach()
    if(name MATCHES "^p[0-9][0-9]$")
      list(APPEND svgs icons/icon_${name} icons/icon_${name}_disabled)
    endif()
  endforeach()
  list(APPEND svgs icons/icon_horror icons/icon_horror_disabled)
  set(${out} ${svgs} PARENT_SCOPE)
endfunction()

file(GLOB QUIBBLO_LOOK_BOOKS CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/assets/art/*/looks.txt)
foreach(book ${QUIBBLO_LOOK_BOOKS})
  get_filename_component(stage_dir ${book} DIRECTORY)
  get_filename_component(stage ${stage_dir} NAME)
  set(svg_dir ${CMAKE_BINARY_DIR}/generated/art/${stage})
  quibblo_look_book_svgs(${book} svgs)
  set(svg_files)
  foreach(svg ${svgs})
    list(APPEND svg_files ${svg_dir}/${svg}.svg)
  endforeach()
  add_custom_command(
    OUTPUT ${svg_files}
    COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:artgen> ${book} ${svg_dir}
    DEPENDS ${book} artgen
    COMMENT "Drawing the characters and icons of ${stage}"
    VERBATIM)
  foreach(svg ${svgs})
    quibblo_rasterise(${svg_dir}/${svg}.svg ${QUIBBLO_ASSET_DIR}/art/${stage}/${svg}.png)
  endforeach()
endforeach()

file(GLOB_RECURSE QUIBBLO_ART_SVGS CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/assets/art/*.svg)
foreach(svg ${QUIBBLO_ART_SVGS})
  file(RELATIVE_PATH rel ${QUIBBLO_ROOT}/assets/art ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel ${rel})
  quibblo_rasterise(${svg} ${QUIBBLO_ASSET_DIR}/art/${rel})
endforeach()
# The menu's cards show each stage's first background at 412x232 units, a 20th of its pixels.
foreach(stage 1 2 4)
  quibblo_rasterise(${QUIBBLO_ROOT}/assets/art/stage${stage}/backgrounds/bg1.svg
                    ${QUIBBLO_ASSET_DIR}/art/menu/cards/stage${stage}.png --width=412 --height=232)
endforeach()
get_property(QUIBBLO_ART_PNGS GLOBAL PROPERTY QUIBBLO_ART_PNGS)
list(APPEND QUIBBLO_ASSET_OUTPUTS ${QUIBBLO_ART_PNGS})

# ---- templates, scene and fonts -------------------------------------------------------------------------
file(GLOB_RECURSE QUIBBLO_ASSET_JSON CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/assets/*.json)
# A pack's sources become a pack of their own (cmake/Packs.cmake), not assets of the game.
list(FILTER QUIBBLO_ASSET_JSON EXCLUDE REGEX "/assets/packs/")
foreach(json ${QUIBBLO_ASSET_JSON})
  file(RELATIVE_PATH rel ${QUIBBLO_ROOT}/assets ${json})
  set(copy ${QUIBBLO_ASSET_DIR}/${rel})
  add_custom_command(
    OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${json} ${copy}
    DEPENDS ${json}
    COMMENT "Copying ${rel}"
    VERBATIM)
  list(APPEND QUIBBLO_ASSET_OUTPUTS ${copy})
endforeach()

set(QUIBBLO_FONTS DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf)
foreach(font ${QUIBBLO_FONTS})
  set(copy ${QUIBBLO_ASSET_DIR}/fonts/${font})
  add_custom_command(
    OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUIBBLO_FONT_DIR}/${font} ${copy}
    DEPENDS ${QUIBBLO_FONT_DIR}/${font}
    COMMENT "Copying fonts/${font}"
    VERBATIM)
  list(APPEND QUIBBLO_ASSET_OUTPUTS ${copy})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Languages.cmake)

add_custom_target(quibblo_assets ALL DEPENDS ${QUIBBLO_ASSET_OUTPUTS})
add_dependencies(quibblo quibblo_assets)

include(${CMAKE_CURRENT_LIST_DIR}/Packs.cmake)
