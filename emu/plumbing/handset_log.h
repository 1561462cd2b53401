// The handset's log: one text file in the handset directory where the board
// and every emulated peer write what they did, a line each, with the host's
// UTC time. The library's subsystems never log; the platform's binding
// does where the platform would (the loader says why it refused a name), so
// the core library writes here as well as the emulator's programs.
#ifndef ZEL_EMU_PLUMBING_HANDSET_LOG_H
#define ZEL_EMU_PLUMBING_HANDSET_LOG_H

#include "handset_dir_handle.h"

#include <cstddef>
#include <string>

namespace zel {

// The longest text of one line; longer text is cut (printable_text says
// how much was left out).
inline constexpr size_t kLogTextLimit = 1024;

// Appends "2026-12-22T14:09:33.123Z who: text" (the time as utc_text.h
// writes it) as one write, so that lines of several processes never
// interleave. While a handset is up in the directory the line goes on with
// a tab and the handset's own moment (handset_moment.h): "...text\tcount=
// 0x0000ff00 handset=2027-01-03T15:00:00.000Z". The text never holds a
// tab of its own (printable_text escapes it), so the last tab of a line
// always begins those fields, and a reader that knows nothing of them reads
// them as the end of the text. `text` often carries outside text (a request, a name from a
// file), so it is written through printable_text: a newline in it can never
// start a line of its own, and no control byte reaches the terminal of
// whoever reads the log.
void handset_log(const dir_handle& dir, const char* who, const std::string& text);
// The same into the directory at `dir`, opened for this one line.
void handset_log(const std::string& dir, const char* who, const std::string& text);

// The same, for a writer that must know the line is there (a boot's first
// line): false, with why in `why` ("cannot write DIR/log: No space left on
// device"), when the line could not be written whole.
bool handset_log_written(const dir_handle& dir, const char* who, const std::string& text,
                         std::string& why);
bool handset_log_written(const std::string& dir, const char* who, const std::string& text,
                         std::string& why);

// Where the handset's fields of a line begin: its last tab.
inline constexpr char kLogFieldsMark = '\t';

} // namespace zel

#endif
