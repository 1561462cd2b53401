// A second user for the security tests: uid 65534 ("nobody"), taken on by a
// forked child. That needs root; tests that need it skip without.
#ifndef ZEL_TESTS_SUPPORT_OTHER_USER_H
#define ZEL_TESTS_SUPPORT_OTHER_USER_H

#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace zel::test {

inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

// Runs `body` in a forked child that has become the other user; its result
// is the child's exit status (90 when the child could not become the other
// user, 100 + the signal when it was killed).
int as_other_user(const std::function<int()>& body);

} // namespace zel::test

#define SKIP_UNLESS_ROOT()                                                                         \
    do {                                                                                           \
        if (geteuid() != 0)                                                                        \
            GTEST_SKIP() << "a second user needs root (to take on uid 65534 in a child)";          \
    } while (0)

#endif
