#include "registry_process.h"

#include "attach.h"

#include <unistd.h>

namespace zel {

namespace {

struct process_connection {
    std::mutex lock;
    std::unique_ptr<hive> connection;
    std::string dir; // of the connection
    pid_t pid = 0;   // that opened it
    uint32_t epoch = 1;
};

// Never destroyed: other destructors at exit may still make registry calls.
process_connection& state() {
    static process_connection* s = new process_connection;
    return *s;
}

void drop(process_connection& s) {
    s.connection.reset();
    ++s.epoch;
}

} // namespace

std::unique_lock<std::mutex> attached_hive_lock() {
    return std::unique_lock<std::mutex>(state().lock);
}

hive* attached_hive(uint32_t& code) {
    process_connection& s = state();
    const pid_t pid = getpid();
    if (s.connection && (s.pid != pid || s.dir != attached_dir())) {
        // A forked child closes its copy of the parent's connection: it holds
        // none of the parent's file locks, so the close cannot take the lock
        // it would need to touch the log, and leaves the parent's files be.
        drop(s);
    }
    if (!s.connection) {
        std::string error;
        s.connection = hive::open(attached_dir(), code, error);
        if (!s.connection)
            return nullptr;
        s.dir = attached_dir();
        s.pid = pid;
        ++s.epoch;
    }
    code = ERROR_SUCCESS;
    return s.connection.get();
}

uint32_t attached_hive_epoch() {
    return state().epoch;
}

void attached_hive_close() {
    auto held = attached_hive_lock();
    drop(state());
}

uint32_t with_attached_hive(const std::function<uint32_t(hive&)>& body) {
    auto held = attached_hive_lock();
    uint32_t code = ERROR_SUCCESS;
    hive* h = attached_hive(code);
    return h ? body(*h) : code;
}

} // namespace zel
