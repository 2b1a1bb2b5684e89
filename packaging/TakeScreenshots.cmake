# Takes the software centre's screenshots: SCRIPT played headless on each stage by PROGRAM, a returning
# player's preferences (no age gate) and no ads, the shot written to OUT/stage<N>.png.
# cmake -DPROGRAM=... -DSCRIPT=... -DOUT=... -P TakeScreenshots.cmake
file(REMOVE_RECURSE ${OUT}/run)
file(MAKE_DIRECTORY ${OUT}/run/data)
file(WRITE ${OUT}/run/data/prefs.json "{\"int\": {\"GDPR\": 1, \"PLAYER_YEAR_OLD\": 30}}\n")
file(READ ${SCRIPT} drags)
foreach(stage 1 2 4)
  file(WRITE ${OUT}/run/stage${stage}.txt "${drags}screenshot ${OUT}/stage${stage}.png\nquit\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
            ${PROGRAM} --headless --seed ${stage} --stage ${stage} --ads init-fails --data ${OUT}/run/data
            --script ${OUT}/run/stage${stage}.txt --log ${OUT}/run/stage${stage}.log
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/stage${stage}.png)
    message(FATAL_ERROR "The stage ${stage} screenshot failed (status ${status}); see ${OUT}/run/stage${stage}.log")
  endif()
endforeach()
