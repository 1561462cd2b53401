// The board's watch of the interrupt lock. Every kLockWatchPeriodMs it
// looks at the lock word. A hold it has not seen yet it marks with
// kLockWatched, after publishing the time of that first look in the
// segment's lock_watch_record; a release clears the mark with the rest of
// the word, so a marked word at a later look is the same hold, and anyone
// can say how long the holder has held the lock, while the lock itself
// never reads a clock. It publishes the time of every look too, so that a
// hold it has not marked yet is known to be newer than that.
// It writes to the handset's log once when a stopped thread has held the
// lock for more than a second, again when that hold ends, and whenever a
// taker took the lock over from a dead holder.
#ifndef ZEL_EMU_BOARD_LOCK_WATCH_H
#define ZEL_EMU_BOARD_LOCK_WATCH_H

#include "emu/plumbing/handset_segment.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zel {

class lock_watch {
  public:
    lock_watch(handset_segment& seg, std::string dir);
    ~lock_watch(); // stops the watch
    lock_watch(const lock_watch&) = delete;
    lock_watch& operator=(const lock_watch&) = delete;

  private:
    struct hold {
        uint32_t owner = 0; // 0: the lock was free at the last look
        int64_t since_ns = 0;
        bool told_stopped = false; // the log has said its holder is stopped
        std::string holder;        // its holder as the log named it
    };

    void run();
    void look();
    bool mark(uint32_t owner);
    void hold_ended(uint32_t recoveries);
    void publish();
    void log(const std::string& text);

    handset_segment& seg_;
    const std::string dir_;
    hold hold_;
    uint32_t recoveries_seen_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false; // guarded by mutex_
    std::thread thread_;
};

} // namespace zel

#endif
