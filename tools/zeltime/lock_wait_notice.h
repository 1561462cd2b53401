// A library call of this process that may wait for the handset's
// interrupt lock (a stopped holder, the start-up's handshake). Held over
// the call: when the call has not returned after a second, the command
// says once on stderr why it waits, who holds the lock and in what state;
// the command still prints its answer when the call returns, and Ctrl-C
// ends it meanwhile.
#ifndef ZEL_TOOLS_ZELTIME_LOCK_WAIT_NOTICE_H
#define ZEL_TOOLS_ZELTIME_LOCK_WAIT_NOTICE_H

#include "emu/plumbing/handset_dir_handle.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zeltime {

class lock_wait_notice {
  public:
    // `dir`, the command's handle of the handset directory, outlives this.
    explicit lock_wait_notice(const zel::dir_handle& dir);
    ~lock_wait_notice(); // the call has returned
    lock_wait_notice(const lock_wait_notice&) = delete;
    lock_wait_notice& operator=(const lock_wait_notice&) = delete;

  private:
    void tell() const;

    const zel::dir_handle& dir_;
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false; // guarded by mutex_
    std::thread teller_;
};

} // namespace zeltime

#endif
