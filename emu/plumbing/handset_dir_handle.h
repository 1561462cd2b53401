// A handset directory opened once and checked by its handle. Every file of
// it is then reached through that handle (openat and its kin, or at() for
// the calls that take only a path), so that what was checked is what is
// used: re-pointing a link or renaming a directory on the way after the
// check reaches nothing.
#ifndef ZEL_EMU_PLUMBING_HANDSET_DIR_HANDLE_H
#define ZEL_EMU_PLUMBING_HANDSET_DIR_HANDLE_H

#include <string>
#include <sys/types.h>
#include <utility>

namespace zel {

class dir_handle {
  public:
    dir_handle() = default;
    explicit dir_handle(int fd, std::string path = {}, std::string refusal = {})
        : fd_(fd), path_(std::move(path)), refusal_(std::move(refusal)) {}
    ~dir_handle();
    dir_handle(dir_handle&& other) noexcept;
    dir_handle& operator=(dir_handle&& other) noexcept;
    dir_handle(const dir_handle&) = delete;
    dir_handle& operator=(const dir_handle&) = delete;

    int fd() const { return fd_; }
    // The descriptor, now the caller's to close.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    explicit operator bool() const { return fd_ >= 0; }
    // "/proc/self/fd/N/NAME": the entry NAME of this very directory, for
    // the calls that take only a path (a socket's address, the log a
    // started process opens before it runs).
    std::string at(const std::string& name) const;

    // The path it was opened by, for messages only: nothing is opened by
    // it again, so that a path re-pointed after the open reaches nothing.
    const std::string& path() const { return path_; }
    // Why the handle is empty: the open's one-line reason; empty for an
    // open handle.
    const std::string& refusal() const { return refusal_; }

  private:
    int fd_ = -1;
    std::string path_;
    std::string refusal_;
};

// Opens the handset directory `dir` and checks it by its handle: a
// directory owned by the effective user and writable by neither its group
// nor others. When the last component of `dir` is a symbolic link, the
// link must be the user's own (another user's link could point a boot of
// root's at any directory root owns); the directories above are not looked
// at. An empty handle and a one-line reason naming the fix on refusal; the
// handle carries `dir` and that reason either way.
dir_handle handset_dir_open(const std::string& dir, std::string& error);
// The same, for a caller that takes the reason from the handle.
dir_handle handset_dir_open(const std::string& dir);

// The directory `name` of the handset directory `parent` (DIR/lib): never
// through a link, held to the same rule. `shown` is its path for messages.
dir_handle handset_subdir_open(const dir_handle& parent, const char* name, const std::string& shown,
                               std::string& error);

// Opens the file `name` of `dir` with `flags` (O_CREAT with mode 0600), never
// through a link; -1 with errno set on failure.
int handset_file_open(const dir_handle& dir, const char* name, int flags);

// Opens the file `name` of `dir` for reading when it is a regular file of
// the effective user's; -1 otherwise.
int handset_own_file_open(const dir_handle& dir, const char* name);

// The first line of the file `name` of `dir` (a pid file, shm.name), read
// through handset_own_file_open; empty when there is none.
std::string handset_file_line(const dir_handle& dir, const char* name);

// Writes `text` as the whole of the file `name` of `dir` (a pid file,
// shm.name): under NAME.new, renamed into place, so that a reader sees the
// old file or the new one. False, with nothing left behind and the reason
// in `why` ("cannot write DIR/board.pid: No space left on device"; `shown`
// is the directory's path), when it cannot be written whole.
bool handset_file_replace(const dir_handle& dir, const std::string& shown, const char* name,
                          const std::string& text, std::string& why);

} // namespace zel

#endif
