#include "boot_options.h"

#include "emu/boot/hive_seed.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/segment_map.h"
#include "emu/process/handset_members.h"
#include "emu/process/install_layout.h"
#include "registry_access.h"
#include "segment_reads.h"

#include <chrono>
#include <thread>

namespace zel::drive {

namespace {

uint32_t number_arg(const std::string& text, const char* what) {
    uint32_t n;
    std::string why;
    if (!zel::parse_u32(text, n, why))
        fail(std::string(what) + ": " + why, failure_kind::argument);
    return n;
}

bool handshake_started(const zel::dir_handle& dir) {
    zel::segment_mapping m = zel::segment_map(dir);
    if (!m.segment)
        return false;
    const bool started =
        zel::smsm_state_get(zel::modem_of(*m.segment), 0) & zel::kSmsmAppsSyncStart;
    zel::segment_unmap(m);
    return started;
}

// The start-up ends by registering for network time and asking the modem
// for its bases; the registration reaches the board, and the modem's answer
// the library, on threads of their own a moment later. A handset is ready
// once both have, or after a bound when they never do (no ril.dll, say).
void await_registrations(const zel::boot_request& r) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const zel::dir_handle dir = zel::handset_dir_open(r.board.dir);
    auto registered = [&] {
        std::string answer, error;
        return zel::board_request(
                   dir, zel::board_request_text(zel::board_command::kind::radio_registrations),
                   answer, error) &&
               answer != "0";
    };
    auto based = [&] {
        if (r.board.modem.state_clear)
            return true; // the modem is not up: no bases are asked for
        for (const zel::notice_entry& e : notices_read(dir).entries)
            if (zel::notice_kind_of(e) == zel::notice_kind::bases)
                return true;
        return false;
    };
    while (!(registered() && based()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

zel::boot_request boot_request_of(const std::string& dir, const boot_args& a,
                                  const std::string& bin_dir) {
    zel::boot_request r;
    r.board.dir = dir;
    r.board.mode = a.manual ? zel::clock_mode::manual : zel::clock_mode::live;
    r.board.initial_count = number_arg(a.count, "--count");
    r.board.clock_enabled = !a.disabled;
    r.board.update_period_us = number_arg(a.update_us, "--clock-update-us");
    r.bin_dir = bin_dir;
    r.board_only = a.board_only;
    r.board.modem.sync_delay_ms = number_arg(a.modem_delay_ms, "--modem-delay-ms");
    r.board.modem.silent = a.modem_silent;
    r.board.modem.state_clear = a.modem_state_clear;
    if (a.no_wait)
        r.startup_wait_ms = 0;
    return r;
}

void hive_prepare(const zel::boot_request& r, const std::vector<std::string>& files) {
    if (files.empty() || zel::handset_running(r.board.dir))
        return; // the boot refuses a handset that runs, hive untouched
    std::string error;
    if (!zel::hive_open_or_seed(
            r.board.dir, r.etc_dir.empty() ? zel::registry_dir_of(r.bin_dir) : r.etc_dir, error))
        fail(error, failure_kind::boot);
    for (const std::string& file : files)
        reg_import(zel::handset_dir_open(r.board.dir), file);
}

std::string boot(const zel::boot_request& r) {
    std::string error, note;
    if (!zel::handset_boot(r, error, &note))
        fail(error, failure_kind::boot);
    if (note.empty() && !r.board_only)
        await_registrations(r);
    return note;
}

void boot_until_handshake(zel::boot_request r) {
    r.startup_wait_ms = 0;
    boot(r);
    if (r.board_only)
        return;
    // The device manager sets 0x400 within moments of its start; the
    // bound only keeps one that hangs before it from holding the caller
    // for ever. It takes its lock a moment after it is started, so only a
    // device manager seen running and then gone has ended.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool seen = false;
    const zel::dir_handle dir = zel::handset_dir_open(r.board.dir);
    while (!handshake_started(dir)) {
        const bool running = zel::device_manager_running(dir);
        if ((seen && !running) || std::chrono::steady_clock::now() > until) {
            std::string ignored;
            zel::handset_halt(r.board.dir, ignored);
            fail("the device manager did not reach the handshake (see the handset's log)",
                 failure_kind::boot);
        }
        seen = seen || running;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace zel::drive
