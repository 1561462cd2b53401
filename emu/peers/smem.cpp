// smem.dll: the shared-memory items and the state words, read side.
#include "peer.h"
#include "platform/modem_link.h"

#include <type_traits>

// Hands out items and state words from the modem block that peer::modem() returns; while that is
// null, an item is null and a state word reads 0.
ZEL_PEER void* smem_alloc(uint32_t item, uint32_t size) {
    zel::modem_shared* m = zel::peer::modem();
    return m ? zel::smem_item(*m, item, size) : nullptr;
}

ZEL_PEER uint32_t smsm_get_state(uint32_t entry) {
    zel::modem_shared* m = zel::peer::modem();
    return m ? zel::smsm_state_get(*m, entry) : 0;
}

static_assert(std::is_same_v<decltype(&smem_alloc), smem_alloc_fn>);
static_assert(std::is_same_v<decltype(&smsm_get_state), smsm_get_state_fn>);
