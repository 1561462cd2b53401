/* A client of libzel_time: prints the time of the handset it attached to
 * (the one ZEL_HANDSET names), as docs/library.md builds it with
 * pkg-config and with CMake:
 *
 *   ms 1482076345294
 *   date 2026-12-23 15:52:25
 *   uptime_ms 10000
 *   ticks 327680
 *
 * Where it is attached to no running handset the library answers with the
 * zero record; this program says why instead, and exits 1. */
#include <stdio.h>
#include <zel_time.h>

int main(void) {
    char why[512];
    if (!zel_time_attached(why, sizeof why)) {
        fprintf(stderr, "read_time: %s\n", why);
        return 1;
    }
    u64 ms, uptime;
    jul_date date;
    time_get_ms(&ms);
    time_get_uptime_ms(&uptime);
    time_jul_from_secs(time_get_secs(), &date);
    printf("ms %llu\n", (unsigned long long)zel_u64_to_uint64(ms));
    printf("date %04u-%02u-%02u %02u:%02u:%02u\n", date.year, date.month, date.day, date.hour,
           date.minute, date.second);
    printf("uptime_ms %llu\n", (unsigned long long)zel_u64_to_uint64(uptime));
    printf("ticks %u\n", (unsigned)timetick_get());
    return 0;
}
