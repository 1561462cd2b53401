// The device manager: a process of the handset that loads the built-in
// drivers from the library directory in their order (the loader runs each
// module's process attach), calls <Prefix>_Init with the key's path as the
// registry context, opens each once with <Prefix>_Open and holds the open
// handle. On halt it closes the handles and unloads the drivers.
#ifndef ZEL_EMU_DEVICE_MANAGER_H
#define ZEL_EMU_DEVICE_MANAGER_H

#include <string>

namespace zel {

// Runs until SIGTERM or SIGINT. Writes "ok\n" to ready_fd once every
// driver's Init and Open have returned.
int device_manager_run(const std::string& dir, int ready_fd);

// A file name the loader accepts: no path separator, not "." or "..", only
// letters, digits, '.', '_' and '-'.
bool plain_file_name(const std::string& name);

} // namespace zel

#endif
