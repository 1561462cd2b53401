// The name of a handset's shared memory, as the board makes it and writes it
// to DIR/shm.name: "/zel-time.UID.BOOT", UID the effective user that booted
// it and BOOT its boot id (kernel_header::boot_id) as 16 hex digits. A name
// read back is used only when it has this form for the reader's own user.
#ifndef ZEL_EMU_PLUMBING_HANDSET_SHM_NAME_H
#define ZEL_EMU_PLUMBING_HANDSET_SHM_NAME_H

#include <cstdint>
#include <string>

namespace zel {

std::string handset_shm_name(uint64_t boot_id);

// Whether `name` is a handset's name for the effective user; its boot id
// when it is.
bool handset_shm_name_parse(const std::string& name, uint64_t& boot_id);

} // namespace zel

#endif
