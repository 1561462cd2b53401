# What `cmake --install build --prefix P` puts in P: the tree the build lays
# out (CMakeLists.txt), which works wherever it is put, since every run
# path and every lookup is relative.
#
#   bin/                     zeltime, and the handset's programs zel-board,
#                            zel-devmgr and zel-clockd
#   lib/                     libzel_time.so with its soname links, and the
#                            platform's libraries (core, vek, kernel, plumbing)
#   lib/zel-time/            the peer modules
#   lib/cmake/zel_time/      find_package(zel_time): zel_time::zel_time
#   lib/pkgconfig/           zel_time.pc
#   include/                 zel_time.h, zel_time_version.h, zel_time_driver.h
#   share/zel-time/registry/ the handset's default registry
#   share/man/man1/, share/bash-completion/completions/   zeltime's
#   share/man/man3/          zel_time.3, the library's calls (docs/man/)
#
# (lib is CMAKE_INSTALL_LIBDIR.) The Python package adds its own
# (python/CMakeLists.txt).

install(TARGETS zeltime zel-board zel-devmgr zel-clockd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zel_time LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The platform's libraries are only ever found by their sonames: nothing
# links them by name but the library.
install(TARGETS zel_core zel_vek zel_kernel zel_plumbing
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS zel_peer_smem zel_peer_smd zel_peer_extension zel_peer_ril
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${ZEL_MODULE_SUBDIR})
install(DIRECTORY etc/ DESTINATION ${ZEL_REGISTRY_DIR} FILES_MATCHING PATTERN "*.reg")
install(FILES include/zel_time.h include/zel_time_driver.h
  ${CMAKE_BINARY_DIR}/include/zel_time_version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${ZEL_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/man/zel_time.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
install(FILES tools/zeltime/zeltime.bash RENAME zeltime
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The CMake package and the pkg-config file, each of which finds the prefix
# from where it lies.
set(ZEL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zel_time)
file(RELATIVE_PATH ZEL_PREFIX_FROM_PACKAGE /p/${ZEL_PACKAGE_DIR} /p)
file(RELATIVE_PATH ZEL_PREFIX_FROM_PKGCONFIG /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(cmake/zel_timeConfig.cmake.in package/zel_timeConfig.cmake @ONLY)
configure_file(cmake/zel_time.pc.in package/zel_time.pc @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/zel_timeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/zel_timeConfig.cmake
  ${CMAKE_BINARY_DIR}/package/zel_timeConfigVersion.cmake DESTINATION ${ZEL_PACKAGE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/package/zel_time.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
