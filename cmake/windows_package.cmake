# make windows-package: a portable zip and an installer of the two Windows
# programs, stripped, with the texts in Windows' line ends.
find_program(MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(MAKENSIS makensis REQUIRED)
find_program(ZIP zip REQUIRED)
set(stage ${PROJECT_BINARY_DIR}/package/quarn2dif-${PROJECT_VERSION})
set(QUARN2DIF_ZIP ${PROJECT_BINARY_DIR}/quarn2dif-${PROJECT_VERSION}-windows-x64.zip)
set(QUARN2DIF_SETUP ${PROJECT_BINARY_DIR}/quarn2dif-${PROJECT_VERSION}-setup.exe)
# Nothing is signed: the downloads' SHA-256 sums are published beside them.
set(QUARN2DIF_SUMS ${PROJECT_BINARY_DIR}/SHA256SUMS)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
file(READ ${PROJECT_BINARY_DIR}/LICENSE.txt licence)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LICENSE.txt CONTENT "${licence}" NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${QUARN2DIF_ZIP} ${QUARN2DIF_SETUP} ${QUARN2DIF_SUMS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${QUARN2DIF_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${MINGW_STRIP} -o ${stage}/quarn2dif.exe $<TARGET_FILE:quarn2dif>
  COMMAND ${MINGW_STRIP} -o ${stage}/quarn2dif-batch.exe $<TARGET_FILE:quarn2dif-batch>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt ${stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/package
          ${ZIP} -q -X -r ${QUARN2DIF_ZIP} quarn2dif-${PROJECT_VERSION}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE=${stage} -DICON=${QUARN2DIF_ICON}
          -DOUTFILE=${QUARN2DIF_SETUP} ${PROJECT_SOURCE_DIR}/packaging/windows/quarn2dif.nsi
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QUARN2DIF_SUMS} -P ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake
          ${QUARN2DIF_ZIP} ${QUARN2DIF_SETUP}
  DEPENDS quarn2dif quarn2dif-batch ${PROJECT_SOURCE_DIR}/packaging/windows/quarn2dif.nsi
        ${PROJECT_SOURCE_DIR}/packaging/windows/finish.bmp
          ${PROJECT_BINARY_DIR}/README.txt
          ${PROJECT_BINARY_DIR}/LICENSE.txt ${QUARN2DIF_ICON}
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${QUARN2DIF_ZIP} ${QUARN2DIF_SETUP} ${QUARN2DIF_SUMS})
