/*
 * Cuts the text of a .reg file into UTF-8 lines and finds the bracket that ends a key header. The
 * constructor settles the encoding from the byte-order mark; each next() then takes one line and
 * its end off the front of the remaining view, so lines are read once and in order. The view does
 * not own the text, which must outlive the reader.
 */
#include "reg_file_syntax.h"

#include "emu/registry/registry_text.h"

namespace zel {

namespace {

// Needs i + 1 inside the text. The casts to uint8_t keep a byte above 0x7F from being
// sign-extended over the other half.
char16_t unit_at(std::string_view text, size_t i) {
    return static_cast<char16_t>(static_cast<uint8_t>(text[i]) |
                                 (static_cast<uint8_t>(text[i + 1]) << 8));
}

} // namespace

reg_lines::reg_lines(std::string_view text) : text_(text) {
    if (text_.substr(0, 2) == "\xFF\xFE") {
        utf16_ = true;
        text_.remove_prefix(2);
    } else if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
        text_.remove_prefix(3);
    }
}

bool reg_lines::next(std::string& line, reg_error& error) {
    if (done_)
        return false;
    ++number_;
    if (number_ == 1 && !utf16_ && text_.substr(0, 2) == "\xFE\xFF") {
        error = {1, "UTF-16 big-endian text is not read; save the file as UTF-16LE or UTF-8"};
        return false;
    }
    // Units of one byte, or of two little-endian bytes.
    const size_t width = utf16_ ? 2 : 1;
    auto unit = [&](size_t i) -> char16_t {
        return utf16_ ? unit_at(text_, i) : static_cast<unsigned char>(text_[i]);
    };
    size_t end = 0;
    while (end + width <= text_.size() && unit(end) != u'\n' && unit(end) != u'\r')
        end += width;
    // No line end was found, so this is the final line. Text that ends in a line end still gives
    // one more, empty line: "a\n" is read as "a" and then "".
    const bool last = end + width > text_.size();
    if (utf16_) {
        // With 5 bytes and no line end the scan stops at 4, and the byte left over makes the text
        // malformed.
        if (last && end != text_.size()) {
            error = {number_, "not UTF-16 text: an odd number of bytes"};
            return false;
        }
        std::u16string units;
        for (size_t i = 0; i < end; i += 2)
            units += unit_at(text_, i);
        if (!utf16_to_utf8(units, line)) {
            error = {number_, "not UTF-16 text"};
            return false;
        }
    } else {
        line.assign(text_.substr(0, end)); // the parser checks that it is UTF-8
    }
    if (last) {
        done_ = true;
        return true;
    }
    const bool crlf =
        unit(end) == u'\r' && end + 2 * width <= text_.size() && unit(end + width) == u'\n';
    text_.remove_prefix(end + (crlf ? 2 : 1) * width);
    return true;
}

// In "a]b] ; x" the ']' at 1 is followed by 'b' and passed over; the one at 3 has only a comment
// after it, so 3 is returned.
size_t reg_header_close(std::string_view text) {
    for (size_t i = text.find(']'); i != std::string_view::npos; i = text.find(']', i + 1)) {
        const std::string_view after = reg_trim_left(text.substr(i + 1));
        if (after.empty() || after.front() == ';')
            return i;
    }
    return std::string_view::npos;
}

} // namespace zel
