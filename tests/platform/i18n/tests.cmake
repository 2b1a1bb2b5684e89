# The translators' list, po/quibblo.pot, holds every text of the scene, the templates, the code and the
# page as they stand: made again into the build folder and compared (scripts/i18n.py pot . po/quibblo.pot
# brings it up to date; msgmerge then takes the new texts into each po/*.po).
find_program(QUIBBLO_I18N_PYTHON NAMES python3)
if(QUIBBLO_I18N_PYTHON)
  add_test(NAME i18n.pot_lists_every_text
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${QUIBBLO_I18N_PYTHON} -DSOURCE=${CMAKE_SOURCE_DIR}
            -DOUT=${CMAKE_BINARY_DIR}/quibblo.pot -P ${CMAKE_CURRENT_LIST_DIR}/ComparePot.cmake)
endif()
