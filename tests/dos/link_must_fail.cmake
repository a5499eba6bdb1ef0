# link_must_fail.cmake - compiles SOURCE for DOS and links it with the DOS
# platform objects, or runs a link-time CHECK on its object instead; passes when
# that fails with a message matching EXPECT.
#   cmake -DCXX=g++ -DLD=ld -DFLAGS=... -DLDFLAGS=... -DOBJECTS=... -DSOURCE=x.cpp
#         -DEXPECT=regex -DWORK=dir -P link_must_fail.cmake
#   cmake -DCXX=g++ -DFLAGS=... "-DCHECK=python3;dos_stack.py;--reach;objdump"
#         -DSOURCE=x.cpp -DEXPECT=regex -DWORK=dir -P link_must_fail.cmake
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${SOURCE} NAME_WE)
execute_process(COMMAND ${CXX} ${FLAGS} -c ${SOURCE} -o ${WORK}/${name}.o
  RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "${SOURCE} does not compile:\n${errors}")
endif()
if(CHECK)
  set(what "the check")
  execute_process(COMMAND ${CHECK} ${WORK}/${name}.o
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
else()
  set(what "the link")
  execute_process(COMMAND ${LD} ${LDFLAGS} -o ${WORK}/${name}.elf ${OBJECTS} ${WORK}/${name}.o
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
endif()
if(NOT failed)
  message(FATAL_ERROR "${SOURCE}: ${what} passed, but must not:\n${output}")
endif()
if(NOT "${output}${errors}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "${SOURCE}: ${what} failed, but not for the expected reason (${EXPECT}):\n${output}${errors}")
endif()
message(STATUS "${SOURCE}: refused as expected:\n${errors}")
