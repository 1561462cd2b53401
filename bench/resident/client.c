/* A small client for measuring the library's resident memory. Built twice
 * from this file: zel-rss-client links libzel_time.so and makes every
 * client call once (so their code and data are touched); zel-rss-bare is
 * the same program without the library, reading the host's clock instead.
 * Each prints one line from its own /proc/self/smaps:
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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef ZEL_CLIENT_USES_LIBRARY
#include "zel_time.h"
#endif

struct tally {
    unsigned long rss_kb, anon_kb;
};

struct figures {
    struct tally all, lib, segment;
};

static void touch_the_calls(void) {
#ifdef ZEL_CLIENT_USES_LIBRARY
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
#else
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    volatile long sink = ts.tv_nsec;
    (void)sink;
#endif
}

enum owner { OWNER_OTHER, OWNER_LIB, OWNER_SEGMENT };

/* A mapping header: "start-end perms offset dev inode [path]". An anonymous
 * mapping right after the library's last one is its .bss. */
static enum owner owner_of(const char* line, enum owner previous, unsigned long* lib_end) {
    unsigned long start = 0, end = 0;
    char path[512] = "";
    if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %511s", &start, &end, path) < 2)
        return OWNER_OTHER;
    if (strstr(path, "libzel_time.so")) {
        *lib_end = end;
        return OWNER_LIB;
    }
    if (strncmp(path, "/dev/shm/", 9) == 0)
        return OWNER_SEGMENT;
    if (path[0] == 0 && previous == OWNER_LIB && start == *lib_end)
        return OWNER_LIB;
    return OWNER_OTHER;
}

static int read_smaps(struct figures* f) {
    FILE* in = fopen("/proc/self/smaps", "r");
    if (!in)
        return 0;
    char line[1024];
    enum owner current = OWNER_OTHER;
    unsigned long lib_end = 0, kb;
    while (fgets(line, sizeof line, in)) {
        char key[64];
        if (sscanf(line, "%63[A-Za-z_]: %lu kB", key, &kb) != 2) {
            current = owner_of(line, current, &lib_end);
            continue;
        }
        struct tally* t = current == OWNER_LIB ? &f->lib : current == OWNER_SEGMENT ? &f->segment : 0;
        int is_rss = strcmp(key, "Rss") == 0;
        int is_anon = strcmp(key, "Anonymous") == 0;
        if (is_rss) {
            f->all.rss_kb += kb;
            if (t)
                t->rss_kb += kb;
        }
        if (is_anon) {
            f->all.anon_kb += kb;
            if (t)
                t->anon_kb += kb;
        }
    }
    fclose(in);
    return 1;
}

int main(void) {
    touch_the_calls();
    struct figures f;
    memset(&f, 0, sizeof f);
    if (!read_smaps(&f)) {
        fprintf(stderr, "cannot read /proc/self/smaps\n");
        return 1;
    }
    printf("rss_kb=%lu anon_kb=%lu lib_rss_kb=%lu lib_anon_kb=%lu segment_rss_kb=%lu\n",
           f.all.rss_kb - f.segment.rss_kb, f.all.anon_kb - f.segment.anon_kb, f.lib.rss_kb,
           f.lib.anon_kb, f.segment.rss_kb);
    return 0;
}
