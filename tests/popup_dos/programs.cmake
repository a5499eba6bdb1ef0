# programs.cmake - POPTEST.COM, the pop-up opened directly in DOS (included by the
# DOS build's test programs).
add_dos_program(NAME POPTEST PARTS dos_engine dos_popup dos_display
  ${CMAKE_SOURCE_DIR}/platform/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poptest.cpp)
