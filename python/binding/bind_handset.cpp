// boot, halt, status and the board's requests.
#include "binding.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "emu/view/handset_status.h"
#include "tools/drive/boot_options.h"
#include "tools/drive/count_set_note.h"
#include "tools/drive/handset_access.h"
#include "tools/drive/startup_wait.h"
#include "tools/drive/tick_unit_names.h"
#include "tools/drive/timeline_page.h"

#include <pybind11/stl.h>

namespace zelpy {

namespace {

// With a silent modem the start-up waits in its handshake for the whole
// time-out: the boot returns once it waits there, as soon as it is up.
std::string boot(const std::string& dir, const std::string& bin_dir,
                 const zel::drive::boot_args& a) {
    // One request serves the hive preparation and both boot paths below, so all of them work from
    // the same directory and options.
    const zel::boot_request r = zel::drive::boot_request_of(dir, a, bin_dir);
    // Runs ahead of both boot paths, so no handset starts before its registry files are dealt
    // with. If it throws, nothing is booted.
    zel::drive::hive_prepare(r, a.registry_files);
    if (a.modem_silent) {
        zel::drive::boot_until_handshake(r);
        // This path has no note to pass on, but the Python caller still gets a str, as from the
        // other return.
        return "";
    }
    return zel::drive::boot(r);
}

// Bound without release_gil because it creates Python objects, which needs the interpreter's lock.
// All the entries come from one handset_status_read, so a caller that compares two of them should
// take both from one dict, not from two calls.
py::dict status(const std::string& dir) {
    const zel::handset_status s = zel::handset_status_read(dir);
    py::dict d;
    d["running"] = s.running;
    d["board_pid"] = s.board_pid;
    d["device_manager"] = s.device_manager;
    d["manual_clock"] = s.manual_clock;
    d["clock_enabled"] = s.clock_enabled;
    d["count"] = s.count;
    d["timeline"] = s.timeline;
    d["boot_utc_ns"] = s.boot_utc_ns;
    // A thread id, unlike board_pid and device_manager_pid, which name processes.
    d["lock_owner"] = s.lock.tid;
    d["lock_recoveries"] = s.lock_recoveries;
    d["device_manager_pid"] = s.device_manager_pid;
    // The step goes out by name, so Python code does not depend on the enum's numbers.
    d["startup"] = zel::startup_step_name(s.startup.step);
    return d;
}

template <typename T, bool (*parse)(const std::string&, T&, std::string&)>
T checked(const std::string& text) {
    // Left unset until the parser fills it: the return below is reached only when parse gave true,
    // since fail throws.
    T n;
    std::string why;
    if (!parse(text, n, why))
        zel::drive::fail(why, zel::drive::failure_kind::argument);
    return n;
}

// The board's requests as its channel spells them (board_protocol.h), for
// board_ask: the package never writes the words itself.
void add_board_requests(py::module_& m) {
    using kind = zel::board_command::kind;
    // Registered before the function that takes it, so pybind11 can show BoardKind in that
    // function's signature.
    py::enum_<kind>(m, "BoardKind")
        .value("ping", kind::ping)
        .value("clock_enable", kind::clock_enable)
        .value("clock_disable", kind::clock_disable)
        .value("radio_registrations", kind::radio_registrations)
        .value("modem_show", kind::modem_show)
        .value("modem_push", kind::modem_push);
    m.def("board_request_text", py::overload_cast<kind>(&zel::board_request_text),
          "The request of a kind that carries nothing.");
    // These two are not among the BoardKind values: each has a builder of its own.
    m.def("clock_set_request", &zel::clock_set_request);
    m.def("clock_advance_request", &zel::clock_advance_request);
}

} // namespace

void add_handset(py::module_& m) {
    py::class_<zel::drive::boot_args>(m, "BootArgs")
        .def(py::init<>())
        .def_readwrite("manual", &zel::drive::boot_args::manual)
        .def_readwrite("disabled", &zel::drive::boot_args::disabled)
        .def_readwrite("board_only", &zel::drive::boot_args::board_only)
        .def_readwrite("count", &zel::drive::boot_args::count)
        .def_readwrite("update_us", &zel::drive::boot_args::update_us)
        .def_readwrite("modem_delay_ms", &zel::drive::boot_args::modem_delay_ms)
        .def_readwrite("modem_silent", &zel::drive::boot_args::modem_silent)
        .def_readwrite("modem_state_clear", &zel::drive::boot_args::modem_state_clear)
        .def_readwrite("registry_files", &zel::drive::boot_args::registry_files);
    // The guard lets other Python threads run during the boot. The BootArgs object is passed by
    // reference and read without the interpreter's lock, so no other thread may change it until
    // the call returns.
    m.def("boot", &boot, release_gil(), "Boots a handset; the note of a start-up still waiting.");
    m.def("halt", &zel::drive::halt, release_gil(),
          "Stops the handset's processes; False when none "
          "ran.");
    // Answers with a bool, where require_running below raises.
    m.def("running", [](const std::string& dir) { return zel::handset_running(dir); });
    m.def("require_running", by_path(&zel::drive::require_running),
          "NotRunningError unless one runs.");
    m.def("status", &status);
    m.def("board_ask", by_path(&zel::drive::board_ask), release_gil(), "One request to the board.");
    add_board_requests(m);
    m.def(
        "printable_text", [](const std::string& text) { return zel::printable_text(text); },
        "Outside text as a message shows it: control bytes escaped, cut at a bound.");
    m.def("log_path", [](const std::string& dir) { return zel::handset_path(dir, zel::kLogFile); });
    m.def("count_set_note", &zel::drive::count_set_note,
          "What a set of the count from one value to another does to the time of day.");
    m.def("library_wait_text", &zel::drive::library_wait_text, release_gil(),
          "Why a library call may wait: the start-up's handshake, or the interrupt lock's "
          "holder; empty when nothing holds it.");
    // Written out as a lambda because by_path hands on just the arguments Python gave, and this
    // operation takes one more between the handle and the path.
    m.def(
        "timeline_write",
        [](const std::string& dir, const std::string& path) {
            // The temporary handle lives to the end of the full expression, so the directory stays
            // open for the whole write.
            return zel::drive::timeline_write(zel::handset_dir_open(dir), {}, path);
        },
        release_gil(), "Writes the run's page; the path written.");
    m.def("tick_unit_of", &zel::drive::tick_unit_of, "The code of a tick unit's name.");
    // Type and parser have to match: a parser that fills another type does not compile as the
    // template's argument.
    m.def("check_u32", &checked<uint32_t, zel::parse_u32>,
          "A number as the command line takes it.");
    m.def("check_u64", &checked<uint64_t, zel::parse_u64>);
    m.def("check_i64", &checked<int64_t, zel::parse_i64>);
}

} // namespace zelpy
