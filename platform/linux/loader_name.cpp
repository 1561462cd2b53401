#include "loader_name.h"

#include "emu/plumbing/library_file_name.h"

namespace zel {

bool loader_file_name(const char16_t* name, std::string& file, std::string& why) {
    file.clear();
    // The rule is judged on the name's first 256 units, which decide it; a
    // unit beyond ASCII stands as DEL, which no file name holds.
    std::string narrow;
    for (const char16_t* p = name; p && *p && narrow.size() <= kMaxLibraryFileName; ++p)
        narrow.push_back(*p < 0x7F ? static_cast<char>(*p) : '\x7f');
    if (!library_file_name_check(narrow, why))
        return false;
    file = narrow;
    return true;
}

std::string loader_printable(const char16_t* name) {
    std::string out;
    for (const char16_t* p = name; p && *p && out.size() < 260; ++p)
        out.push_back(*p >= 0x20 && *p < 0x7F ? static_cast<char>(*p) : '?');
    return out;
}

} // namespace zel
