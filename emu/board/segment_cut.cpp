#include "segment_cut.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace zel {

namespace {

std::atomic<uintptr_t> g_begin{0}, g_end{0};

void on_sigbus(int, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    if (at >= g_begin.load() && at < g_end.load()) {
        static const char line[] =
            "zel-board: the handset's shared memory was cut short under the board; it ends\n";
        const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
        (void)n;
        _exit(1);
    }
    // Not the segment: the fault is a fault, with its default action once
    // the faulting access runs again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
}

} // namespace

void segment_cut_watch(const void* segment, size_t size) {
    g_begin = reinterpret_cast<uintptr_t>(segment);
    g_end = reinterpret_cast<uintptr_t>(segment) + size;
    struct sigaction on {};
    on.sa_sigaction = on_sigbus;
    on.sa_flags = SA_SIGINFO;
    sigemptyset(&on.sa_mask);
    sigaction(SIGBUS, &on, nullptr);
}

} // namespace zel
