// The handset's library directory, DIR/lib (mode 0700): the modules that the
// loader gives by name, and the platform's libraries they link. Every boot
// installs them afresh from the build's library directory (install_layout.h):
// libzel_time.so as zel_time.dll, the driver the device manager loads; the
// platform's shared libraries by their sonames (libzel_core.so.1,
// libzel_vek.so.1 and the kernel and plumbing beneath them), which the
// modules find beside themselves (their run path is $ORIGIN); and each
// "*.dll" of its module directory (the modem link's peers and the radio
// layer).
#ifndef ZEL_EMU_PROCESS_LIB_INSTALL_H
#define ZEL_EMU_PROCESS_LIB_INSTALL_H

#include "emu/plumbing/handset_dir_handle.h"

#include <string>
#include <vector>

namespace zel {

// The library directory of the running program's build or installed tree.
std::string default_library_source();

// Copies the modules of the library directory `from` into DIR/lib, each by a rename of a whole
// copy, so that a process that has the old file loaded keeps it. A copy an
// earlier boot made is kept while it is still one: the user's alone, of its
// source's size and modification time (a copy takes its source's). `dir` is
// the handset directory's checked handle and `shown` its path; DIR/lib is
// made, or checked, through it. Returns the names installed; `problems`
// gets a line for each that could not be, with the cause.
std::vector<std::string> install_libraries(const dir_handle& dir, const std::string& shown,
                                           const std::string& from,
                                           std::vector<std::string>& problems);

// The handset's log lines of an install: each problem, then the names.
void log_installed_libraries(const std::string& dir, const std::vector<std::string>& installed,
                             const std::vector<std::string>& problems);

} // namespace zel

#endif
