# dosbox_unittests.cmake - one ctest test per test class of a Python unittest
# module that runs DOS programs in DOSBox, so that the runs go in parallel:
#
#   dosbox_unittests(PREFIX dos_ MODULE dos_programs_test CASES Hello Raise
#                    [DIRECTORY dir] [TIMEOUT seconds] [ENVIRONMENT X=1 ...])
#
# adds dos_Hello for dos_programs_test.HelloTest and so on, run in DIRECTORY (the
# current source folder if not given) with ZENTROX_DOS_DIR (the programs a user
# gets), ZENTROX_DOS_TEST_DIR (the test programs) and DOSBOX set. A test that
# cannot run (no DOSBox, a test skipped) reports skipped to ctest
# (tests/dosbox/run_unittests.py), never passed.
set(ZENTROX_DOSBOX_RUNNER ${CMAKE_SOURCE_DIR}/tests/dosbox/run_unittests.py)
function(dosbox_unittests)
  cmake_parse_arguments(U "" "PREFIX;MODULE;DIRECTORY;TIMEOUT" "CASES;ENVIRONMENT" ${ARGN})
  if(NOT U_DIRECTORY)
    set(U_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT U_TIMEOUT)
    set(U_TIMEOUT 120)
  endif()
  set(environment ZENTROX_DOS_DIR=${ZENTROX_DOS_DIR} ZENTROX_DOS_TEST_DIR=${ZENTROX_DOS_TEST_DIR}
      DOSBOX=${DOSBOX_EXECUTABLE} ${U_ENVIRONMENT}
      PYTHONDONTWRITEBYTECODE=1)
  foreach(case ${U_CASES})
    add_test(NAME ${U_PREFIX}${case}
      COMMAND ${Python3_EXECUTABLE} ${ZENTROX_DOSBOX_RUNNER} ${U_MODULE}.${case}Test
      WORKING_DIRECTORY ${U_DIRECTORY})
    set_tests_properties(${U_PREFIX}${case} PROPERTIES
      ENVIRONMENT "${environment}" TIMEOUT ${U_TIMEOUT} LABELS dosbox SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
