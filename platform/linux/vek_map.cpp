// Physical page mapping: the board has one device page, the sleep clock's.
// In a handset it is the segment's first page, mapped again on its own so
// that the process reaches the registers through an address of its own;
// without a handset it is the private segment's page.
#include "attach.h"
#include "platform/vek.h"

#include <sys/mman.h>

extern "C" void* get_virtual_address(uint32_t physical, uint32_t size, uint32_t) {
    if (physical != zel::kTickPagePhys || size != zel::kTickPageSize)
        return nullptr;
    if (!zel::segment_is_shared())
        return &zel::segment()->clock;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, zel::segment_fd(), 0);
    return p == MAP_FAILED ? nullptr : p;
}

extern "C" void free_virtual_address(void* address, uint32_t size) {
    if (address && address != &zel::segment()->clock && !zel::mappings_kept())
        munmap(address, size);
}
