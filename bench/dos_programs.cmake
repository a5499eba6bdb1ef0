# dos_programs.cmake - the DOS programs of the benchmarks (included by
# cmake/dos/CMakeLists.txt, where the DOS build's flags are known; the targets
# that run them are in CMakeLists.txt here).
#
# ZBENCH.COM: the engine optimised across the sources at the link as in
# ZENTROX.COM. Without the post-pass: it rewrites instruction for instruction
# (buildtools/asmpass), so the counts are the same.
add_dos_program(NAME ZBENCH PARTS dos_engine dos_parameters ${CMAKE_CURRENT_LIST_DIR}/zbench.cpp LTO)
