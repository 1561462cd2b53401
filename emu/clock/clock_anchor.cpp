#include "clock_anchor.h"

#include <ctime>

namespace zel {

namespace {

struct anchor {
    uint64_t ref_mono_ns;
    uint64_t ref_timeline;
    uint32_t set_offset;
    bool counting;
};

anchor read_anchor(const sleep_clock_page& page) {
    return {page.ref_mono_ns.load(std::memory_order_relaxed),
            page.ref_timeline.load(std::memory_order_relaxed),
            page.set_offset.load(std::memory_order_relaxed),
            page.counting.load(std::memory_order_relaxed) != 0};
}

uint64_t timeline_at(const anchor& a, uint64_t now_ns) {
    if (!a.counting || now_ns <= a.ref_mono_ns)
        return a.ref_timeline;
    return a.ref_timeline + ns_to_ticks(now_ns - a.ref_mono_ns);
}

uint64_t packed(uint32_t generation, uint32_t count) {
    return uint64_t{count} << 32 | generation;
}

// The timeline never goes back: of two updaters the later one's figure stays.
void raise_timeline(sleep_clock_page& page, uint64_t timeline) {
    uint64_t cur = page.timeline.load(std::memory_order_relaxed);
    while (cur < timeline &&
           !page.timeline.compare_exchange_weak(cur, timeline, std::memory_order_release,
                                                std::memory_order_relaxed)) {
    }
}

// One change of the anchor by its writer: `change` gets the anchor as it
// stands and the timeline by it at `now`, edits the anchor, and the count
// and timeline it gives at `now` are published with the new generation.
template <typename Change> void change_anchor(sleep_clock_page& page, Change&& change) {
    const uint32_t generation = page.anchor_seq.load(std::memory_order_relaxed);
    page.anchor_seq.store(generation + 1); // odd: updaters keep off
    const uint64_t now = host_mono_ns();
    anchor a = read_anchor(page);
    change(a, timeline_at(a, now), now);
    page.ref_mono_ns.store(a.ref_mono_ns, std::memory_order_relaxed);
    page.ref_timeline.store(a.ref_timeline, std::memory_order_relaxed);
    page.set_offset.store(a.set_offset, std::memory_order_relaxed);
    page.counting.store(a.counting ? 1 : 0, std::memory_order_relaxed);
    page.anchor_seq.store(generation + 2);
    const uint64_t timeline = timeline_at(a, now);
    page.published.store(packed(generation + 2, static_cast<uint32_t>(timeline + a.set_offset)));
    raise_timeline(page, timeline);
}

} // namespace

uint64_t host_mono_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t ns_to_ticks(uint64_t ns) {
    return ns / 1'000'000'000u * kTickRate + ns % 1'000'000'000u * kTickRate / 1'000'000'000u;
}

// The host clock is read before the anchor: a change of the anchor that
// this update does not see (its generation is the one read) began after
// that read, so its own reading of the clock is later, and the count it
// publishes is never behind one computed here. Within one generation the
// count only moves forward: an update whose `now` is older than the one
// that published the word (an updater that was descheduled) writes nothing.
clock_update clock_update_count(sleep_clock_page& page, uint64_t now) {
    uint64_t word = page.published.load(std::memory_order_acquire);
    const uint32_t generation = static_cast<uint32_t>(word);
    if (page.anchor_seq.load(std::memory_order_acquire) != generation)
        return clock_update::busy;
    const anchor a = read_anchor(page);
    const bool live = page.mode.load(std::memory_order_relaxed) == clock_mode::live;
    const bool enabled = page.control.load(std::memory_order_relaxed) & kTickEnable;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (page.anchor_seq.load(std::memory_order_relaxed) != generation)
        return clock_update::busy;
    if (!live)
        return clock_update::held;
    if (enabled != a.counting)
        return clock_update::needs_anchor;
    if (!a.counting)
        return clock_update::held;
    const uint64_t timeline = timeline_at(a, now);
    const uint32_t count = static_cast<uint32_t>(timeline + a.set_offset);
    if (static_cast<int32_t>(count - static_cast<uint32_t>(word >> 32)) <= 0)
        return clock_update::published; // as fresh already
    if (!page.published.compare_exchange_strong(word, packed(generation, count)))
        return clock_update::busy;
    raise_timeline(page, timeline);
    return clock_update::published;
}

void anchor_start(sleep_clock_page& page, clock_mode mode, uint32_t count, bool enabled,
                  uint32_t update_period_us) {
    page.mode.store(mode);
    page.update_period_us = update_period_us;
    page.control.store(enabled ? kTickEnable : 0);
    page.timeline.store(0);
    page.ref_mono_ns.store(host_mono_ns());
    page.ref_timeline.store(0);
    page.set_offset.store(count);
    page.counting.store(mode == clock_mode::live && enabled ? 1 : 0);
    page.anchor_seq.store(0);
    page.published.store(packed(0, count));
}

bool anchor_follow_enable(sleep_clock_page& page) {
    const bool live = page.mode.load() == clock_mode::live;
    const bool enabled = page.control.load(std::memory_order_acquire) & kTickEnable;
    if ((live && enabled) == (page.counting.load() != 0))
        return false;
    change_anchor(page, [&](anchor& a, uint64_t timeline, uint64_t now) {
        a.ref_timeline = timeline;
        a.ref_mono_ns = now;
        a.counting = live && enabled;
    });
    return true;
}

void anchor_set_count(sleep_clock_page& page, uint32_t count) {
    change_anchor(page, [&](anchor& a, uint64_t timeline, uint64_t) {
        a.set_offset = count - static_cast<uint32_t>(timeline);
    });
}

void anchor_advance(sleep_clock_page& page, uint32_t ticks) {
    change_anchor(page, [&](anchor& a, uint64_t, uint64_t) { a.ref_timeline += ticks; });
}

uint64_t clock_lag_ns(const sleep_clock_page& page) {
    const anchor a = read_anchor(page);
    if (!a.counting)
        return 0;
    const uint64_t due = timeline_at(a, host_mono_ns());
    const uint64_t shown = page.timeline.load(std::memory_order_acquire);
    return due > shown ? (due - shown) * 1'000'000'000u / kTickRate : 0;
}

} // namespace zel
