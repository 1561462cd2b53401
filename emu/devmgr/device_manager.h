// The device manager: a process of the handset that loads the built-in
// drivers from the library directory in their order (the loader runs each
// module's process attach), calls <Prefix>_Init with the key's path as the
// registry context, opens each once with <Prefix>_Open and holds the open
// handle. On halt it closes the handles and unloads the drivers.
//
//   device_manager.h, .cpp  the process: its files, the drivers' load,
//                           Init and Open, and their unload at halt
//   devmgr_main.cpp         zel-devmgr, its options and its pipes
//   builtin_drivers.*       the registry's Drivers\BuiltIn, in load order
#ifndef ZEL_EMU_DEVMGR_DEVICE_MANAGER_H
#define ZEL_EMU_DEVMGR_DEVICE_MANAGER_H

#include <string>

namespace zel {

// Runs until SIGTERM or SIGINT. Writes "ok\n" to ready_fd once every
// driver's Init and Open have returned. With a `wait_fd` (-1: none) it was
// started beside the board, before either the hive or the board was ready:
// it reads the registry once kDevmgrStepRegistry arrives there and loads
// the drivers once kDevmgrStepBoard does; the end of the stream before
// either means that the boot gave up, and it ends without a word.
int device_manager_run(const std::string& dir, int ready_fd, int wait_fd);
inline constexpr char kDevmgrStepRegistry = 'r';
inline constexpr char kDevmgrStepBoard = 'b';

} // namespace zel

#endif
