// The periodic re-base: a task of the driver's process that moves the base
// pair forward before the 32-bit tick difference of a query can wrap,
// without changing the time of day, tells the kernel, and asks the modem
// for fresh bases while the modem's state allows it.
//
// The span is 0xFFF00000 ticks (2^32 - 2^20): 1,048,576 ticks (32 s) short
// of the 2^32 ticks (131,072 s) at which the difference wraps; at 32,768
// ticks a second the period is 131,040,000 ms (36 h 24 min). The timer is
// armed again only after a period's work, so re-bases lie one period plus
// that work apart.
#ifndef ZEL_TOD_REBASE_H
#define ZEL_TOD_REBASE_H

#include <stdint.h>

#define REBASE_SPAN_TICKS 0xFFF00000u
#define REBASE_SIGNAL 0x1u
#define REBASE_TASK_PRIORITY 178u
#define REBASE_TASK_STACK_SIZE 0x800u
// State entry 0: the modem is up; bases are asked for only while it is set.
#define SMSM_MODEM_BASES_READY 0x100u

// Once, in the start-up: the base tick becomes the counter's value (the
// base stamp stays), and the task starts.
void time_rebase_start(void);

// The task's entry; the parameter is not used. Never returns.
void time_rebase_task(uint32_t parameter);

#endif
