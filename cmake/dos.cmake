# dos.cmake - the DOS build: flat .COM programs made by the machine's g++ -m16
# from the same portable sources as the host build.
#
#   add_dos_program(NAME ZEVAL SOURCES a.cpp b.cpp [DEFINES X=1 ...] [SHIPPED] [LTO]
#                   [HOOK_STACK] [ASMPASS])
#
# links the sources with the DOS platform (platform/dos) into ZEVAL.COM and
# prints the sizes of its parts after each link; the link fails when the code
# holds an x87 instruction (dos_no_x87.cmake). SHIPPED: a program a user gets,
# in ZENTROX_DOS_DIR (dos/); the others are test programs, in
# ZENTROX_DOS_TEST_DIR (dostest/). LTO: optimised across the
# sources at the link (through g++, same linker script and refusals; the objects
# carry both forms, so that other programs link them as usual). HOOK_STACK: the
# program runs the keyboard hook; its worst-case stack depth (dos_stack.py, from
# the call graphs of -fcallgraph-info) is printed, and the link fails unless it
# fits the hook's stack with ZENTROX_HOOK_STACK_RESERVE bytes to spare. ASMPASS
# (with LTO): the link's assembly goes through tools/asmpass before it is
# assembled and linked, and the result is checked (tools/asmpass/README.md).

find_program(ZENTROX_DOS_CXX NAMES g++)
find_program(ZENTROX_DOS_LD NAMES ld.bfd ld)
find_program(ZENTROX_DOS_OBJCOPY NAMES objcopy)
find_program(ZENTROX_DOS_NM NAMES nm)
find_program(ZENTROX_DOS_OBJDUMP NAMES objdump)
if(NOT ZENTROX_DOS_CXX OR NOT ZENTROX_DOS_LD OR NOT ZENTROX_DOS_OBJCOPY OR NOT ZENTROX_DOS_NM)
  message(WARNING "DOS programs left out: g++, ld, objcopy or nm not found")
  return()
endif()

