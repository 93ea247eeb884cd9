# cmake -DLUPDATE=... -DTS=file.ts -DOUT=copy.ts -DSOURCES_FILE=list -DCHECKER=... -P CheckCurrent.cmake
# Brings a copy of TS up to date with the sources, as update_translations would, and checks the
# copy. The committed file is left alone.
file(READ ${SOURCES_FILE} sources)
file(COPY_FILE ${TS} ${OUT})
execute_process(COMMAND ${LUPDATE} -silent -locations none ${sources} -ts ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUARLO_TS_FILE=${OUT} ${CHECKER} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OUT} is not complete: run the update_translations target and translate what it adds "
                      "(tools/l10n/fill_same_text.py fills texts translated in another context)")
endif()
