# Makes the .pot of SOURCE into OUT with PYTHON and fails when it differs from SOURCE/po/quibblo.pot.
execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/i18n.py pot ${SOURCE} ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scripts/i18n.py pot failed")
endif()
file(READ ${OUT} made)
file(READ ${SOURCE}/po/quibblo.pot kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "po/quibblo.pot is not what scripts/i18n.py pot makes of the scene, the templates and "
                      "the code: run `scripts/i18n.py pot . po/quibblo.pot`, then msgmerge each po/*.po with it")
endif()
message("po/quibblo.pot lists every text")
