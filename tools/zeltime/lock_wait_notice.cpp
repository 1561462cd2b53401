/*
 * Watches a blocking library call from a second thread and prints one line on stderr if it takes
 * longer than kTellAfter. The object's lifetime is the time measured: the constructor starts the
 * thread, and the destructor sets done_, wakes the thread and joins it.
 */
#include "lock_wait_notice.h"

#include "tools/drive/segment_reads.h"
#include "tools/drive/startup_wait.h"

#include <chrono>
#include <cstdio>

namespace zeltime {
using namespace zel::drive;

namespace {

constexpr auto kTellAfter = std::chrono::seconds(1);

} // namespace

lock_wait_notice::lock_wait_notice(const zel::dir_handle& dir)
    : dir_(dir), teller_([this] {
          // The predicate is tested before sleeping, so a call that returned before this thread
          // got going is noticed, and spurious wake-ups are ignored. The mutex is held again
          // during tell(), so a destructor arriving then waits for the line to be finished.
          std::unique_lock guard(mutex_);
          if (!returned_.wait_for(guard, kTellAfter, [this] { return done_; }))
              tell();
      }) {}

lock_wait_notice::~lock_wait_notice() {
    {
        std::lock_guard guard(mutex_);
        done_ = true;
    }
    returned_.notify_all();
    teller_.join();
}

void lock_wait_notice::tell() const {
    std::string line;
    // An exception leaving the thread's function would terminate the process, so a failure to read
    // the holder becomes part of the notice.
    try {
        const zel::lock_holder h = lock_holder_of(dir_);
        line = h.tid == 0 ? "still waiting for the library's answer; the interrupt lock is free"
                          : "waiting for the interrupt lock, held by " + zel::lock_holder_text(h) +
                                lock_holder_way_out(h);
    } catch (const failure& f) {
        line = "still waiting for the library's answer (" + f.message + ")";
    }
    std::fprintf(stderr, "zeltime: %s\n", line.c_str());
}

} // namespace zeltime
