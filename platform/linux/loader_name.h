// Which names the host loader takes: a bare file name of the handset's
// library directory, nothing that could reach outside it.
#ifndef ZEL_PLATFORM_LINUX_LOADER_NAME_H
#define ZEL_PLATFORM_LINUX_LOADER_NAME_H

#include <string>

namespace zel {

// The file name for a wide module name, by the handset's one rule for
// library file names (emu/plumbing/library_file_name.h). False, and why,
// for a name that does not pass.
bool loader_file_name(const char16_t* name, std::string& file, std::string& why);

// The name as it can be shown in a log line: ASCII, anything else as '?',
// at most 260 characters (the platform's longest path).
std::string loader_printable(const char16_t* name);

} // namespace zel

#endif
