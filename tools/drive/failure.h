// What the command line and the Python package refuse, or what went wrong,
// as one line. Thrown by the handset operations they share (this directory)
// and by the commands themselves; zeltime prints it and exits non-zero, the
// Python package raises the zeltime.Error subclass of its kind.
#ifndef ZEL_TOOLS_DRIVE_FAILURE_H
#define ZEL_TOOLS_DRIVE_FAILURE_H

#include <string>

namespace zel::drive {

enum class failure_kind {
    refused,     // the handset (its board, kernel or modem) refused or failed
    argument,    // a bad argument, refused before anything was done
    not_running, // no handset runs in the directory
    boot,        // a boot failed
    registry,    // the registry hive refused: no hive, key or value, or an error
};

struct failure {
    std::string message;
    failure_kind kind = failure_kind::refused;
};

[[noreturn]] inline void fail(std::string message, failure_kind kind = failure_kind::refused) {
    throw failure{std::move(message), kind};
}

} // namespace zel::drive

#endif
