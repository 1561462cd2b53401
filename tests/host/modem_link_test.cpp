// The lazy binding of smem.dll: a missing library skips the call and is
// tried again at the next one; once bound it stays. The slots are this
// process's for its life, so the calls run in a child of the test.
#include "host/modem_link_bind.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

namespace fs = std::filesystem;

TEST(ModemLink, AMissingSmemIsTriedAgainAtTheNextUseAndNeverLetGo) {
    zel::test::handset board;
    auto* seen = static_cast<uint32_t*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    const std::string smem = board.dir() + "/lib/smem.dll";
    fs::remove(smem);
    {
        zel::test::child_process calls([&] {
            seen[0] = modem_link_smsm_get_state(0);
            seen[1] = modem_link_smem_alloc(83, 4) != nullptr;
            fs::copy_file(ZEL_MODULE_DIR "/smem.dll", smem);
            seen[2] = modem_link_smsm_get_state(0);
            seen[3] = modem_link_smem_alloc(83, 4) != nullptr;
            fs::remove(smem);
            seen[4] = modem_link_smsm_get_state(0);
        });
    }
    EXPECT_EQ(seen[0], 0u) << "no smem.dll: the state reads as 0";
    EXPECT_EQ(seen[1], 0u);
    EXPECT_EQ(seen[2], 0x100u) << "bound at the next use";
    EXPECT_EQ(seen[3], 1u);
    EXPECT_EQ(seen[4], 0x100u) << "kept once bound";
    munmap(seen, 4096);
}

} // namespace
