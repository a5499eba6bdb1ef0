# manual.cmake - ships the manual: docs/ZENTROX.DOC (ASCII, LF line ends) becomes
# ${CMAKE_BINARY_DIR}/dos/ZENTROX.DOC with CR LF line ends, as DOS's TYPE and
# editors want them. Included: adds the rule to the normal build. Run as
#   cmake -DIN=docs/ZENTROX.DOC -DOUT=build/dos/ZENTROX.DOC -P manual.cmake
# it refuses anything but printable ASCII and line ends (code page 437 shows
# ASCII as ASCII), naming the line, and copies the text with CR LF line ends
# (configure_file, which reads CR LF as LF too; it would replace @NAME@, which
# the manual must not hold).
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${IN} text)
  string(REGEX MATCH "[^\n -~]" bad "${text}")
  if(NOT bad STREQUAL "")
    string(FIND "${text}" "${bad}" at)
    string(SUBSTRING "${text}" 0 ${at} head)
    string(REGEX MATCHALL "\n" ends "${head}")
    list(LENGTH ends line)
    math(EXPR line "${line} + 1")
    message(FATAL_ERROR "${IN}:${line}: not plain ASCII text (a tab, CR, control or non-ASCII byte)")
  endif()
  string(REGEX MATCH "@[A-Za-z0-9_]+@" variable "${text}")
  if(NOT variable STREQUAL "")
    message(FATAL_ERROR "${IN}: ${variable} would be read as a variable by configure_file")
  endif()
  configure_file(${IN} ${OUT} @ONLY NEWLINE_STYLE CRLF)
  return()
endif()

set(ZENTROX_MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/docs/ZENTROX.DOC)
set(ZENTROX_MANUAL ${ZENTROX_DOS_DIR}/ZENTROX.DOC)
add_custom_command(OUTPUT ${ZENTROX_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZENTROX_DOS_DIR}
  COMMAND ${CMAKE_COMMAND} -DIN=${ZENTROX_MANUAL_SOURCE} -DOUT=${ZENTROX_MANUAL}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${ZENTROX_MANUAL_SOURCE} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "ZENTROX.DOC with CR LF line ends"
  VERBATIM)
add_custom_target(zentrox_manual ALL DEPENDS ${ZENTROX_MANUAL})
