// Starting a long-lived process of the emulation (a board, a device
// manager, a clock server) detached from whoever starts it.
#ifndef ZEL_EMU_PROCESS_DETACHED_SPAWN_H
#define ZEL_EMU_PROCESS_DETACHED_SPAWN_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace zel {

// Runs args[0] with `args` in a session of its own, detached from the
// caller's terminal, its output appended to `log_path`, with no descriptor
// of the caller's but `keep_fds`. It is started through an intermediate
// child that exits at once, so that it is never the caller's child (no
// zombie in a long-lived caller). False when it could not be started.
bool spawn_detached(const std::vector<std::string>& args, const std::string& log_path,
                    const std::vector<int>& keep_fds);

// The same in two halves, so that the caller goes on with its own work
// while the intermediate child starts the program: the first returns the
// intermediate child (-1 when there is none), the second reaps it and says
// whether the program was started. Every begun spawn is ended.
pid_t spawn_detached_begin(const std::vector<std::string>& args, const std::string& log_path,
                           const std::vector<int>& keep_fds);
bool spawn_detached_end(pid_t intermediate);

// The directory of this process's program, where the emulation's other
// programs are; empty when it cannot be read.
std::string own_program_dir();

} // namespace zel

#endif
