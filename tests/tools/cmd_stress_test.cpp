// zeltime stress, short: readers in two processes while the modem pushes
// bases, the offset moves back and forth, re-bases are forced and network
// time arrives; nothing may go back.
#include "support/run_zeltime.h"

#include <gtest/gtest.h>

namespace {

TEST(ZeltimeStress, AShortRunFindsNoViolation) {
    auto r = zel::test::run_zeltime(
        "/nonexistent-handset", {"stress", "--seconds", "3", "--processes", "2", "--threads", "2"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("violations: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("queries per second: "), std::string::npos);
}

TEST(ZeltimeStress, BadCountsAreRefused) {
    for (const char* bad : {"0", "x", "65"}) {
        auto r = zel::test::run_zeltime("/nonexistent-handset", {"stress", "--threads", bad});
        EXPECT_NE(r.status, 0) << bad;
    }
}

} // namespace
