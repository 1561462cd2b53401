// A boot from the options `zeltime boot` takes, as text, so that every
// caller refuses a bad number with the same words.
#ifndef ZEL_TOOLS_DRIVE_BOOT_OPTIONS_H
#define ZEL_TOOLS_DRIVE_BOOT_OPTIONS_H

#include "emu/boot/handset_boot.h"
#include "failure.h"

#include <string>
#include <vector>

namespace zel::drive {

struct boot_args {
    bool manual = false, disabled = false, board_only = false;
    std::string count = "0", update_us = "0";
    std::string modem_delay_ms = "0";
    bool modem_silent = false, modem_state_clear = false;
    // .reg files applied, in order, to the hive before the start-up reads it
    std::vector<std::string> registry_files;
    bool no_wait = false; // return once the processes are started
};

// The request to boot `dir` with the handset's programs in `bin_dir`. Fails
// (argument) for an option that is not a number of 32 bits.
zel::boot_request boot_request_of(const std::string& dir, const boot_args& a,
                                  const std::string& bin_dir);

// Makes the hive of a handset that does not run (seeded from the default
// registry at its first boot), then applies each of `files` to it, so that
// the start-up reads their values. Fails (argument) for a file with an
// error, naming its line, and (registry) for a hive that refuses it.
void hive_prepare(const zel::boot_request& r, const std::vector<std::string>& files);

// Boots and returns once the driver's start-up is done, or with its note
// when the start-up still waits after the request's bounded wait. Fails
// (boot) with the reason the boot gives.
std::string boot(const zel::boot_request& r);

// Boots and returns once the start-up waits in its handshake with the
// modem (0x400 in state entry 0), for a modem that will not answer; a
// board-only boot returns once the board is up. Fails (boot) as boot() does,
// and when the device manager ends first.
void boot_until_handshake(zel::boot_request r);

} // namespace zel::drive

#endif
