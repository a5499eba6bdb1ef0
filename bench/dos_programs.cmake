# dos_programs.cmake - the DOS programs of the benchmarks (included by
# cmake/dos/CMakeLists.txt, where the DOS build's flags are known; the targets
# that run them are in CMakeLists.txt here).
#
# ZBENCH.COM: the engine as in ZENTROX.COM, optimised across the sources at the
# link and shortened by the assembly post-pass (buildtools/asmpass), so that it
# counts the code that users run.
add_dos_program(NAME ZBENCH PARTS dos_engine dos_parameters ${CMAKE_CURRENT_LIST_DIR}/zbench.cpp LTO ASMPASS)
