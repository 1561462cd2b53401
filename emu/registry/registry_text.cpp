/*
 * Converts registry strings between UTF-8, UTF-16 units and little-endian UTF-16 bytes, refusing
 * malformed input instead of putting a replacement character in its place. The writers decode
 * UTF-8 to units first and then split the units into bytes; the readers join byte pairs into
 * units, cut them at NULs and encode the pieces as UTF-8. Nothing is shared between calls, so a
 * result depends on the arguments alone.
 */
#include "registry_text.h"

namespace zel {

namespace {

// Does no range check of its own: the caller has already joined pairs and refused lone surrogates.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void put_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point from `in` at `i`; false for a malformed sequence.
bool next_utf8(std::string_view in, size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    int extra = b0 < 0x80             ? 0
                : (b0 & 0xE0) == 0xC0 ? 1
                : (b0 & 0xF0) == 0xE0 ? 2
                : (b0 & 0xF8) == 0xF0 ? 3
                                      : -1;
    // A stray continuation byte such as 0x80 matches no lead pattern and gives -1. The bounds test
    // refuses a sequence cut short by the end of the text before its missing bytes are read.
    if (extra < 0 || i + extra >= in.size())
        return false;
    static constexpr char32_t kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    // The smallest code point that needs each length. C0 80 decodes to 0, which is below 0x80, so
    // it is refused as overlong.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    c = b0 & kLeadMask[extra];
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(in[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    // Moved only on success, past the lead byte and its continuation bytes.
    i += extra + 1;
    return true;
}

void put_le16(std::u16string_view units, std::vector<uint8_t>& out) {
    for (char16_t u : units) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
}

void put_terminator(std::vector<uint8_t>& out) {
    out.insert(out.end(), {0, 0});
}

bool le16_units(const std::vector<uint8_t>& bytes, std::u16string& units) {
    if (bytes.size() % 2 != 0)
        return false;
    units.clear();
    // The even size checked above keeps bytes[i + 1] in range.
    for (size_t i = 0; i < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return true;
}

} // namespace

bool utf16_to_utf8(std::u16string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        put_utf8(c, out);
    }
    return true;
}

bool utf8_to_utf16(std::string_view in, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        char32_t c;
        if (!next_utf8(in, i, c))
            return false;
        if (c >= 0x10000) {
            // The inverse of the pair arithmetic in utf16_to_utf8: 0x1F600 leaves 0xF600, whose
            // halves 0x3D and 0x200 give D83D DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

bool le16_bytes(std::string_view text, std::vector<uint8_t>& out) {
    std::u16string units;
    if (!utf8_to_utf16(text, units))
        return false;
    // Cleared only after the text has converted, so a refused text leaves `out` as it was, for
    // sz_bytes too.
    out.clear();
    put_le16(units, out);
    return true;
}

bool sz_bytes(std::string_view text, std::vector<uint8_t>& out) {
    if (!le16_bytes(text, out))
        return false;
    put_terminator(out);
    return true;
}

bool sz_text(const std::vector<uint8_t>& bytes, std::string& out) {
    std::u16string units;
    if (!le16_units(bytes, units))
        return false;
    // Without a NUL, find gives npos and substr keeps the whole text.
    return utf16_to_utf8(std::u16string_view(units).substr(0, units.find(u'\0')), out);
}

// {"a"} gives 61 00 00 00 00 00, and an empty list the final terminator alone. On failure `out`
// holds the strings before the bad one.
bool multi_sz_bytes(const std::vector<std::string>& strings, std::vector<uint8_t>& out) {
    out.clear();
    for (const std::string& s : strings) {
        std::u16string units;
        if (!utf8_to_utf16(s, units))
            return false;
        put_le16(units, out);
        put_terminator(out);
    }
    put_terminator(out);
    return true;
}

bool multi_sz_strings(const std::vector<uint8_t>& bytes, std::vector<std::string>& out) {
    std::u16string units;
    if (!le16_units(bytes, units))
        return false;
    out.clear();
    std::u16string_view rest(units);
    while (!rest.empty()) {
        const size_t end = rest.find(u'\0');
        if (end == 0)
            break; // the list's final terminator
        std::string s;
        if (!utf16_to_utf8(rest.substr(0, end), s))
            return false;
        out.push_back(std::move(s));
        // A last string without a terminator is still taken; the empty view then ends the loop.
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    return true;
}

} // namespace zel
