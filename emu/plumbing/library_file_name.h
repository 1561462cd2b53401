// Which names a library is loaded by: a bare file name of the handset's
// library directory, nothing that could reach outside it. The platform's
// loader (core_load_library) and the device manager, which loads the
// built-in drivers the registry names, hold a name to this one rule.
#ifndef ZEL_EMU_PLUMBING_LIBRARY_FILE_NAME_H
#define ZEL_EMU_PLUMBING_LIBRARY_FILE_NAME_H

#include <string>

namespace zel {

inline constexpr size_t kMaxLibraryFileName = 255;

// Whether `name` is 1 to 255 letters, digits, '.', '_' and '-', with no
// ".." anywhere (not even inside a name: "..smem.dll") and not ".". False,
// and why, for anything else; the first character that does not pass is
// the one the reason is about.
bool library_file_name_check(const std::string& name, std::string& why);

} // namespace zel

#endif
