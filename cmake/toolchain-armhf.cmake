# Cross-building for the handset's own kind of processor, 32-bit ARM with
# hardware floating point (armhf), with Debian's cross compiler and the
# :armhf libraries of the multiarch tree; the programs run under qemu-arm
# (scripts/test-arch registers it with the kernel for the test run).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes that a parameter's ABI changed in GCC 7.1: nothing of this
# project is linked with code built before it.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
set(ZEL_MULTIARCH arm-linux-gnueabihf)
find_program(ZEL_QEMU qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEL_QEMU})
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-multiarch.cmake)
