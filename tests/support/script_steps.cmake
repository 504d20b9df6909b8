# Helpers of the tests' cmake -P scripts (tests/install, tests/examples).
#
# run(COMMAND ... [ENV VAR=value ...] [OUTPUT var]): runs the command with LD_LIBRARY_PATH and DESTDIR
# unset (each program must find the library through its own RUNPATH; no install is redirected), fails
# the step with the command line and its output when it exits non-zero, and returns its standard output
# in var and its standard error in var_ERR.
function(run)
  cmake_parse_arguments(R "" "OUTPUT" "COMMAND;ENV" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=DESTDIR ${R_ENV} ${R_COMMAND}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN R_COMMAND " " shown)
    message(FATAL_ERROR "'${shown}' failed (${status}):\n${out}${err}")
  endif()
  if(R_OUTPUT)
    set(${R_OUTPUT} "${out}" PARENT_SCOPE)
    set(${R_OUTPUT}_ERR "${err}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: output does not match '${regex}':\n${text}")
  endif()
endfunction()
