# Installing like a desktop program, and two .deb packages from one build
# (make package): quarn2dif, the window program with Qt, and quarn2dif-batch,
# which needs no Qt and installs on a machine without a desktop.
# Folders as a package has them, whatever the umask of the one who builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
if(QUARN2DIF_GUI)
  install(TARGETS quarn2dif RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUARN2DIF_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT window)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUARN2DIF_ID}.metainfo.xml.in ${QUARN2DIF_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${QUARN2DIF_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quarn2dif.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${QUARN2DIF_ID}.svg COMPONENT window)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quarn2dif-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${QUARN2DIF_ID}.png
            COMPONENT window)
  endforeach()
endif()
install(TARGETS quarn2dif-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT batch)

# Manual pages and the changelog go in compressed, without time stamps; the
# licence as a machine-readable copyright file beside each.
find_program(GZIP gzip REQUIRED)
set(packaged_docs)
foreach(page quarn2dif quarn2dif-batch)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in ${page}.1 @ONLY)  # the version from project()
  add_custom_command(OUTPUT ${page}.1.gz
    COMMAND ${GZIP} -9nc ${PROJECT_BINARY_DIR}/${page}.1 > ${page}.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/${page}.1 VERBATIM)
  list(APPEND packaged_docs ${page}.1.gz)
endforeach()
add_custom_command(OUTPUT changelog.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(packaged_docs ALL DEPENDS ${packaged_docs} changelog.gz)
foreach(component window batch)
  if(component STREQUAL window)
    set(page quarn2dif)
    if(NOT QUARN2DIF_GUI)
      continue()
    endif()
  else()
    set(page quarn2dif-batch)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${page} COMPONENT ${component})
  # The README and docs/ as in the source, uncompressed, so that the README's
  # links and pictures work where it is read.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${page} COMPONENT ${component})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${page} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(QUARN2DIF_GUI)
  set(CPACK_COMPONENTS_ALL window batch)
else()
  set(CPACK_COMPONENTS_ALL batch)
endif()
set(CPACK_PACKAGE_NAME quarn2dif)
set(CPACK_PACKAGE_VENDOR "the quarn2dif developers")
set(CPACK_PACKAGE_CONTACT "quarn2dif developers <developers@quarn2dif.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quarn2dif.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUARN2DIF_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
# Every time in the packages is the commit's, read when packing.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME quarn2dif)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_BATCH_PACKAGE_NAME quarn2dif-batch)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
"convert Quarn data logger logs into DIF files
quarn2dif turns the comma-separated log of a Quarn data logger into files in
the Data Interchange Format (DIF) for analysis software. A settings window
shows a row per data channel (exported or not, name, unit, colour, range);
Convert writes the DIF files beside the log. The channel settings are
remembered between runs.

The command-line converter is in the package quarn2dif-batch.")
set(CPACK_COMPONENT_BATCH_DESCRIPTION
"convert many Quarn data logger logs into DIF files at once
quarn2dif-batch converts Quarn data logger logs into files in the Data
Interchange Format (DIF) from the command line, with the channel settings of
the window program quarn2dif or of a settings file given to it. It needs no
desktop.")
include(CPack)
