/*
 * Narrows wide module names to plain ASCII, either strictly, refusing with a reason, or leniently
 * for log lines, so that a refused name can still be shown.
 */
#include "loader_name.h"

namespace zel {

namespace {

constexpr size_t kMaxName = 255;

bool plain(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'_' || c == u'-';
}

} // namespace

// On refusal `file` may keep the characters taken so far; on success `why` is left untouched.
bool loader_file_name(const char16_t* name, std::string& file, std::string& why) {
    file.clear();
    if (!name || !*name) {
        why = "an empty name";
        return false;
    }
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u'/' || *p == u'\\') {
            why = "a name with a path separator";
            return false;
        }
        if (!plain(*p)) {
            why = "a character outside a plain file name";
            return false;
        }
        // Checked before the push, so the 255th character is taken and a 256th refused.
        if (file.size() == kMaxName) {
            why = "a name longer than 255 characters";
            return false;
        }
        // plain() has passed only ASCII, so the narrowing cast loses nothing.
        file.push_back(static_cast<char>(*p));
    }
    if (file.find("..") != std::string::npos) {
        why = "a name with \"..\"";
        return false;
    }
    if (file == ".") {
        why = "not a file name";
        return false;
    }
    return true;
}

std::string loader_printable(const char16_t* name) {
    std::string out;
    for (const char16_t* p = name; p && *p && out.size() < 260; ++p)
        out.push_back(*p >= 0x20 && *p < 0x7F ? static_cast<char>(*p) : '?');
    return out;
}

} // namespace zel
