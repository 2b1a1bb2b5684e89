# The install and the Debian package, checked as a player's machine would meet them: the installed game
# run from another folder, the package's contents and computed dependencies, and what the desktop's own
# validators and lintian say of it. A check whose tool is missing is skipped, not passed. Building the
# package copies the 180 MB of assets once more (about 30 s on two cores).
if(NOT TARGET quibblo_packaging)
  return()
endif()
set(QUIBBLO_PACKAGE_CHECK ${CMAKE_BINARY_DIR}/package-check)
function(quibblo_package_test name)
  cmake_parse_arguments(T "" "SETUP" "REQUIRES" ${ARGN})
  add_test(NAME package.${name}
    COMMAND ${CMAKE_COMMAND} -DSTEP=${name} -DBUILD=${CMAKE_BINARY_DIR} -DOUT=${QUIBBLO_PACKAGE_CHECK}
            -DCPACK=${CMAKE_CPACK_COMMAND} -DAPP_ID=${QUIBBLO_APP_ID} -P ${CMAKE_CURRENT_LIST_DIR}/CheckPackage.cmake)
  set_tests_properties(package.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: no [a-z-]+ here" TIMEOUT 300)
  if(T_SETUP)
    set_tests_properties(package.${name} PROPERTIES FIXTURES_SETUP ${T_SETUP})
  endif()
  if(T_REQUIRES)
    set_tests_properties(package.${name} PROPERTIES FIXTURES_REQUIRED "${T_REQUIRES}")
  endif()
endfunction()

quibblo_package_test(install SETUP package_install)
quibblo_package_test(installed_game_runs_from_anywhere REQUIRES package_install)
quibblo_package_test(desktop_entry REQUIRES package_install)
quibblo_package_test(metainfo REQUIRES package_install)
quibblo_package_test(deb SETUP package_deb)
quibblo_package_test(deb_contents REQUIRES package_deb)
quibblo_package_test(lintian REQUIRES package_deb)
