# link_must_fail.cmake - links a layer's check program as the build does: MAIN,
# all of the layer's archive LAYER and the archives BELOW it. Passes when that
# links, and fails the link with SOURCE added, for an undefined reference to
# EXPECT.
#   cmake -DCXX=g++ -DINCLUDE=dir -DMAIN=main.cpp -DSOURCE=x.cpp -DLAYER=lib.a
#         -DBELOW=a.a;b.a -DEXPECT=name -DWORK=dir -P link_must_fail.cmake
file(MAKE_DIRECTORY ${WORK})
foreach(source ${MAIN} ${SOURCE})
  get_filename_component(name ${source} NAME_WE)
  execute_process(COMMAND ${CXX} -std=c++20 -I${INCLUDE} -c ${source} -o ${WORK}/${name}.o
    RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${source} does not compile:\n${errors}")
  endif()
endforeach()
get_filename_component(main ${MAIN} NAME_WE)
get_filename_component(name ${SOURCE} NAME_WE)
# SOURCE's object stands with the layer's, before every archive.
set(layer -Wl,--whole-archive ${LAYER} -Wl,--no-whole-archive ${BELOW})

execute_process(COMMAND ${CXX} -o ${WORK}/check ${WORK}/${main}.o ${layer}
  RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "the layer does not link even without ${SOURCE}:\n${errors}")
endif()
execute_process(COMMAND ${CXX} -o ${WORK}/check ${WORK}/${main}.o ${WORK}/${name}.o ${layer}
  RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(NOT failed)
  message(FATAL_ERROR "${SOURCE} linked into the layer, but must not")
endif()
if(NOT errors MATCHES "undefined reference to .${EXPECT}")
  message(FATAL_ERROR "the link failed, but not for an undefined ${EXPECT}:\n${errors}")
endif()
message(STATUS "${SOURCE}: the call upwards fails the link, as it must")