set(ZENTROX_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
# For size, since most of the code stays resident: -Oz; small functions called
# rather than copied into each caller; -malign-data=abi: arrays keep the
# alignment of their type instead of 32 bytes; -fno-jump-tables: a switch as
# compares, smaller than a table of 32-bit addresses;
# -mincoming-stack-boundary=3: no function realigns its stack for its 8-byte
# locals (the processor reads them at any address, and the calls that
# tools/asmpass makes 16-bit leave 2-byte return addresses on it anyway);
# -fno-if-conversion, -fno-tree-loop-im, -fno-move-loop-invariants: branches
# kept and values computed where the source computes them, which 32-bit code in
# a 16-bit segment does in fewer bytes; -fno-tree-sra, -fno-tree-tail-merge,
# -fno-expensive-optimizations, -fno-tree-dominator-opts, -fno-tree-slsr: less
# rewriting of the source's values and branches, smaller code here for a
# slightly deeper stack (all measured, bench/footprint_levers.txt).
set(ZENTROX_DOS_CXX_FLAGS
  -m16 -march=i386 -mregparm=3 -mpreferred-stack-boundary=2 -mincoming-stack-boundary=3 -malign-data=abi -ffreestanding -nostdlib -Oz
  -fno-inline-small-functions -fno-jump-tables -fno-if-conversion -fno-tree-loop-im
  -fno-move-loop-invariants -fno-tree-sra -fno-tree-tail-merge -fno-expensive-optimizations
  -fno-tree-dominator-opts -fno-tree-slsr
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
  -fno-pic -fno-stack-protector -fno-builtin -ffunction-sections -fdata-sections -fcallgraph-info=su
  -std=c++20 ${ZENTROX_WARNINGS} -DZENTROX_DOS -I${CMAKE_SOURCE_DIR})
set(ZENTROX_DOS_LD_FLAGS -m elf_i386 -nostdlib --no-undefined --gc-sections
  --orphan-handling=error --no-warn-rwx-segments -T ${ZENTROX_DOS_LINKER_SCRIPT})
# Objects for programs linked with LTO as well as without.
set(ZENTROX_DOS_OBJECT_FLAGS -flto -ffat-lto-objects)
# An LTO link: g++ drives ld with the same flags (no build-id note: it would be
# an orphan section); one partition, so that one call graph covers the program.
set(ZENTROX_DOS_LTO_LINK_FLAGS ${ZENTROX_DOS_CXX_FLAGS} -flto -flto-partition=one -static
  -Wl,--build-id=none)
foreach(flag ${ZENTROX_DOS_LD_FLAGS})
  list(APPEND ZENTROX_DOS_LTO_LINK_FLAGS -Wl,${flag})
endforeach()
set(ZENTROX_DOS_ASM_FLAGS -m16 -march=i386 -DZENTROX_DOS -I${CMAKE_SOURCE_DIR})
# ASMPASS of add_dos_program: the LTO's assembly shortened (tools/asmpass).
include(${CMAKE_SOURCE_DIR}/tools/asmpass/asmpass.cmake)
file(GLOB ZENTROX_DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.S ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp)
# The DOS services are written once over RaiseInterrupt for both builds.
list(APPEND ZENTROX_DOS_PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/platform/dos_services.cpp)

# The object of one source for one set of defines, in out_var. Only its path is
# decided here: the rule that makes it is written once for the whole build, at
# the end of the configuration, however many programs link it.
function(zentrox_dos_object source defines out_var)
  get_filename_component(source ${source} ABSOLUTE)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  if(defines)
    string(MD5 tag "${defines}")
    string(SUBSTRING ${tag} 0 8 tag)
  else()
    set(tag common)
  endif()
  set(object ${ZENTROX_DOS_DIR}/obj/${tag}/${relative}.o)
  get_property(known GLOBAL PROPERTY ZENTROX_DOS_OBJECTS)
  if(NOT object IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY ZENTROX_DOS_OBJECTS ${object})
    set_property(GLOBAL PROPERTY ZENTROX_DOS_SOURCE:${object} ${source})
    set_property(GLOBAL PROPERTY ZENTROX_DOS_DEFINES:${object} "${defines}")
  endif()
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

# The rules of all objects are written once, in the one target dos_objects, by
# cmake/dos_objects/CMakeLists.txt, which the top CMakeLists.txt adds last: in a
# folder of their own, so that a program's link rule names the objects as files
# and waits for dos_objects, and no generator repeats an object's rule in the
# target of each program that links it.
function(add_dos_program)
  cmake_parse_arguments(P "SHIPPED;LTO;HOOK_STACK;ASMPASS" "NAME" "SOURCES;DEFINES" ${ARGN})
  get_property(written GLOBAL PROPERTY ZENTROX_DOS_OBJECT_RULES_WRITTEN)
  if(written)
    message(FATAL_ERROR "add_dos_program(${P_NAME}): after the object rules were written")
  endif()
  set(objects)
  set(asm_objects)
  foreach(source ${ZENTROX_DOS_PLATFORM_SOURCES} ${P_SOURCES})
    zentrox_dos_object(${source} "${P_DEFINES}" object)
    list(APPEND objects ${object})
    if(source MATCHES "\\.S$")
      list(APPEND asm_objects ${object})
    endif()
  endforeach()
  set(elf ${ZENTROX_DOS_DIR}/obj/${P_NAME}.elf)
  set(folder ${ZENTROX_DOS_TEST_DIR})
  if(P_SHIPPED)
    set(folder ${ZENTROX_DOS_DIR})
  endif()
  set(com ${folder}/${P_NAME}.COM)
  set(map ${ZENTROX_DOS_DIR}/obj/${P_NAME}.map)
  if(P_LTO AND P_ASMPASS)
    zentrox_asmpass_link(${P_NAME} ${elf} ${map} "${objects}" "${asm_objects}" link graphs)
  elseif(P_LTO)
    set(link ${ZENTROX_DOS_CXX} ${ZENTROX_DOS_LTO_LINK_FLAGS} -fcallgraph-info=su
        -dumpdir ${ZENTROX_DOS_DIR}/obj/${P_NAME}. -Wl,-Map,${map} -o ${elf} ${objects})
    set(graphs ${ZENTROX_DOS_DIR}/obj/${P_NAME}.ltrans0.ltrans.ci)
  else()
    set(link ${ZENTROX_DOS_LD} ${ZENTROX_DOS_LD_FLAGS} -Map ${map} -o ${elf} ${objects})
    set(graphs ${map})
  endif()
  set(stack_check)
  if(P_HOOK_STACK AND Python3_Interpreter_FOUND)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/layout.h)
    file(STRINGS ${CMAKE_SOURCE_DIR}/platform/dos/layout.h size_line REGEX "^#define HookStackSize ")
    string(REGEX REPLACE ".* ([0-9]+).*" "\\1" stack_size "${size_line}")
    set(stack_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/dos_stack.py
        ${ZENTROX_DOS_NM} ${elf} ${stack_size} ${ZENTROX_HOOK_STACK_RESERVE} ${graphs})
  elseif(P_HOOK_STACK)
    message(WARNING "${P_NAME}: no python3, the hook's stack depth goes unchecked")
  endif()
  add_custom_command(OUTPUT ${com}
    COMMAND ${link}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${ZENTROX_DOS_OBJCOPY} -O binary ${elf} ${com}
    COMMAND ${CMAKE_COMMAND} -DNM=${ZENTROX_DOS_NM} -DELF=${elf} -DCOM=${com}
            -P ${CMAKE_SOURCE_DIR}/cmake/dos_size.cmake
    ${stack_check}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${ZENTROX_DOS_OBJDUMP} -DELF=${elf}
            -P ${CMAKE_SOURCE_DIR}/cmake/dos_no_x87.cmake
    DEPENDS ${objects} ${ZENTROX_DOS_LINKER_SCRIPT} ${CMAKE_SOURCE_DIR}/cmake/dos_size.cmake
            ${CMAKE_SOURCE_DIR}/cmake/dos_no_x87.cmake
            ${CMAKE_SOURCE_DIR}/cmake/dos_stack.py ${ZENTROX_ASMPASS_DEPENDS}
    COMMENT "DOS: linking ${P_NAME}.COM"
    VERBATIM)
  add_custom_target(dos_${P_NAME} ALL DEPENDS ${com})
  add_dependencies(dos_${P_NAME} dos_objects)
endfunction()

# The batch evaluator: the host's zentrox-eval with a DOS main.
add_dos_program(NAME ZEVAL SOURCES
  ${CMAKE_SOURCE_DIR}/tools/zeval.cpp
  ${ZENTROX_BATCH_SOURCES}
  ${CMAKE_SOURCE_DIR}/platform/parameters.cpp
  ${ZENTROX_ENGINE_SOURCES}
  SHIPPED)

# The resident calculator. Its stack must leave this much for the BIOS and the
# interrupt handlers of other programs that run on it (dos_stack.py).
set(ZENTROX_HOOK_STACK_RESERVE 768)
add_dos_program(NAME ZENTROX SOURCES
  ${ZENTROX_RESIDENT_SOURCES} ${ZENTROX_POPUP_SOURCES} ${ZENTROX_ENGINE_SOURCES}
  ${CMAKE_SOURCE_DIR}/platform/console.cpp
  ${CMAKE_SOURCE_DIR}/platform/parameters.cpp
  SHIPPED LTO HOOK_STACK ASMPASS)

include(${CMAKE_SOURCE_DIR}/tests/dos/programs.cmake)
