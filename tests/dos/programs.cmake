# programs.cmake - the DOS test programs and their DOSBox tests (included by cmake/dos.cmake).
add_dos_program(NAME HELLO SOURCES ${CMAKE_CURRENT_LIST_DIR}/hello.cpp)
