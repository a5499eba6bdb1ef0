# programs.cmake - the DOS check programs and the tests of the DOS build
# (included by cmake/dos/CMakeLists.txt; the host twins of the check programs
# are in CMakeLists.txt here).
set(here ${CMAKE_CURRENT_LIST_DIR})

add_dos_program(NAME HELLO PARTS ${here}/hello.cpp)
# The processor check with one answer of the machine replaced by what an older
# machine gives.
add_dos_program(NAME NO8086 PARTS ${here}/hello.cpp DEFINES ZENTROX_PRETEND_8086)
add_dos_program(NAME NO286 PARTS ${here}/hello.cpp DEFINES ZENTROX_PRETEND_286)
add_dos_program(NAME RAISE PARTS ${here}/raise_check.cpp)
add_dos_program(NAME MATHS PARTS ${here}/maths_check.cpp dos_engine)
add_dos_program(NAME REALS PARTS ${here}/reals_check.cpp dos_engine)

# The check after each link finds x87 instructions in 16-bit code.
zentrox_dos_objects(dos_x87_sample SOURCES ${here}/x87_sample.S)
add_test(NAME dos_x87_check_finds_x87
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${ZENTROX_DOS_OBJDUMP} -DELF=$<TARGET_OBJECTS:dos_x87_sample>
          -P ${CMAKE_SOURCE_DIR}/cmake/dos_no_x87.cmake)
set_tests_properties(dos_x87_check_finds_x87 PROPERTIES
  PASS_REGULAR_EXPRESSION "x87 instructions in the code of a DOS program:.*fninit.*fldz.*fistpl")

# The link refuses what the DOS build cannot run.
foreach(case "bad_constructor:needs.a.constructor" "bad_division:__udivdi3")
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 source)
  list(GET case 1 expect)
  add_test(NAME dos_link_refuses_${source}
    COMMAND ${CMAKE_COMMAND} -DCXX=${ZENTROX_DOS_CXX} -DLD=${ZENTROX_DOS_LD}
            "-DFLAGS=${ZENTROX_DOS_CXX_FLAGS}" "-DLDFLAGS=${ZENTROX_DOS_LD_FLAGS}"
            "-DOBJECTS=$<TARGET_OBJECTS:dos_platform>" -DSOURCE=${here}/${source}.cpp -DEXPECT=${expect}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/refused -P ${here}/link_must_fail.cmake)
endforeach()

# The link-time checks of what resident code reaches (dos_stack.py) refuse a
# hook and a fault handler that reach start-up code, help page code that uses
# the scratch storage, and a run-time error that can be raised with no trap in
# force (or a call the check cannot follow).
if(Python3_Interpreter_FOUND)
  foreach(case "reach:hook_calls_startup:KeyboardHook.*ScanCodeOf.*[.]startup"
               "reach:fault_calls_startup:FaultHandler.*ReportFault.*ShowNotice.*[.]startup"
               "reach:help_uses_scratch:ShowHelp.*CountDigits.*[.]noinit[.]scratch"
               "trapped:hook_raises_untrapped:no trap in force: KeyboardHook.* -> ShowZ.* -> RaiseRunError"
               "trapped:hook_calls_indirectly:indirect call in KeyboardHook")
    string(REPLACE ":" ";" case ${case})
    list(GET case 0 mode)
    list(GET case 1 source)
    list(GET case 2 expect)
    set(check ${Python3_EXECUTABLE} ${ZENTROX_BUILD_TOOLS}/dos_stack.py --${mode})
    if(mode STREQUAL "reach")
      list(APPEND check ${ZENTROX_DOS_OBJDUMP})
    endif()
    add_test(NAME dos_${mode}_check_refuses_${source}
      COMMAND ${CMAKE_COMMAND} -DCXX=${ZENTROX_DOS_CXX} "-DFLAGS=${ZENTROX_DOS_CXX_FLAGS}"
              "-DCHECK=${check}" -DSOURCE=${here}/${source}.cpp -DEXPECT=${expect}
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/refused -P ${here}/link_must_fail.cmake)
  endforeach()
  # And resident code that reads the PSP, which a copy in upper memory leaves
  # behind (a check of the linked program).
  add_test(NAME dos_low_check_refuses_resident_reads_psp
    COMMAND ${CMAKE_COMMAND} -DCXX=${ZENTROX_DOS_CXX} -DLD=${ZENTROX_DOS_LD}
            "-DFLAGS=${ZENTROX_DOS_CXX_FLAGS}" "-DLDFLAGS=${ZENTROX_DOS_LD_FLAGS}"
            "-DOBJECTS=$<TARGET_OBJECTS:dos_platform>"
            "-DCHECK=${Python3_EXECUTABLE};${ZENTROX_BUILD_TOOLS}/dos_stack.py;--low;${ZENTROX_DOS_OBJDUMP}"
            -DSOURCE=${here}/resident_reads_psp.cpp
            "-DEXPECT=program segment prefix.*mov +0x2c,"
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/refused -P ${here}/link_must_fail.cmake)
endif()

if(Python3_Interpreter_FOUND AND ZENTROX_DOSBOX_TESTS)
  dosbox_unittests(PREFIX dos_ MODULE dos_programs_test DIRECTORY ${here}
    CASES Hello Raise ProcessorCheck Maths Reals Resident Zeval ZevalCorpus
    ENVIRONMENT MATHS_CHECK=$<TARGET_FILE:maths-check> REALS_CHECK=$<TARGET_FILE:reals-check>
                ZENTROX_EVAL=$<TARGET_FILE:zentrox-eval>)
endif()

include(${CMAKE_SOURCE_DIR}/tests/popup_dos/programs.cmake)
