/*
 * Lets a test edit its handset's registry through a hive that it holds open. The constructor seeds
 * the directory before it opens the hive, and the writers turn key text into a path first. Failed
 * opens, parses and sets are reported as test failures.
 */
#include "handset_hive.h"

#include "emu/boot/hive_seed.h"

#include <gtest/gtest.h>

namespace zel::test {

namespace {

reg_path path_of(const std::string& key) {
    reg_path p;
    std::string error;
    EXPECT_TRUE(parse_reg_path(key, p, error)) << error;
    return p;
}

} // namespace

handset_hive::handset_hive(const std::string& dir) {
    std::string error;
    EXPECT_TRUE(hive_open_or_seed(dir, ZEL_SOURCE_DIR "/etc", error)) << error;
    uint32_t code;
    hive_ = hive::open(dir, code, error);
    EXPECT_TRUE(hive_) << error;
}

void handset_hive::set_dword(const std::string& key, const std::string& name, uint32_t v) {
    // Lowest byte first, whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
    set_bytes(key, name, REG_DWORD,
              {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
               static_cast<uint8_t>(v >> 24)});
}

void handset_hive::set_bytes(const std::string& key, const std::string& name, uint32_t type,
                             const std::vector<uint8_t>& bytes) {
    // set returns 0 on success.
    EXPECT_EQ(hive_->set(path_of(key), name, reg_value{type, bytes}), 0u) << hive_->error();
}

void handset_hive::remove_value(const std::string& key, const std::string& name) {
    hive_->remove_value(path_of(key), name);
}

void handset_hive::remove_key(const std::string& key) {
    hive_->remove_key(path_of(key));
}

} // namespace zel::test
