/* A client that returns from main while four of its threads still call
 * the time service, as a program does that ends with work running: the
 * library's process detach then runs while those threads are inside it. */
#include "zel_time.h"

#include <pthread.h>
#include <time.h>

static void* keep_calling(void* unused) {
    (void)unused;
    time_stamp stamp;
    for (;;) {
        timetick_get_ms();
        time_get(&stamp);
    }
    return 0;
}

int main(void) {
    for (int i = 0; i < 4; ++i) {
        pthread_t thread;
        pthread_create(&thread, 0, keep_calling, 0);
    }
    const struct timespec a_while = {0, 20 * 1000 * 1000};
    nanosleep(&a_while, 0);
    return 0;
}
