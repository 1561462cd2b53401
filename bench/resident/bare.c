/* zel-rss-bare: the resident-memory client without the library (see
 * client.c), reading the host's clock where the other makes its calls. */
#include "smaps.h"

#include <time.h>

int main(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    volatile long sink = ts.tv_nsec;
    (void)sink;
    return report_resident_memory();
}
