# asmpass.cmake - the link of a DOS program through the assembly post-pass
# (buildtools/asmpass/README.md), for add_dos_program's ASMPASS.
#
#   zentrox_asmpass_link(NAME ELF MAP OBJECTS ASM_OBJECTS LINK_VAR GRAPHS_VAR)
#
# sets LINK_VAR to the commands that make ELF: the LTO link keeps its
# assembly (-save-temps), asmpass.py rewrites it, both forms are assembled,
# ld links the rewritten one with the objects of assembly sources
# (ASM_OBJECTS) by the same script, and check.py proves the rewrite on the two
# objects and the linked program, or fails the link. GRAPHS_VAR: the LTO's call
# graph, for the stack check.

set(ZENTROX_ASMPASS_DIR ${CMAKE_SOURCE_DIR}/buildtools/asmpass)
set(ZENTROX_ASMPASS_DEPENDS ${ZENTROX_ASMPASS_DIR}/asmpass.py ${ZENTROX_ASMPASS_DIR}/check.py
    ${CMAKE_CURRENT_LIST_FILE})

function(zentrox_asmpass_link name elf map objects asm_objects link_var graphs_var)
  if(NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "${name}: the assembly post-pass needs python3 (or ZENTROX_ASMPASS=OFF)")
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(lto_elf ${base}.lto.elf)
  set(lto_s ${lto_elf}.ltrans0.ltrans.s)
  set(${link_var}
      ${ZENTROX_DOS_CXX} ${ZENTROX_DOS_LTO_LINK_FLAGS} -fcallgraph-info=su -save-temps=obj
        -o ${lto_elf} ${objects}
      COMMAND ${Python3_EXECUTABLE} ${ZENTROX_ASMPASS_DIR}/asmpass.py ${lto_s} ${base}.pass.s
        --nm ${ZENTROX_DOS_NM} --keep-referenced-by ${asm_objects}
      COMMAND ${ZENTROX_DOS_CXX} ${ZENTROX_DOS_ASM_FLAGS} -c ${lto_s} -o ${base}.lto.o
      COMMAND ${ZENTROX_DOS_CXX} ${ZENTROX_DOS_ASM_FLAGS} -c ${base}.pass.s -o ${base}.pass.o
      COMMAND ${ZENTROX_DOS_LD} ${ZENTROX_DOS_LD_FLAGS} -Map ${map} -o ${elf} ${asm_objects}
        ${base}.pass.o
      COMMAND ${Python3_EXECUTABLE} ${ZENTROX_ASMPASS_DIR}/check.py --objdump ${ZENTROX_DOS_OBJDUMP}
        --nm ${ZENTROX_DOS_NM} ${base}.lto.o ${base}.pass.o ${elf} ${asm_objects}
      PARENT_SCOPE)
  set(${graphs_var} ${lto_elf}.ltrans0.ltrans.ci PARENT_SCOPE)
endfunction()
