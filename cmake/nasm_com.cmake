# nasm_com.cmake - nasm_com(NAME source.asm [DEPENDS file ...]): builds the test
# program ${ZENTROX_DOS_TEST_DIR}/NAME.COM from one nasm source (flat binary,
# includes from the source's folder); DEPENDS names the files it includes.
function(nasm_com name source)
  cmake_parse_arguments(N "" "" "DEPENDS" ${ARGN})
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(file ${source} NAME)
  set(output ${ZENTROX_DOS_TEST_DIR}/${name}.COM)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZENTROX_DOS_TEST_DIR}
    COMMAND ${NASM_EXECUTABLE} -f bin -I ${folder}/ -o ${output} ${source}
    DEPENDS ${source} ${N_DEPENDS}
    COMMENT "nasm ${file} -> ${name}.COM"
    VERBATIM)
endfunction()
