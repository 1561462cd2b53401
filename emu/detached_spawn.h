// Starting a long-lived process of the emulation (a board, a device
// manager, a clock server) detached from whoever starts it.
#ifndef ZEL_EMU_DETACHED_SPAWN_H
#define ZEL_EMU_DETACHED_SPAWN_H

#include <string>
#include <vector>

namespace zel {

// Runs args[0] with `args` in a session of its own, detached from the
// caller's terminal, its output appended to `log_path`, with no descriptor
// of the caller's but `keep_fd` (-1: none). It is started through an
// intermediate child that exits at once, so that it is never the caller's
// child (no zombie in a long-lived caller). False when it could not be
// started.
bool spawn_detached(const std::vector<std::string>& args, const std::string& log_path,
                    int keep_fd);

// The directory of this process's program, where the emulation's other
// programs are; empty when it cannot be read.
std::string own_program_dir();

} // namespace zel

#endif
