# Cross-building for the handset's own kind of processor, 32-bit x86
# (i686), with Debian's cross compiler and the :i386 libraries of the
# multiarch tree; the programs run natively on an x86-64 kernel.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(ZEL_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-multiarch.cmake)
