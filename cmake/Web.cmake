# The browser build (emscripten, made by scripts/build-web.sh): the game as index.html with its
# WebAssembly, loader and sound worklet in QUIBBLO_WEB_OUTPUT, the first screen's assets
# (QUIBBLO_WEB_ASSETS, made by scripts/web-assets.py) packed beside them, and the service worker.
set(QUIBBLO_WEB_ASSETS "" CACHE PATH "The built assets folder to pack (a desktop build's build/.../assets)")
set(QUIBBLO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes")
get_filename_component(QUIBBLO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Its clang 14 and libc++ 13 have coroutines only as std::experimental (see platform/core/Coroutine.h),
# and say so on every coroutine; the page's glue is JavaScript inside C++ (EM_ASM), whose arguments are $0...
target_compile_options(quibblo_warnings INTERFACE -Wno-deprecated-experimental-coroutine)
set_source_files_properties(${QUIBBLO_ROOT}/src/platform/web/WebAudioOutput.cpp
  ${QUIBBLO_ROOT}/src/platform/web/WebAssetDownloads.cpp ${QUIBBLO_ROOT}/src/platform/media/SvgImageWeb.cpp
  ${QUIBBLO_ROOT}/src/platform/services/WebShare.cpp ${QUIBBLO_ROOT}/src/platform/services/WebUrlOpener.cpp
  ${QUIBBLO_ROOT}/src/platform/render/GameWindow.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-dollar-in-identifier-extension)

# The game is built for size (-Os, scripts/build-web.sh); the sound's mixing, decoding and its hand-over to
# the page, which run for every quantum the device plays, keep -O3.
file(GLOB QUIBBLO_WEB_SOUND_SOURCES ${QUIBBLO_ROOT}/src/platform/audio/*.cpp ${QUIBBLO_ROOT}/src/platform/web/WebAudio*.cpp)
set_property(SOURCE ${QUIBBLO_WEB_SOUND_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -O3)

# The libraries are static: link what each one needs, as their pkg-config files say for static links.
pkg_check_modules(WEB_DEPS REQUIRED sdl2 SDL2_image SDL2_ttf sndfile libzip)

set_target_properties(quibblo PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${QUIBBLO_WEB_OUTPUT})
target_link_options(quibblo PRIVATE
  ${WEB_DEPS_STATIC_LDFLAGS}
  -pthread
  # Workers made before main so none waits: the clip cache's two decoders, the two picture decoders and
  # their watch on the time limit, the audio feeder and one to spare.
  -sPTHREAD_POOL_SIZE=7
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web,worker
  -sMINIFY_HTML=0
  # The page asks where objects are drawn and the game's clock (PageLocator), for the browser tests; the
  # page test puts a stage pack into the stored folder (FS), as a player's would be. The page has the
  # preferences saved when its tab is hidden or closed (quibblo_flush, DiskSync).
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_quibblo_locate,_quibblo_touch_size,_quibblo_game_time,_quibblo_flush
  -sEXPORTED_RUNTIME_METHODS=ccall,HEAPF32,FS
  # SHELL: keeps each pair together (CMake drops repeated options).
  "SHELL:--shell-file ${CMAKE_BINARY_DIR}/shell.html"
  "SHELL:--pre-js ${QUIBBLO_ROOT}/web/audio.js"
  "SHELL:--pre-js ${QUIBBLO_ROOT}/web/storage.js"
  "SHELL:--pre-js ${QUIBBLO_ROOT}/web/downloads.js"
  "SHELL:--pre-js ${QUIBBLO_ROOT}/web/services.js"
  "SHELL:--pre-js ${QUIBBLO_ROOT}/web/link.js"
  -lidbfs.js)
# The shell with the page's own texts in every language (po/*.po), put in by scripts/i18n.py.
file(GLOB QUIBBLO_PO_FILES CONFIGURE_DEPENDS ${QUIBBLO_ROOT}/po/*.po)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/shell.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBBLO_WEB_OUTPUT}
  COMMAND python3 ${QUIBBLO_ROOT}/scripts/i18n.py page ${QUIBBLO_ROOT}/web/shell.html ${QUIBBLO_ROOT}/po
          ${CMAKE_BINARY_DIR}/shell.html ${QUIBBLO_WEB_OUTPUT}
  DEPENDS ${QUIBBLO_ROOT}/web/shell.html ${QUIBBLO_ROOT}/scripts/i18n.py ${QUIBBLO_PO_FILES}
  COMMENT "Putting the page's texts in every language into its shell"
  VERBATIM)
add_custom_target(quibblo_shell DEPENDS ${CMAKE_BINARY_DIR}/shell.html)
add_dependencies(quibblo quibblo_shell)
set_property(TARGET quibblo APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_BINARY_DIR}/shell.html ${QUIBBLO_ROOT}/web/audio.js ${QUIBBLO_ROOT}/web/storage.js
  ${QUIBBLO_ROOT}/web/downloads.js ${QUIBBLO_ROOT}/web/services.js ${QUIBBLO_ROOT}/web/link.js)
if(QUIBBLO_WEB_ASSETS)
  target_link_options(quibblo PRIVATE "SHELL:--preload-file ${QUIBBLO_WEB_ASSETS}@/assets")
  # scripts/web-assets.py rewrites the folder's digest when its files change: the page is packed again.
  if(EXISTS ${QUIBBLO_WEB_ASSETS}.digest)
    set_property(TARGET quibblo APPEND PROPERTY LINK_DEPENDS ${QUIBBLO_WEB_ASSETS}.digest)
  endif()
endif()
add_custom_command(TARGET quibblo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${QUIBBLO_ROOT}/web/audio-worklet.js ${QUIBBLO_WEB_OUTPUT}/audio-worklet.js
  COMMAND python3 ${QUIBBLO_ROOT}/scripts/web-assets.py app ${QUIBBLO_WEB_OUTPUT} ${QUIBBLO_ROOT}/packaging/quibblo.svg
  # Last: its version is the digest of every other file of the page. Then the copies a host sends compressed.
  COMMAND python3 ${QUIBBLO_ROOT}/scripts/web-assets.py worker ${QUIBBLO_WEB_OUTPUT}
    ${QUIBBLO_ROOT}/web/service-worker.js
  COMMAND python3 ${QUIBBLO_ROOT}/scripts/web-assets.py compress ${QUIBBLO_WEB_OUTPUT}
  VERBATIM)
