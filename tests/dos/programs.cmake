# programs.cmake - the DOS check programs, their host twins and the tests of the
# DOS build (included by cmake/dos.cmake).
set(here ${CMAKE_CURRENT_LIST_DIR})

add_dos_program(NAME HELLO SOURCES ${here}/hello.cpp)
# The processor check with one answer of the machine replaced by what an older
# machine gives.
add_dos_program(NAME NO8086 SOURCES ${here}/hello.cpp DEFINES ZENTROX_PRETEND_8086)
add_dos_program(NAME NO286 SOURCES ${here}/hello.cpp DEFINES ZENTROX_PRETEND_286)
add_dos_program(NAME NOFPU SOURCES ${here}/hello.cpp DEFINES ZENTROX_PRETEND_NO_COPROCESSOR)
add_dos_program(NAME RAISE SOURCES ${here}/raise_check.cpp)
add_dos_program(NAME MATHS SOURCES ${here}/maths_check.cpp)
add_dos_program(NAME REALS SOURCES ${here}/reals_check.cpp ${ZENTROX_ENGINE_SOURCES})

foreach(check maths reals)
  add_executable(${check}-check ${here}/${check}_check.cpp ${here}/host_main.cpp)
  target_compile_options(${check}-check PRIVATE ${ZENTROX_WARNINGS})
  target_link_libraries(${check}-check PRIVATE
    "$<LINK_GROUP:RESCAN,zentrox_engine,zentrox_pc>" zentrox_pc_stand_ins m)
endforeach()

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

find_program(DOSBOX_EXECUTABLE dosbox)
find_package(Python3 COMPONENTS Interpreter)
if(DOSBOX_EXECUTABLE AND Python3_Interpreter_FOUND AND ZENTROX_DOSBOX_TESTS)
  set(cases Hello Raise ProcessorCheck Maths Reals Resident)
  set(host_eval)
  if(TARGET zentrox-eval)
    list(APPEND cases Zeval ZevalCorpus)
    set(host_eval "ZENTROX_EVAL=$<TARGET_FILE:zentrox-eval>;")
  endif()
  foreach(case ${cases})
    add_test(NAME dos_${case}
      COMMAND ${Python3_EXECUTABLE} -m unittest -v dos_programs_test.${case}Test
      WORKING_DIRECTORY ${here})
    set_tests_properties(dos_${case} PROPERTIES
      ENVIRONMENT "ZENTROX_DOS_DIR=${ZENTROX_DOS_DIR};DOSBOX=${DOSBOX_EXECUTABLE};MATHS_CHECK=$<TARGET_FILE:maths-check>;REALS_CHECK=$<TARGET_FILE:reals-check>;${host_eval}PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT 120 LABELS dosbox)
  endforeach()
endif()

include(${CMAKE_SOURCE_DIR}/tests/popup_dos/programs.cmake)
