# link_must_fail.cmake - compiles SOURCE for DOS and links it with the DOS
# platform objects, or runs a link-time CHECK on its object instead (or, given
# both LD and CHECK, on the program linked); passes when that fails with a
# message matching EXPECT.
#   cmake -DCXX=g++ -DLD=ld -DFLAGS=... -DLDFLAGS=... -DOBJECTS=... -DSOURCE=x.cpp
#         -DEXPECT=regex -DWORK=dir -P link_must_fail.cmake
#   cmake -DCXX=g++ -DFLAGS=... "-DCHECK=python3;dos_stack.py;--reach;objdump"
#         -DSOURCE=x.cpp -DEXPECT=regex -DWORK=dir -P link_must_fail.cmake
#   cmake ... -DLD=ld -DLDFLAGS=... -DOBJECTS=... "-DCHECK=python3;dos_stack.py;--low;objdump"
#         -DSOURCE=x.cpp -DEXPECT=regex -DWORK=dir -P link_must_fail.cmake
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${SOURCE} NAME_WE)
execute_process(COMMAND ${CXX} ${FLAGS} -c ${SOURCE} -o ${WORK}/${name}.o
  RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "${SOURCE} does not compile:\n${errors}")
endif()
if(CHECK AND LD)
  execute_process(COMMAND ${LD} ${LDFLAGS} -o ${WORK}/${name}.elf ${OBJECTS} ${WORK}/${name}.o
    RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${SOURCE} does not link:\n${errors}")
  endif()
  set(what "the check of the program")
  execute_process(COMMAND ${CHECK} ${WORK}/${name}.elf
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
elseif(CHECK)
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
