/* Small clients for measuring the library's resident memory, two programs:
 * zel-rss-client (this file) links libzel_time.so and makes every client
 * call once (so their code and data are touched); zel-rss-bare (bare.c) is
 * the same program without the library, reading the host's clock instead.
 * Each prints one line from its own /proc/self/smaps (smaps.c):
 *
 *   rss_kb anon_kb              the whole process, without the handset segment
 *   lib_rss_kb lib_anon_kb      libzel_time.so's mappings (with its .bss)
 *   segment_rss_kb              the handset's shared memory (/dev/shm/...):
 *                               shared by every process, not counted above
 *
 * Resident (Rss) counts every page mapped in, read-only text that other
 * processes share with this one included; anonymous (Anonymous) the pages
 * this process wrote (data copied on write, relocations, .bss, heap), which
 * no other process can share: that is what each further client costs.
 * (Private_Dirty would also count a freshly built file's pages that the page
 * cache has not written back yet.)
 *
 * The handset is the one ZEL_HANDSET names, as for any client. */
#include "smaps.h"
#include "zel_time.h"

int main(void) {
    time_stamp s;
    u64 ms, up;
    jul_date d;
    time_get(&s);
    time_get_ms(&ms);
    time_get_uptime_ms(&up);
    time_jul_from_secs(time_get_secs(), &d);
    volatile uint32_t sink = time_jul_to_secs(&d) + timetick_get() + timetick_get_safe() +
                             timetick_get_ms() + timetick_get_elapsed(0, TICK_UNIT_MSEC);
    (void)sink;
    return report_resident_memory();
}
