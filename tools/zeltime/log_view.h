// How `zeltime log` shows the lines it picked: as the log holds them, with
// the handset's stamps first, or as JSON, one object a line. In text, a run
// of identical manual-clock advances (a fast forward of 2,400 minutes is
// 2,400 lines) shows as one line that says how many and where the count
// went; the log itself keeps every line.
#ifndef ZEL_TOOLS_ZELTIME_LOG_VIEW_H
#define ZEL_TOOLS_ZELTIME_LOG_VIEW_H

#include "record_output.h"

#include <string>
#include <vector>

namespace zeltime {

struct log_view_options {
    bool handset_first = false; // the handset's time and count before the host's stamp
    bool fold = true;           // runs of identical advances as one line
};

// The text lines that show `lines` (raw log lines, oldest first).
std::vector<std::string> log_view_text(const std::vector<std::string>& lines,
                                       const log_view_options& o);
// A line as a record: host, source, text, then count and handset when the
// line carries them. A line without a stamp is {"text": ...}.
record log_view_record(const std::string& line);

} // namespace zeltime

#endif
