// The story of a run (timeline_story.h) as a compact table for a terminal:
// a row a mark, in the story's order, with the handset's time of day, the
// count, the lane and what happened; a run of identical marks (a fast
// forward's advances) is one row that says how many and where the count
// went.
#ifndef ZEL_TOOLS_DRIVE_TIMELINE_TABLE_H
#define ZEL_TOOLS_DRIVE_TIMELINE_TABLE_H

#include "timeline_story.h"

#include <string>

namespace zel::drive {

std::string timeline_table(const timeline_story& story);

} // namespace zel::drive

#endif
