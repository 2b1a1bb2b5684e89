# One step of the package checks (tests.cmake): cmake -DSTEP=... -DBUILD=... -DOUT=... -DCPACK=...
# -DAPP_ID=... -P CheckPackage.cmake. A step whose tool is missing says "skipped: no TOOL here".
cmake_minimum_required(VERSION 3.25)
set(INSTALL ${OUT}/install)
set(DEB_DIR ${OUT}/deb)

# Finds `tool` as ${tool}, or ends the step as skipped (a macro, so that its return ends the script).
macro(need tool)
  find_program(${tool} ${tool})
  if(NOT ${tool})
    message("skipped: no ${tool} here")
    return()
  endif()
endmacro()

# Runs a command; stops with its output when it fails. Its output goes to `out_var`.
function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${shown}: status ${status}\n${out}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(the_deb out_var)
  file(GLOB debs ${DEB_DIR}/quibblo_*.deb)
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${DEB_DIR}, found: ${debs}")
  endif()
  set(${out_var} ${debs} PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${INSTALL})
  run(out ${CMAKE_COMMAND} --install ${BUILD} --prefix ${INSTALL})

elseif(STEP STREQUAL "installed_game_runs_from_anywhere")
  # From a folder of its own, with no asset variable: the program has to find share/quibblo itself, and
  # its preferences go to the user's data folder.
  set(run_dir ${OUT}/run)
  file(REMOVE_RECURSE ${run_dir})
  file(MAKE_DIRECTORY ${run_dir}/elsewhere)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=QUIBBLO_ASSETS XDG_DATA_HOME=${run_dir}/data
            SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
            ${INSTALL}/bin/quibblo --headless --seconds 2
    WORKING_DIRECTORY ${run_dir}/elsewhere
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed game stopped with status ${status}:\n${out}")
  endif()
  if(out MATCHES "\\[error\\][^\n]*")
    message(FATAL_ERROR "the installed game logged an error: ${CMAKE_MATCH_0}")
  endif()
  if(NOT EXISTS ${run_dir}/data/Tessarine/Quibblo/prefs.json)
    message(FATAL_ERROR "no preferences in the user's data folder ${run_dir}/data:\n${out}")
  endif()

elseif(STEP STREQUAL "desktop_entry")
  need(desktop-file-validate)
  run(out ${desktop-file-validate} ${INSTALL}/share/applications/${APP_ID}.desktop)
  message("${out}")

elseif(STEP STREQUAL "metainfo")
  need(appstreamcli)
  run(out ${appstreamcli} validate --no-net --explain ${INSTALL}/share/metainfo/${APP_ID}.metainfo.xml)
  message("${out}")

elseif(STEP STREQUAL "deb")
  need(dpkg-shlibdeps)
  file(REMOVE_RECURSE ${DEB_DIR})
  run(out ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${DEB_DIR})
  # Its staging copy of the install is 180 MB that nothing reads again.
  file(REMOVE_RECURSE ${DEB_DIR}/_CPack_Packages)

elseif(STEP STREQUAL "deb_contents")
  need(dpkg-deb)
  the_deb(deb)
  run(listing ${dpkg-deb} --contents ${deb})
  set(expected
    ./usr/bin/quibblo
    ./usr/share/quibblo/scenes/main.json
    ./usr/share/quibblo/audio/mixer.json
    ./usr/share/applications/${APP_ID}.desktop
    ./usr/share/metainfo/${APP_ID}.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
    ./usr/share/man/man6/quibblo.6.gz
    ./usr/share/doc/quibblo/copyright
    ./usr/share/doc/quibblo/licences/fluid-soundfont-gm)
  foreach(size 16 24 32 48 64 128 256 512)
    list(APPEND expected ./usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  foreach(path ${expected})
    string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${path}")
    if(NOT listing MATCHES " ${pattern}\n")
      message(FATAL_ERROR "the package has no ${path}")
    endif()
  endforeach()
  # The fonts are the system's, reached by a link that holds inside the package's own tree.
  if(NOT listing MATCHES "/usr/share/quibblo/fonts/DejaVuSans.ttf -> \\.\\./\\.\\./fonts/truetype/dejavu/DejaVuSans.ttf")
    message(FATAL_ERROR "the fonts are not linked to fonts-dejavu-core's:\n${listing}")
  endif()
  # The dependencies are read from the libraries the program links, not written by hand.
  run(depends ${dpkg-deb} --field ${deb} Depends)
  foreach(package libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsndfile1 libstdc\\+\\+6 fonts-dejavu-core)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
      message(FATAL_ERROR "the package does not depend on ${package}: ${depends}")
    endif()
  endforeach()
  message("Depends: ${depends}")

elseif(STEP STREQUAL "lintian")
  need(lintian)
  the_deb(deb)
  # Errors fail the check; warnings and notes are listed.
  execute_process(COMMAND ${lintian} --info --display-info ${deb} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}")
  if(out MATCHES "(^|\n)E: [^\n]*")
    message(FATAL_ERROR "lintian: ${CMAKE_MATCH_0}")
  endif()

else()
  message(FATAL_ERROR "no step ${STEP}")
endif()
