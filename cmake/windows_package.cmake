# make windows-package: a portable zip and an installer of the two Windows
# programs, stripped, with the texts in Windows' line ends.
find_program(MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(MAKENSIS makensis REQUIRED)
find_program(ZIP zip REQUIRED)
set(stage ${PROJECT_BINARY_DIR}/package/quarn2dif-${PROJECT_VERSION})
set(QUARN2DIF_ZIP ${PROJECT_BINARY_DIR}/quarn2dif-${PROJECT_VERSION}-windows-x64.zip)
set(QUARN2DIF_SETUP ${PROJECT_BINARY_DIR}/quarn2dif-${PROJECT_VERSION}-setup.exe)
set(QUARN2DIF_SUMS ${PROJECT_BINARY_DIR}/SHA256SUMS)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
file(READ ${PROJECT_BINARY_DIR}/LICENSE.txt licence)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LICENSE.txt CONTENT "${licence}" NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${QUARN2DIF_ZIP} ${QUARN2DIF_SETUP} ${QUARN2DIF_SUMS}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DOUT_ZIP=${QUARN2DIF_ZIP} -DOUT_SETUP=${QUARN2DIF_SETUP}
          -DOUT_SUMS=${QUARN2DIF_SUMS} -DSTRIP=${MINGW_STRIP} -DZIP=${ZIP} -DMAKENSIS=${MAKENSIS} "-DPROGRAMS=$<TARGET_FILE:quarn2dif>;$<TARGET_FILE:quarn2dif-batch>"
          "-DTEXTS=${PROJECT_BINARY_DIR}/README.txt;${PROJECT_BINARY_DIR}/LICENSE.txt"
          -DNSI=${PROJECT_SOURCE_DIR}/packaging/windows/quarn2dif.nsi -DVERSION=${PROJECT_VERSION}
          -DICON=${QUARN2DIF_ICON} -DFINISH_BITMAP=${PROJECT_SOURCE_DIR}/packaging/windows/finish.bmp
          -P ${PROJECT_SOURCE_DIR}/cmake/pack_windows.cmake
  DEPENDS quarn2dif quarn2dif-batch ${PROJECT_SOURCE_DIR}/cmake/pack_windows.cmake
          ${PROJECT_SOURCE_DIR}/cmake/source_date.cmake ${PROJECT_SOURCE_DIR}/packaging/windows/quarn2dif.nsi
          ${PROJECT_SOURCE_DIR}/packaging/windows/finish.bmp ${PROJECT_BINARY_DIR}/README.txt
          ${PROJECT_BINARY_DIR}/LICENSE.txt ${QUARN2DIF_ICON}
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${QUARN2DIF_ZIP} ${QUARN2DIF_SETUP} ${QUARN2DIF_SUMS})
