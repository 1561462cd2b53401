// A forked child of the test that does some setup and then lives on until
// the test is done with it: for what runs for ever once started (the
// re-base task, an extension's thread) and must not outlive its handset in
// the test's own process. The child dies with the test process, too.
#ifndef ZEL_TESTS_SUPPORT_CHILD_PROCESS_H
#define ZEL_TESTS_SUPPORT_CHILD_PROCESS_H

#include <functional>
#include <sys/types.h>

namespace zel::test {

class child_process {
  public:
    // Forks; the child runs `setup`, says so, and sleeps until killed.
    // Returns once the child has said so (or failed the test after 10 s).
    explicit child_process(const std::function<void()>& setup);
    ~child_process(); // kills the child and reaps it
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// Polls `done` until it holds, for at most 10 s; false if it never did.
bool eventually(const std::function<bool()>& done);

} // namespace zel::test

#endif
