// Text from outside the handset (a request on a channel, a command-line
// argument, a name read from a file) shown to a person: in the handset's
// log, in an error message. Control bytes would forge log lines or drive the
// reader's terminal, and a megabyte of argument buries the message, so such
// text is always passed through printable_text first.
#ifndef ZEL_EMU_PLUMBING_PRINTABLE_TEXT_H
#define ZEL_EMU_PLUMBING_PRINTABLE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

// The longest outside text shown whole; longer text is cut.
constexpr size_t kPrintableLimit = 200;

// `text` with every byte below 0x20 and 0x7F escaped in the C way (\n, \t,
// \x1b ...), cut after `limit` bytes of input with "..." and the number of
// bytes left out. A backslash stays as it is, so registry paths read as the
// platform writes them (HKEY_LOCAL_MACHINE\Time); a literal "\n" in the
// text therefore reads like an escaped newline, but can no more start a line
// than any other text. Bytes from 0x80 up pass unchanged, so UTF-8 names stay
// readable; they cannot move a terminal's cursor on their own.
std::string printable_text(std::string_view text, size_t limit = kPrintableLimit);

// A word of a command a person may type back into a shell, as
// printable_text shows it: bare when it holds only letters, digits and
// /._-+,:@%=, else in single quotes.
std::string shell_word(std::string_view word);

} // namespace zel

#endif
