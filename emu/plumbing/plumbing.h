// The plumbing: what every process of the emulation shares (the board, the
// device manager, the clock server, the peers, the platform's libraries and
// the command line), one shared library, libzel_plumbing. It is the lowest
// room of emu/ and includes nothing of the others. Nothing to include here:
// this header is the room's map; include the file that holds what you need.
//
//   handset_segment.h      the shared segment's layout: the clock page, the
//                          header, the interrupt lock and the regions after
//   segment_map.*          mapping a booted handset's segment, and refusing
//                          a segment of another layout or boot
//   handset_shm_name.*     the segment's name, "/zel-time.UID.BOOT"
//   modem_shared.h         the segment's modem region: state entries, items,
//                          events (smem_region.cpp does the work on them)
//   handset_dir.*          where a handset lives and the files it holds
//   handset_dir_handle.*   the directory opened once and checked by handle
//   handset_log.*          the handset's log, a line for each thing done
//   log_budget.*           at most so many lines a minute of a peer's faults
//   handset_moment.*       a moment on the handset's axes: count, time of day
//   attach_state.*         what the library in this process attached to
//   local_channel.*        the seqpacket sockets of a handset, own user only
//   board_protocol.*       the board channel's requests and their parser
//   modem_protocol.*       the modem's socket: register, request, user-time
//   radio_protocol.*       the radio layer source's socket and its records
//   input_bounds.*         the bounds every field from outside is held to
//   modem_clock.*          the modem's time arithmetic in fine units
//   lock_owner.*           whether a lock word's holder is dead
//   thread_facts.*         what /proc says of a thread and its process
//   futex.h                futex waits and wakes on shared words
//   library_file_name.*    the one rule for the names libraries load by
//   number_text.*          numbers as typed: decimal or 0x-hex
//   utc_text.*             the one form of a moment: RFC 3339 UTC with ms
//   printable_text.*       outside text made safe to show
#ifndef ZEL_EMU_PLUMBING_PLUMBING_H
#define ZEL_EMU_PLUMBING_PLUMBING_H
#endif
