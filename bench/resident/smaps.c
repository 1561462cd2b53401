/* The figures of /proc/self/smaps for the resident-memory clients; what
 * they mean is written in client.c. */
#include "smaps.h"

#include <stdio.h>
#include <string.h>

/* Sums in kB over a set of mappings; read_smaps only ever adds to them. */
struct tally {
    unsigned long rss_kb, anon_kb;
};

struct figures {
    struct tally all, lib, segment;
};

enum owner { OWNER_OTHER, OWNER_LIB, OWNER_SEGMENT };

/* A mapping header: "start-end perms offset dev inode [path]". An anonymous
 * mapping right after the library's last one is its .bss. */
static enum owner owner_of(const char* line, enum owner previous, unsigned long* lib_end) {
    unsigned long start = 0, end = 0;
    char path[512] = "";
    /* A header with a path converts three fields, one without a path only two, leaving path as the
       empty string it was set to. Fewer than two means the line holds no address range. */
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
        /* "Rss: 12 kB" converts both fields. A mapping header does not: its hex range has no colon
           straight after leading letters, so it goes to owner_of. */
        if (sscanf(line, "%63[A-Za-z_]: %lu kB", key, &kb) != 2) {
            current = owner_of(line, current, &lib_end);
            continue;
        }
        /* Null for a mapping that is neither the library's nor the segment's: it counts in the
           process total alone. */
        struct tally* t = current == OWNER_LIB       ? &f->lib
                          : current == OWNER_SEGMENT ? &f->segment
                                                     : 0;
        /* The whole key is compared, so "AnonHugePages" is not taken for "Anonymous". */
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

int report_resident_memory(void) {
    struct figures f;
    /* The sums must start from zero, since reading only adds. */
    memset(&f, 0, sizeof f);
    if (!read_smaps(&f)) {
        fprintf(stderr, "cannot read /proc/self/smaps\n");
        return 1;
    }
    /* Segment pages were added to the total as well, so subtracting them cannot wrap below zero:
       5000 kB in all with 40 kB of segment prints rss_kb=4960. */
    printf("rss_kb=%lu anon_kb=%lu lib_rss_kb=%lu lib_anon_kb=%lu segment_rss_kb=%lu\n",
           f.all.rss_kb - f.segment.rss_kb, f.all.anon_kb - f.segment.anon_kb, f.lib.rss_kb,
           f.lib.anon_kb, f.segment.rss_kb);
    return 0;
}
