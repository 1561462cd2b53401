#include "install_layout.h"

namespace zel {

std::string library_dir_of(const std::string& bin_dir) {
    return bin_dir + "/" ZEL_LIB_FROM_BIN;
}

const char* module_subdir() {
    return ZEL_MODULE_SUBDIR;
}

std::string registry_dir_of(const std::string& bin_dir) {
    return bin_dir + "/" ZEL_REGISTRY_FROM_BIN;
}

} // namespace zel
