# `cmake --install`: the headers as programs include them (platform/..., toolkit/...),
# the two static libraries as unchained::platform and unchained::toolkit, the
# picture and animation tools, the BGI driver file, and a CMake package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(UNCHAINED_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/unchained)

install(TARGETS unchained_platform unchained_toolkit EXPORT unchainedTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY platform toolkit DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(TARGETS picturetool flicenc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# InitGraph looks for the driver in the directory it is given (the current one
# by default): programs copy it from here or name this directory.
install(TARGETS bgi_svga256 LIBRARY DESTINATION ${CMAKE_INSTALL_DATADIR}/unchained)

install(EXPORT unchainedTargets NAMESPACE unchained:: DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/unchainedConfig.cmake.in
  ${PROJECT_BINARY_DIR}/unchainedConfig.cmake INSTALL_DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/unchainedConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/unchainedConfig.cmake
  ${PROJECT_BINARY_DIR}/unchainedConfigVersion.cmake DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})
install(FILES LICENSE THIRD-PARTY.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
