# check_case.cmake - runs the batch evaluator on one corpus input and compares
# what it writes with the expected files.
#
#   cmake -DPROGRAM=zentrox-eval -DINPUT=x.in -DEXPECTED=x.expected [-DMODE=radians]
#         [-DSTATUS=x.status] [-DSTDERR=x.stderr] -P check_case.cmake

set(arguments)
if(MODE)
  set(arguments --mode ${MODE})
endif()
execute_process(COMMAND ${PROGRAM} ${arguments}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)

set(failed FALSE)
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  set(failed TRUE)
  get_filename_component(name ${EXPECTED} NAME)
  set(actual ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual)
  file(WRITE ${actual} "${output}")
  message("standard output differs from ${EXPECTED}; it is in ${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${actual})
endif()

set(expected_status 0)
if(STATUS AND EXISTS ${STATUS})
  file(STRINGS ${STATUS} expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  set(failed TRUE)
  message("exit status ${status}, expected ${expected_status}")
endif()

if(STDERR AND EXISTS ${STDERR})
  file(READ ${STDERR} expected_errors)
  if(NOT errors STREQUAL expected_errors)
    set(failed TRUE)
    message("standard error differs from ${STDERR}:\n${errors}")
  endif()
elseif(NOT errors STREQUAL "")
  set(failed TRUE)
  message("unexpected standard error:\n${errors}")
endif()

if(failed)
  message(FATAL_ERROR "${INPUT} ${arguments}: not as expected")
endif()
