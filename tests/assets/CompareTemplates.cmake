# Runs assets/templates/make_templates.py into OUT and compares every file it writes with the checked-in
# one below SOURCE/assets. Without Python 3 it says so and the test counts as skipped.
#   cmake -DSOURCE=<repo> -DOUT=<folder> -P CompareTemplates.cmake
find_program(PYTHON3 NAMES python3)
if(NOT PYTHON3)
  message("no Python 3: skipped")
  return()
endif()
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${PYTHON3} ${SOURCE}/assets/templates/make_templates.py --out ${OUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_templates.py failed (${result})")
endif()
file(GLOB_RECURSE written RELATIVE ${OUT} ${OUT}/*)
list(LENGTH written count)
if(count EQUAL 0)
  message(FATAL_ERROR "make_templates.py wrote nothing below ${OUT}")
endif()
set(stale)
foreach(rel ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${rel} ${SOURCE}/assets/${rel}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${rel})
  endif()
endforeach()
if(stale)
  list(JOIN stale "\n  " lines)
  message(FATAL_ERROR "These checked-in files are not what make_templates.py writes; run it and commit "
                      "what it writes:\n  ${lines}")
endif()
message("${count} files are what make_templates.py writes")
