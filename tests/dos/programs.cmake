# programs.cmake - the DOS check programs, their host twins and the tests of the
# DOS build (included by cmake/dos.cmake).
set(here ${CMAKE_CURRENT_LIST_DIR})

add_dos_program(NAME HELLO SOURCES ${here}/hello.cpp)
# The processor check with one answer of the machine replaced by what an older
# machine gives.
add_dos_program(NAME NO8086 SOURCES ${here}/hello.cpp DEFINES ZENTROX_PRETEND_8086)
add_dos_program(NAME NO286 SOURCES ${here}/hello.cpp DEFINES ZENTROX_PRETEND_286)
add_dos_program(NAME RAISE SOURCES ${here}/raise_check.cpp)
add_dos_program(NAME MATHS SOURCES ${here}/maths_check.cpp ${ZENTROX_ENGINE_SOURCES})
add_dos_program(NAME REALS SOURCES ${here}/reals_check.cpp ${ZENTROX_ENGINE_SOURCES})

foreach(check maths reals)
  add_executable(${check}-check ${here}/${check}_check.cpp ${here}/host_main.cpp)
  target_compile_options(${check}-check PRIVATE ${ZENTROX_WARNINGS})
  target_link_libraries(${check}-check PRIVATE
    zentrox_engine zentrox_pc zentrox_pc_stand_ins m)
endforeach()

# The check after each link finds x87 instructions in 16-bit code.
set(x87_sample ${ZENTROX_DOS_DIR}/obj/x87_sample.o)
add_custom_command(OUTPUT ${x87_sample}
  COMMAND ${ZENTROX_DOS_CXX} ${ZENTROX_DOS_ASM_FLAGS} -c ${here}/x87_sample.S -o ${x87_sample}
  DEPENDS ${here}/x87_sample.S
  VERBATIM)
add_custom_target(dos_x87_sample ALL DEPENDS ${x87_sample})
add_test(NAME dos_x87_check_finds_x87
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${ZENTROX_DOS_OBJDUMP} -DELF=${x87_sample}
          -P ${CMAKE_SOURCE_DIR}/cmake/dos_no_x87.cmake)
set_tests_properties(dos_x87_check_finds_x87 PROPERTIES
  PASS_REGULAR_EXPRESSION "x87 instructions in the code of a DOS program:.*fninit.*fldz.*fistpl")

# The link refuses what the DOS build cannot run.
set(platform_objects)
foreach(source ${ZENTROX_DOS_PLATFORM_SOURCES})
  zentrox_dos_object(${source} "" object)
  list(APPEND platform_objects ${object})
endforeach()
foreach(case "bad_constructor:needs.a.constructor" "bad_division:__udivdi3")
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 source)
  list(GET case 1 expect)
  add_test(NAME dos_link_refuses_${source}
    COMMAND ${CMAKE_COMMAND} -DCXX=${ZENTROX_DOS_CXX} -DLD=${ZENTROX_DOS_LD}
            "-DFLAGS=${ZENTROX_DOS_CXX_FLAGS}" "-DLDFLAGS=${ZENTROX_DOS_LD_FLAGS}"
            "-DOBJECTS=${platform_objects}" -DSOURCE=${here}/${source}.cpp -DEXPECT=${expect}
            -DWORK=${ZENTROX_DOS_DIR}/obj/refused -P ${here}/link_must_fail.cmake)
endforeach()

if(DOSBOX_EXECUTABLE AND Python3_Interpreter_FOUND AND ZENTROX_DOSBOX_TESTS)
  dosbox_unittests(PREFIX dos_ MODULE dos_programs_test DIRECTORY ${here}
    CASES Hello Raise ProcessorCheck Maths Reals Resident Zeval ZevalCorpus
    ENVIRONMENT MATHS_CHECK=$<TARGET_FILE:maths-check> REALS_CHECK=$<TARGET_FILE:reals-check>
                ZENTROX_EVAL=$<TARGET_FILE:zentrox-eval>)
endif()

include(${CMAKE_SOURCE_DIR}/tests/popup_dos/programs.cmake)
