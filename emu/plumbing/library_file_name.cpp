/*
 * Decides whether a library name is a plain file name, first character by character and then as a
 * whole.
 */
#include "library_file_name.h"

namespace zel {

namespace {

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool refuse(std::string& why, const char* text) {
    why = text;
    return false;
}

} // namespace

bool library_file_name_check(const std::string& name, std::string& why) {
    if (name.empty())
        return refuse(why, "an empty name");
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\')
            return refuse(why, "a name with a path separator");
        if (!plain(name[i]))
            return refuse(why, "a character outside a plain file name");
        // Tested after the character itself, so index 255, the 256th character, is reported as too
        // long only if it is a plain one; a separator at index 10 is reported first.
        if (i == kMaxLibraryFileName)
            return refuse(why, "a name longer than 255 characters");
    }
    if (name.find("..") != std::string::npos)
        return refuse(why, "a name with \"..\"");
    if (name == ".")
        return refuse(why, "not a file name");
    return true;
}

} // namespace zel
