// One-shot timers on the sleep clock's time line. Each process that arms a
// timer gets one service thread, which sleeps until the earliest deadline
// and sets the timer's signals on its task when the time line passes it.
#include "attach.h"
#include "platform/vek.h"
#include "sleep_clock_wait.h"
#include "vek_records.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<vek_timer*> g_armed; // guarded by g_mutex
bool g_service_started = false;  // guarded by g_mutex

// A forked child has no service thread and none of the parent's timers.
void forget_timers_in_child() {
    new (&g_mutex) std::mutex();
    g_armed.clear();
    g_service_started = false;
}
[[maybe_unused]] const int g_atfork = pthread_atfork(nullptr, nullptr, forget_timers_in_child);

void fire_due(std::vector<std::pair<vek_task*, uint32_t>>& due, uint64_t& earliest) {
    std::lock_guard guard(g_mutex);
    const uint64_t now = zel::clock_timeline();
    earliest = UINT64_MAX;
    for (auto it = g_armed.begin(); it != g_armed.end();) {
        zel::timer_record* t = zel::timer_rec(*it);
        if (t->deadline <= now) {
            t->armed = 0;
            due.emplace_back(zel::timer_task(*t), t->mask);
            it = g_armed.erase(it);
        } else {
            earliest = std::min(earliest, t->deadline);
            ++it;
        }
    }
}

[[noreturn]] void service() {
    std::vector<std::pair<vek_task*, uint32_t>> due;
    for (;;) {
        const uint32_t seen = zel::clock_changes();
        uint64_t earliest;
        due.clear();
        fire_due(due, earliest);
        for (auto [task, mask] : due)
            vek_set_sigs(task, mask);
        if (due.empty())
            zel::clock_wait(seen, earliest);
    }
}

// A process that leaves a handset (host_reattach) drops, without touching
// them, the armed timers whose records lie in its segment.
void forget_timers_in(zel::handset_segment& seg) {
    std::lock_guard guard(g_mutex);
    const auto* first = reinterpret_cast<const unsigned char*>(&seg);
    std::erase_if(g_armed, [&](vek_timer* t) {
        const auto* p = reinterpret_cast<const unsigned char*>(t);
        return p >= first && p < first + sizeof seg;
    });
}
[[maybe_unused]] const bool g_watched = (zel::attach_watch({nullptr, forget_timers_in}), true);

} // namespace

extern "C" void vek_def_timer(vek_timer* timer, vek_task* task, uint32_t mask) {
    std::lock_guard guard(g_mutex);
    zel::timer_record* t = zel::timer_rec(timer);
    std::erase(g_armed, timer);
    *t = zel::timer_record{zel::task_word(task), mask, 0, 0};
}

extern "C" void vek_set_timer(vek_timer* timer, uint32_t ms) {
    {
        std::lock_guard guard(g_mutex);
        zel::timer_record* t = zel::timer_rec(timer);
        t->deadline = zel::clock_timeline() + zel::ms_to_ticks(ms);
        if (!t->armed) {
            t->armed = 1;
            g_armed.push_back(timer);
        }
        if (!g_service_started) {
            g_service_started = true;
            std::thread(service).detach();
        }
    }
    zel::clock_kick_all();
}
