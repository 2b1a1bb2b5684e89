# The asset tests: the gtest sources here read the rendered music and art, and measure the loops with the
# same code that made them. loopcheck measures every loop once more as its own CTest case.
if(TARGET quibblo_music_tools)
  target_link_libraries(quibblo_tests PRIVATE quibblo_music_tools)
  target_compile_definitions(quibblo_tests PRIVATE
    QUIBBLO_LOUDNESS_TARGET=${QUIBBLO_LOUDNESS_TARGET}
    QUIBBLO_SOUND_FONT="${QUIBBLO_SOUND_FONT}")
  add_dependencies(quibblo_tests quibblo_assets)
  add_test(NAME assets.loopcheck
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:loopcheck> ${CMAKE_SOURCE_DIR}/assets/music ${CMAKE_BINARY_DIR}/assets/music
            --target ${QUIBBLO_LOUDNESS_TARGET})
endif()

# The checked-in templates, scene and controllers are what assets/templates/make_templates.py and
# assets/scenes/make_main_scene.py write: regenerated into the build folder and compared, when Python 3
# is there (the build itself does without it).
add_test(NAME assets.templates_match_make_templates
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${CMAKE_BINARY_DIR}/regenerated_templates
          -P ${CMAKE_CURRENT_LIST_DIR}/CompareTemplates.cmake)
set_tests_properties(assets.templates_match_make_templates PROPERTIES SKIP_REGULAR_EXPRESSION "no Python 3: skipped")
