// The handset's library directory, DIR/lib (mode 0700): the modules that the
// loader gives by name. Every boot installs them afresh from the build's
// library directory: each "*.dll" there (the modem link's peers and the
// radio layer), and libzel_time.so as zel_time.dll, the driver the device
// manager loads.
#ifndef ZEL_EMU_LIB_INSTALL_H
#define ZEL_EMU_LIB_INSTALL_H

#include <string>
#include <vector>

namespace zel {

// The build's library directory beside the running program's: BIN/../lib.
std::string default_library_source();

// Copies the modules of `from` into DIR/lib, each by a rename of a whole
// copy, so that a process that has the old file loaded keeps it. Returns
// the names installed; `problems` gets a line for each that could not be.
std::vector<std::string> install_libraries(const std::string& dir, const std::string& from,
                                           std::vector<std::string>& problems);

} // namespace zel

#endif
