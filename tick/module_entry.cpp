#include "platform/core.h"
#include "platform/vek.h"
#include "tick.h"
#include "tod/time_shared.h"

volatile uint8_t* tick_page;
uint32_t chip_factor;
uint16_t chip_factor_shift;
time_shared_state* time_shared;

// Where the register page cannot be mapped the counter reads as 0 from this
// stand-in, so every read still has a page behind it.
static uint32_t unmapped_page[4];

static_assert(sizeof(time_shared_state) <= CORE_SHARED_SECTION_SIZE,
              "the shared record must fit the shared section");

void tick_clock_init(void) {
    time_shared->tick_rate = TICK_RATE_HZ;
    // The divisor is the rate constant itself, not the tick_rate field.
    chip_factor = scaled_div_round(CHIP_CLOCK_HZ, TICK_RATE_HZ, CHIP_FACTOR_SHIFT);
    chip_factor_shift = CHIP_FACTOR_SHIFT;
}

int time_module_entry(void* module, uint32_t reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        time_shared = static_cast<time_shared_state*>(core_shared_section());
        void* page = get_virtual_address(TICK_PAGE_PHYS, TICK_PAGE_SIZE, 1);
        tick_page = static_cast<volatile uint8_t*>(page ? page : unmapped_page);
        tick_clock_init();
        core_disable_thread_calls(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        // tick_page is left as it is. Detach may run while other threads of
        // the process still call (a program returning from main with work
        // running), and the platform keeps the page until none can read it;
        // a page of zeros in its place had such a call read counter 0
        // against the shared record and move the handset's millisecond
        // count by some 36 hours.
        if (tick_page != reinterpret_cast<volatile uint8_t*>(unmapped_page))
            free_virtual_address(const_cast<uint8_t*>(tick_page), TICK_PAGE_SIZE);
    }
    return 1;
}

CORE_MODULE_ENTRY(time_module_entry)
