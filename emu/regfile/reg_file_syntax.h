// What the .reg parser and writer share: the file's lines, blanks, and
// where a [key] header ends.
#ifndef ZEL_EMU_REGFILE_REG_FILE_SYNTAX_H
#define ZEL_EMU_REGFILE_REG_FILE_SYNTAX_H

#include "reg_file.h"

#include <string>
#include <string_view>

namespace zel {

inline bool reg_is_blank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view reg_trim_left(std::string_view s) {
    while (!s.empty() && reg_is_blank(s.front()))
        s.remove_prefix(1);
    return s;
}

// The physical lines of a file's text, one at a time as UTF-8, without
// their ends: a line ends at CR LF, LF or a CR alone. UTF-16LE text (with
// its byte-order mark) is converted a line at a time, so that a bad unit
// has its line number and the text is never held twice; a UTF-8 byte-order
// mark is dropped.
class reg_lines {
  public:
    explicit reg_lines(std::string_view text);
    // The next line into `line`; false at the end of the text, and false
    // with `error` set for a line that cannot be read.
    bool next(std::string& line, reg_error& error);
    int number() const { return number_; } // of the last line given, from 1
    bool at_end() const { return done_; }

  private:
    std::string_view text_;
    bool utf16_ = false;
    bool done_ = false;
    int number_ = 0;
};

// Where the ']' closing a [key] header is in `text` (what follows the '['):
// the first ']' that only blanks or a ';' comment follow, so that a key
// name may hold a ']' itself. npos when there is none.
size_t reg_header_close(std::string_view text);

} // namespace zel

#endif
