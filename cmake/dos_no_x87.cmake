# dos_no_x87.cmake - fails when the code of a DOS program holds an x87
# instruction: an escape opcode (D8h to DFh) or WAIT, behind any prefixes, as
# objdump decodes the code sections in 16-bit mode. Called after each link.
#
#   cmake -DOBJDUMP=objdump -DELF=program.elf -P dos_no_x87.cmake
execute_process(COMMAND ${OBJDUMP} -d -m i8086 ${ELF} OUTPUT_FILE ${ELF}.lst RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not disassemble ${ELF}")
endif()
file(STRINGS ${ELF}.lst found
  REGEX "^ *[0-9a-f]+:\t((26|2e|36|3e|64|65|66|67|f0|f2|f3) )*(d[89a-f]|9b) [^\t]*\t")
if(found)
  list(JOIN found "\n" lines)
  # The finding first and the path last: message() wraps its first paragraph,
  # and a long path must not split the words a reader (or a test) looks for.
  message(FATAL_ERROR "x87 instructions in the code of a DOS program:\n${lines}\nin ${ELF}")
endif()
