// Where the handset's programs find what a boot installs and seeds: beside
// the directory of their own programs (zeltime, zel-board), at the same
// places in the build tree and in an installed prefix, which the build lays
// out alike (the relative paths are the build's, CMakeLists.txt).
//
//   BIN/../lib             libzel_time.so and the platform's libraries
//   BIN/../lib/zel-time    the peer modules, *.dll
//   BIN/../share/zel-time/registry   the default registry, *.reg
//
// (lib is the build's library directory, lib/x86_64-linux-gnu say under a
// prefix of /usr.)
#ifndef ZEL_EMU_PROCESS_INSTALL_LAYOUT_H
#define ZEL_EMU_PROCESS_INSTALL_LAYOUT_H

#include <string>

namespace zel {

// The directory of the libraries for programs in `bin_dir`; its module
// directory is library_dir/module_subdir().
std::string library_dir_of(const std::string& bin_dir);
const char* module_subdir();
// The default registry's directory for programs in `bin_dir`.
std::string registry_dir_of(const std::string& bin_dir);

} // namespace zel

#endif
