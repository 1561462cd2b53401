/* What the resident-memory clients share: the figures of this process's
 * own /proc/self/smaps, printed as one line. See client.c. */
#ifndef ZEL_BENCH_RESIDENT_SMAPS_H
#define ZEL_BENCH_RESIDENT_SMAPS_H

/* Reads /proc/self/smaps and prints the line of figures; the exit status
 * for main (1 when the file cannot be read). */
int report_resident_memory(void);

#endif
