// Named events, the platform clock, network time, the notice journal and
// the modem's state.
#include "binding.h"

#include "tools/drive/kernel_session.h"
#include "tools/drive/modem_requests.h"
#include "tools/drive/nitz_request.h"
#include "tools/drive/nitz_wait.h"
#include "tools/drive/segment_reads.h"
#include "tools/drive/time_service.h"

#include <chrono>
#include <pybind11/stl.h>

namespace zelpy {

namespace {

// The order is that of the arguments of Python's datetime, but the last field differs in unit:
// datetime takes microseconds, so 250 here has to become 250000 there.
py::tuple systemtime_fields(const SYSTEMTIME& t) {
    return py::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
}

py::dict rtc(const std::string& dir) {
    // Declared outside the block, as it is filled without the interpreter's lock and read once the
    // lock is held again.
    zel::drive::rtc_reading r;
    {
        // The braces end the release before the dict is built. When the read throws, unwinding
        // takes the lock back as well, so the failure can be turned into a Python exception.
        py::gil_scoped_release unlocked;
        r = zel::drive::rtc_read(zel::handset_dir_open(dir));
    }
    py::dict d;
    d["clock"] = systemtime_fields(r.clock);
    d["bias"] = r.bias;
    d["daylight"] = r.daylight;
    return d;
}

// There is no default label, so a compiler that checks enum switches can point out a kind added
// later. A value outside the enumerators also ends at the last return.
const char* kind_name(zel::notice_kind k) {
    switch (k) {
    case zel::notice_kind::bases:
        return "bases";
    case zel::notice_kind::settings:
        return "settings";
    case zel::notice_kind::unknown:
        break;
    }
    return "unknown";
}

// Entries of an unknown kind carry the index, the arrival fields and the kind alone, so Python
// code must look at "kind" before it asks for a key of one kind.
py::list notices(const std::string& dir, uint64_t from) {
    const zel::journal_view v = zel::drive::notices_read(zel::handset_dir_open(dir), from);
    py::list out;
    for (const zel::notice_entry& e : v.entries) {
        py::dict n;
        n["index"] = e.index;
        n["arrived_utc_ns"] = e.arrived_utc_ns;
        n["arrived_count"] = e.arrived_count;
        n["arrived_tod_ms"] = e.arrived_tod_ms;
        // The kind decides what the words mean: words[1] is the tick in a bases notice but
        // use_gsm_network_time in a settings notice.
        const zel::notice_kind kind = zel::notice_kind_of(e);
        n["kind"] = kind_name(kind);
        if (kind == zel::notice_kind::bases) {
            n["tick"] = e.words[1];
            n["stamp"] = zel::notice_stamp(e);
        } else if (kind == zel::notice_kind::settings) {
            n["use_gsm_network_time"] = e.words[1];
            n["apps_to_modem_time_offset"] = e.words[2];
        }
        out.append(n);
    }
    return out;
}

py::dict modem(const std::string& dir) {
    const zel::drive::modem_reading r = zel::drive::modem_read(zel::handset_dir_open(dir));
    py::dict d;
    py::list state;
    // The list keeps the order of r.state, so positions are the same on both sides.
    for (uint32_t word : r.state)
        state.append(word);
    d["state"] = state;
    d["sync"] = r.sync;
    d["requests"] = r.requests;
    d["pushes"] = r.pushes;
    d["offset_ms"] = r.offset_ms;
    return d;
}

// Delivers the record; with `wait_ms` above 0, returns once the time
// service has applied it (nitz_wait.h). How many radio layers took it.
int nitz(const std::string& dir, const std::string& time, const std::string& tz_offset,
         const std::string& dst_offset, int wait_ms) {
    const zel::dir_handle d = zel::handset_dir_open(dir);
    const zel::drive::nitz_args a{time, tz_offset, dst_offset};
    // Read before the delivery: marks taken afterwards could already include the change that the
    // wait looks for. Without a wait they stay empty and are not used.
    const zel::drive::nitz_marks before =
        wait_ms > 0 ? zel::drive::nitz_marks_read(d) : zel::drive::nitz_marks{};
    const int delivered = zel::drive::nitz_deliver(d, a);
    // Waits only if asked to, if some radio layer took the record and if the start-up has a step.
    // With wait_ms 500 and delivered 0, for example, the call returns 0 at once.
    if (wait_ms > 0 && delivered > 0 &&
        zel::handset_status_read(d).startup.step != zel::startup_step::none)
        zel::drive::nitz_await_applied(d, a, before, delivered, std::chrono::milliseconds(wait_ms));
    return delivered;
}

} // namespace

void add_kernel(py::module_& m) {
    m.def(
        "event_signal",
        [](const std::string& dir, const std::string& name) {
            return zel::drive::event_signal(zel::handset_dir_open(dir), name);
        },
        release_gil(), "Signals a named event; whether a process of the handset had it open.");
    m.def(
        "user_time_set",
        [](const std::string& dir, const std::string& text) {
            return zel::drive::user_time_set(zel::handset_dir_open(dir), text);
        },
        release_gil());
    // No release_gil here: rtc lets go of the lock itself, and a guard around the whole call would
    // leave its dict built without it.
    m.def("rtc", &rtc);
    m.def("nitz", &nitz, release_gil(),
          "Delivers a network time record, and waits until it is applied; how many radio "
          "interface layers took it.");
    // Reads the status afresh, so the text describes the handset at this call, not at an earlier
    // delivery.
    m.def("nitz_unregistered_text", [](const std::string& dir) {
        return zel::drive::nitz_unregistered_text(zel::handset_status_read(dir));
    });
    m.def("event_unheld_text", &zel::drive::event_unheld_text);
    m.def("user_time_unheld_text", &zel::drive::user_time_unheld_text);
    // The keyword is "start" because "from" is a reserved word in Python and could not be passed
    // by name.
    m.def("notices", &notices, py::arg("dir"), py::arg("start") = 0);
    m.def("modem", &modem);
    m.def("modem_offset_set", by_path(&zel::drive::modem_offset_set), release_gil());
    m.def("modem_state_entry", &zel::drive::modem_state_entry);
    m.def("modem_state_change", by_path(&zel::drive::modem_state_change), release_gil());
}

} // namespace zelpy
