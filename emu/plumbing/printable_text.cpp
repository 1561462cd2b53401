/*
 * Escapes control bytes for display; shell_word builds on printable_text, so a word is escaped and
 * cut before it is quoted.
 */
#include "printable_text.h"

#include <cstdio>

namespace zel {

namespace {

void append_escaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
        // Four characters and the terminating null fill this exactly.
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        return;
    }
    out += static_cast<char>(c);
}

} // namespace

std::string printable_text(std::string_view text, size_t limit) {
    const size_t shown = text.size() < limit ? text.size() : limit;
    std::string out;
    out.reserve(shown + 16);
    for (size_t i = 0; i < shown; ++i)
        append_escaped(out, static_cast<unsigned char>(text[i]));
    // The limit counts input bytes, not output: 200 bytes of 0x1b come out as 800 characters
    // before this note.
    if (shown < text.size())
        out += "... (" + std::to_string(text.size() - shown) + " more bytes)";
    return out;
}

std::string shell_word(std::string_view word) {
    const std::string shown = printable_text(word);
    // An empty word goes on to the quotes and becomes '', so a shell still sees an argument.
    if (!shown.empty() && shown.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                  "0123456789/._-+,:@%=") == std::string::npos)
        return shown;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and reopens
    // them.
    for (char c : shown)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace zel
