# The icon, the manifest (common controls 6, per-monitor DPI) and the version
# information that both Windows programs carry.
enable_language(RC)
set(QUARN2DIF_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/quarn2dif.ico)
set(QUARN2DIF_MANIFEST ${PROJECT_BINARY_DIR}/quarn2dif.manifest)
configure_file(${PROJECT_SOURCE_DIR}/win32/quarn2dif.manifest.in ${QUARN2DIF_MANIFEST} @ONLY)

# Gives target its resources, described as description.
function(quarn2dif_windows_resources target description)
  set(QUARN2DIF_PROGRAM ${target})
  set(QUARN2DIF_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/win32/quarn2dif.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${QUARN2DIF_ICON} ${QUARN2DIF_MANIFEST})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
