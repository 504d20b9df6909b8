# Install rules: the shared library (with its SONAME and version links), the public headers, a CMake
# package and a pkg-config file, and the CLI when it is built.
#
#   find_package(zarvo_math 0.1 CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE zarvo::math_tr1)
#
#   cc app.c $(pkg-config --cflags --libs zarvo_math)
#
# Both packages locate the prefix from their own position, so an installed tree may be moved.
include(CMakePackageConfigHelpers)

set(ZARVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zarvo_math CACHE STRING
    "Installation directory of the CMake package, relative to the prefix")
set(ZARVO_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE STRING
    "Installation directory of the pkg-config file, relative to the prefix")

install(TARGETS zarvo_math_tr1 EXPORT zarvo_math_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers, named one by one: include/zarvo/math/config.hpp belongs to the implementation
# and is not installed.
install(FILES include/zarvo/math/tr1.h include/zarvo/math/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zarvo/math)
install(FILES include/zarvo/exception.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zarvo)

install(EXPORT zarvo_math_targets FILE zarvo_mathTargets.cmake NAMESPACE zarvo::
  DESTINATION ${ZARVO_CMAKE_DIR})
configure_package_config_file(cmake/zarvo_mathConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zarvo_mathConfig.cmake
  INSTALL_DESTINATION ${ZARVO_CMAKE_DIR})
# 0.x releases: a minor version may change the interface, so only the same MAJOR.MINOR satisfies a
# request (0.1 accepts 0.1.z with z at least the requested patch).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zarvo_mathConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zarvo_mathConfig.cmake ${PROJECT_BINARY_DIR}/zarvo_mathConfigVersion.cmake
  DESTINATION ${ZARVO_CMAKE_DIR})

# pkg-config: the prefix is found from the file's own directory (${pcfiledir}) when the directories are
# relative to the prefix, as they are by default.
if(IS_ABSOLUTE ${ZARVO_PKGCONFIG_DIR})
  set(zarvo_pc_prefix ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH zarvo_pc_up /p/${ZARVO_PKGCONFIG_DIR} /p)
  string(REGEX REPLACE "/$" "" zarvo_pc_up "${zarvo_pc_up}")
  set(zarvo_pc_prefix "\${pcfiledir}/${zarvo_pc_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(zarvo_pc_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(zarvo_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/zarvo_math.pc.in ${PROJECT_BINARY_DIR}/zarvo_math.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zarvo_math.pc DESTINATION ${ZARVO_PKGCONFIG_DIR})

if(TARGET zarvo-tr1)
  install(TARGETS zarvo-tr1 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/zarvo-tr1.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The documentation: README, licence and change log, and the accuracy and performance reports with
# their plots, laid out as in the source tree so that the README's links to docs/ still resolve.
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/README.md docs/accuracy.md docs/performance.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY docs/accuracy/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/accuracy FILES_MATCHING PATTERN "*.png")
