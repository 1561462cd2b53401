// The module's process attach and detach on the host, and a way for tests
// (which link the library's objects) to move the process to another
// handset as if the library had been unloaded and loaded again.
#ifndef ZEL_PLATFORM_HOST_ATTACH_H
#define ZEL_PLATFORM_HOST_ATTACH_H

#include <string>

namespace zel {

// The handset directory this process attached to (whether a handset runs
// there or not): where its registry hive is.
const std::string& attached_dir();

// Detaches from the current handset and attaches to the one in `dir` (a
// private zeroed one when none runs there). Returns true when a booted
// handset was found.
bool host_reattach(const char* dir);

} // namespace zel

#endif
