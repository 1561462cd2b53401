# What both 32-bit toolchains share: libraries and headers come from
# Debian's multiarch tree for ZEL_MULTIARCH (/usr/lib/<triplet>,
# /usr/include/<triplet>), headers that hold for every processor from
# /usr/include, and programs from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${ZEL_MULTIARCH})
set(CMAKE_FIND_ROOT_PATH /usr/lib/${ZEL_MULTIARCH} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZEL_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
# No Python headers exist for the target: the package is built natively only.
set(ZEL_PYTHON OFF CACHE BOOL "" FORCE)
