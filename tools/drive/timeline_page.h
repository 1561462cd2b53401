// The story of a run (timeline_story.h) as one HTML page that needs nothing
// else: its data, style and script are inline, it draws itself as SVG, and
// it fetches nothing. The lanes are drawn on the handset's time of day; a
// hover shows a mark's record; the wheel, a drag, the buttons and the keys
// + - 0 and the arrows zoom and pan from the whole run down to
// milliseconds.
//
// Each mark is a <g class="mark"> with data-lane, data-kind, data-t (the
// handset's time, ms since 1970), data-count and, for a base pair after
// the first, data-jump (ms, signed), in the story's order; the body's
// data-render-ms says how long the first drawing took. Tests and tools read
// the page by these.
#ifndef ZEL_TOOLS_DRIVE_TIMELINE_PAGE_H
#define ZEL_TOOLS_DRIVE_TIMELINE_PAGE_H

#include "timeline_story.h"

#include <string>

namespace zel::drive {

// The page; `title` names the run (the handset's directory), shown as text.
std::string timeline_page(const timeline_story& story, const std::string& title);

// Writes the page of the handset in `dir` to `path`, or to the handset
// directory's timeline.html when `path` is empty (never through a link);
// returns the path written. Fails (refused) when it cannot write.
std::string timeline_write(const zel::dir_handle& dir, const timeline_range& range,
                           const std::string& path);

extern const char* const kTimelineScript;

} // namespace zel::drive

#endif
