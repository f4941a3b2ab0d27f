# Makes the demo game that the end-to-end and tool tests share (cmake -DTOOL=yarrow-tool
# -DGAME=folder [-DLANGUAGE=fr] -P MakeDemoGame.cmake). It is written beside its final place and moved
# there whole, so a failed run never leaves a half-made game for the tests to play.
if(NOT TOOL OR NOT GAME)
  message(FATAL_ERROR "usage: cmake -DTOOL=<yarrow-tool> -DGAME=<folder> -P MakeDemoGame.cmake")
endif()
file(REMOVE_RECURSE "${GAME}" "${GAME}.part")
set(language_args)
if(LANGUAGE)
  set(language_args --language ${LANGUAGE})
endif()
execute_process(COMMAND "${TOOL}" make-demo ${language_args} "${GAME}.part" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${GAME}.part")
  message(FATAL_ERROR "make-demo failed (${result})")
endif()
file(RENAME "${GAME}.part" "${GAME}")
