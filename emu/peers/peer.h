// What the peer libraries share: the handset a module serves and its view
// of the modem's shared memory. Each peer is its own module with its own
// copy of this; only the platform's entry points are exported (ZEL_PEER).
//
//   smem.dll              smem.cpp
//   smd_driver.dll        smd_driver.cpp
//   trstai_extension.dll  trstai_extension.cpp, extension_thread.cpp,
//                         extension_callback.cpp
#ifndef ZEL_EMU_PEERS_PEER_H
#define ZEL_EMU_PEERS_PEER_H

#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/modem_shared.h"

#include <string>

#define ZEL_PEER extern "C" __attribute__((visibility("default")))

namespace zel::peer {

// The handset this module serves: the directory above the library
// directory it was loaded from (the loader loads from the handset this
// process attached to); a module loaded from anywhere else serves
// $ZEL_HANDSET, or the default handset.
std::string handset_dir();

// The handset's segment, mapped at the first call that finds the handset
// up and kept for the life of the process (items handed out stay valid);
// null while no handset runs.
handset_segment* segment();
inline modem_shared* modem() {
    handset_segment* s = segment();
    return s ? &modem_of(*s) : nullptr;
}

} // namespace zel::peer

#endif
