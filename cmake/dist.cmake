# dist.cmake - the release folder ${CMAKE_BINARY_DIR}/dist: exactly what a user
# gets (ZENTROX.COM, ZEVAL.COM, ZENTROX.DOC, LICENSE.TXT) and the FreeDOS package
# ZENTROX.ZIP (buildtools/dist.py). Part of the normal build. It runs on every build,
# since the package holds the sources of the current commit; dist.py rewrites a
# file only when it changes.
if(NOT Python3_Interpreter_FOUND OR NOT TARGET dos_ZENTROX OR NOT TARGET dos_ZEVAL)
  message(STATUS "build/dist left out: python3 or the DOS programs missing")
  return()
endif()
add_custom_target(dist ALL
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/buildtools/dist.py --out ${ZENTROX_DIST_DIR}
          --source ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION}
          ${ZENTROX_DOS_DIR}/ZENTROX.COM ${ZENTROX_DOS_DIR}/ZEVAL.COM ${ZENTROX_MANUAL}
  COMMENT "Release folder and FreeDOS package in ${ZENTROX_DIST_DIR}"
  VERBATIM)
add_dependencies(dist dos_ZENTROX dos_ZEVAL zentrox_manual)
