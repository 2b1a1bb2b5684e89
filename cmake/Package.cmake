# Installing the game, and its Debian package (cpack -G DEB after the release build):
#   bin/quibblo                                  the program
#   share/quibblo/                               the built assets (the program finds them from bin/)
#   share/applications/, share/metainfo/         the launcher entry and the software centre's metainfo
#   share/icons/hicolor/<size>/apps/             the icon, rasterised from packaging/quibblo.svg
#   share/man/man6/quibblo.6.gz                  the manual page, made from the program's --help
#   share/doc/quibblo/                           the copyright file and the licences of what it ships
set(QUIBBLO_APP_ID com.tessarine.quibblo)
set(QUIBBLO_PACKAGE_MAINTAINER "Quibblo developers <quibblo@tessarine.invalid>"
    CACHE STRING "The Debian package's maintainer, name and address")
set(QUIBBLO_SCREENSHOT_URL ""
    CACHE STRING "Where the quibblo_screenshots target's images are published (https://...); none: no screenshots in the metainfo")
set(QUIBBLO_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QUIBBLO_ICON_SIZES 16 24 32 48 64 128 256 512)
find_program(QUIBBLO_HELP2MAN help2man REQUIRED)
find_program(QUIBBLO_GZIP gzip REQUIRED)

# ---- icons, manual page, screenshots ------------------------------------------------------------------
set(QUIBBLO_PACKAGING_OUTPUTS)
foreach(size ${QUIBBLO_ICON_SIZES})
  set(png ${QUIBBLO_PACKAGING_DIR}/icons/${size}x${size}/${QUIBBLO_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBBLO_PACKAGING_DIR}/icons/${size}x${size}
    COMMAND ${QUIBBLO_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${CMAKE_SOURCE_DIR}/packaging/quibblo.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/quibblo.svg
    COMMENT "Rasterising the ${size}x${size} icon"
    VERBATIM)
  list(APPEND QUIBBLO_PACKAGING_OUTPUTS ${png})
endforeach()

# gzip -n keeps the file's name and time out of the archive, so that the same page compresses the same.
set(QUIBBLO_MAN_PAGE ${QUIBBLO_PACKAGING_DIR}/quibblo.6.gz)
add_custom_command(
  OUTPUT ${QUIBBLO_MAN_PAGE}
  COMMAND ${QUIBBLO_TOOL_ENV} ${QUIBBLO_HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
          "--name=a music-mixing game: drag loops onto the characters"
          --include=${CMAKE_SOURCE_DIR}/packaging/quibblo.h2m
          --output=${QUIBBLO_PACKAGING_DIR}/quibblo.6 $<TARGET_FILE:quibblo>
  COMMAND ${QUIBBLO_GZIP} -9nf ${QUIBBLO_PACKAGING_DIR}/quibblo.6
  DEPENDS quibblo ${CMAKE_SOURCE_DIR}/packaging/quibblo.h2m
  COMMENT "Writing the manual page from --help"
  VERBATIM)
list(APPEND QUIBBLO_PACKAGING_OUTPUTS ${QUIBBLO_MAN_PAGE})

# A mix on each stage, for the software centre: a headless run of packaging/screenshots.txt. Its own
# target (cmake --build --preset release --target quibblo_screenshots), since the images are published
# rather than packaged, and a relinked program would otherwise play three stages at every build.
set(QUIBBLO_SCREENSHOTS stage1 stage2 stage4)
set(QUIBBLO_SCREENSHOT_FILES)
foreach(shot ${QUIBBLO_SCREENSHOTS})
  list(APPEND QUIBBLO_SCREENSHOT_FILES ${QUIBBLO_PACKAGING_DIR}/screenshots/${shot}.png)
endforeach()
add_custom_command(
  OUTPUT ${QUIBBLO_SCREENSHOT_FILES}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quibblo> -DSCRIPT=${CMAKE_SOURCE_DIR}/packaging/screenshots.txt
          -DOUT=${QUIBBLO_PACKAGING_DIR}/screenshots -P ${CMAKE_SOURCE_DIR}/packaging/TakeScreenshots.cmake
  DEPENDS quibblo quibblo_assets ${CMAKE_SOURCE_DIR}/packaging/screenshots.txt
          ${CMAKE_SOURCE_DIR}/packaging/TakeScreenshots.cmake
  COMMENT "Taking the screenshots"
  VERBATIM)
add_custom_target(quibblo_screenshots DEPENDS ${QUIBBLO_SCREENSHOT_FILES})

set(QUIBBLO_METAINFO_SCREENSHOTS "")
if(QUIBBLO_SCREENSHOT_URL)
  set(default " type=\"default\"")
  foreach(shot ${QUIBBLO_SCREENSHOTS})
    string(REGEX REPLACE "^stage" "" number ${shot})
    string(APPEND QUIBBLO_METAINFO_SCREENSHOTS
      "    <screenshot${default}>\n"
      "      <caption>A mix on stage ${number}</caption>\n"
      "      <image type=\"source\" width=\"1280\" height=\"720\">${QUIBBLO_SCREENSHOT_URL}/${shot}.png</image>\n"
      "    </screenshot>\n")
    set(default "")
  endforeach()
  set(QUIBBLO_METAINFO_SCREENSHOTS "  <screenshots>\n${QUIBBLO_METAINFO_SCREENSHOTS}  </screenshots>\n")
endif()
# The release date and the changelog entry's time follow SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP QUIBBLO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUIBBLO_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${QUIBBLO_APP_ID}.metainfo.xml.in
               ${QUIBBLO_PACKAGING_DIR}/${QUIBBLO_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${QUIBBLO_PACKAGING_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${QUIBBLO_PACKAGING_DIR}/changelog.gz
  COMMAND ${QUIBBLO_GZIP} -9nkf ${QUIBBLO_PACKAGING_DIR}/changelog
  DEPENDS ${QUIBBLO_PACKAGING_DIR}/changelog
  VERBATIM)
list(APPEND QUIBBLO_PACKAGING_OUTPUTS ${QUIBBLO_PACKAGING_DIR}/changelog.gz)

add_custom_target(quibblo_packaging ALL DEPENDS ${QUIBBLO_PACKAGING_OUTPUTS})

# ---- install layout ---------------------------------------------------------------------------------------
install(TARGETS quibblo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QUIBBLO_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quibblo
        PATTERN "*.part" EXCLUDE PATTERN "fonts" EXCLUDE)
# The sample pack comes with the game: the menu offers packs/ inside the asset folder without --packs.
install(DIRECTORY ${QUIBBLO_PACK_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quibblo/packs)
# The fonts are not copied into an install: links to the system's, which the package depends on, so that
# the fonts package's fixes reach the game and no second copy is kept. The link is relative when the fonts
# lie under the same top folder as the install (/usr for the package), so that it holds in a chroot too.
install(CODE "
  set(fonts \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quibblo/fonts\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${fonts}\")
  string(REGEX MATCH \"^/[^/]+\" top \"\${fonts}\")
  foreach(font ${QUIBBLO_FONTS})
    set(target ${QUIBBLO_FONT_DIR}/\${font})
    if(top AND target MATCHES \"^\${top}/\")
      file(RELATIVE_PATH target \"\${fonts}\" \"\${target}\")
    endif()
    message(STATUS \"Linking: \$ENV{DESTDIR}\${fonts}/\${font} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${fonts}/\${font}\" SYMBOLIC)
  endforeach()")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QUIBBLO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUIBBLO_PACKAGING_DIR}/${QUIBBLO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${QUIBBLO_ICON_SIZES})
  install(FILES ${QUIBBLO_PACKAGING_DIR}/icons/${size}x${size}/${QUIBBLO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quibblo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUIBBLO_APP_ID}.svg)
install(FILES ${QUIBBLO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licences of what the package carries besides the game: the sound font the music was rendered with,
# and the two header-only libraries compiled into the program; each Debian package's own copyright file,
# as this machine built with it.
set(QUIBBLO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quibblo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QUIBBLO_PACKAGING_DIR}/changelog.gz DESTINATION ${QUIBBLO_DOC_DIR})
# lintian's notes on the package that are answered, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quibblo)
foreach(package fluid-soundfont-gm nlohmann-json3-dev libcli11-dev)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION ${QUIBBLO_DOC_DIR}/licences RENAME ${package})
endforeach()

# ---- the Debian package -----------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibblo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUIBBLO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music-mixing game: drag loops onto the characters")
set(CPACK_PACKAGE_DESCRIPTION
    "A stage shows a row of idle characters and a bar of loop icons. Drag an icon\n"
    "onto a character and a performer takes its place and sings its two loops.\n"
    "Every performer starts on the boundaries of one rhythm clock, so any mix you\n"
    "build stays in time.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, as dpkg-shlibdeps reads them from the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
