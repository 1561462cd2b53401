// What the peer libraries share: the handset a module serves and its view
// of the modem's shared memory. Each peer is its own module with its own
// copy of this; only the platform's entry points are exported (ZEL_PEER).
//
//   smem.dll              smem.cpp: the items and state words, read side
//   smd_driver.dll        smd_driver.cpp: state words, write side, event log
//   trstai_extension.dll  trstai_extension.cpp (registration, requests, user
//                         time), extension_thread.cpp (the modem's pairs to
//                         time_tod_set_apps_bases), extension_callback.cpp
//                         (finding that call); extension.h between them
//   ril.dll               ril.cpp: network time from the radio layer source
//   every peer            peer.h, peer_handset.cpp (this file's calls);
//                         exports.map, the entry points a peer exports
//
// The peers are modules over the plumbing alone (cmake/peers.cmake): each
// speaks to the board through emu/plumbing's protocols and segment.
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
