// Hives for the registry tests: a temporary handset directory with a hive
// made from .reg text, as the first boot makes it.
#ifndef ZEL_TESTS_PLATFORM_REGISTRY_TEST_SUPPORT_H
#define ZEL_TESTS_PLATFORM_REGISTRY_TEST_SUPPORT_H

#include "emu/boot/hive_seed.h"
#include "support/handset_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace zel::test {

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A directory holding DIR/etc/default.reg with `reg_text` and the hive made
// from it; removed at the end of the scope.
struct hive_dir {
    std::string dir = temp_dir("zel-reg");
    explicit hive_dir(const std::string& reg_text = "REGEDIT4\n", bool seed = true) {
        mkdir((dir + "/etc").c_str(), 0700);
        write_file(dir + "/etc/default.reg", reg_text);
        std::string error;
        if (seed && !hive_open_or_seed(dir, dir + "/etc", error))
            ADD_FAILURE() << error;
    }
    ~hive_dir() { remove_tree(dir); }
    hive_dir(const hive_dir&) = delete;
    hive_dir& operator=(const hive_dir&) = delete;
    std::string file() const { return dir + "/hive.db"; }
};

} // namespace zel::test

#endif
