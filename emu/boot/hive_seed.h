// The registry hive at boot. The first boot of a handset (no DIR/hive.db
// yet) makes the hive from the handset's default registry, every *.reg
// file of ETC in file-name order; later boots check the hive that is
// there. A hive that cannot be read or is corrupt is reported with its
// path and left as it is: it is never replaced, so that nothing a user
// wrote is lost without them deciding it.
#ifndef ZEL_EMU_BOOT_HIVE_SEED_H
#define ZEL_EMU_BOOT_HIVE_SEED_H

#include <string>

namespace zel {

// True when DIR/hive.db is a sound hive (made now, or found and checked).
// False with a one-line reason: a .reg error as "FILE:LINE: message" (no
// hive is made then), or the hive's path and what is wrong with it.
bool hive_open_or_seed(const std::string& dir, const std::string& etc_dir, std::string& error);

} // namespace zel

#endif
