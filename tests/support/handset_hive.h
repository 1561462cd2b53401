// The registry of a test's handset: the default hive seeded from etc/, and
// writes to it from the test the way the command line makes them.
#ifndef ZEL_TESTS_SUPPORT_HANDSET_HIVE_H
#define ZEL_TESTS_SUPPORT_HANDSET_HIVE_H

#include "emu/registry/registry_hive.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zel::test {

class handset_hive {
  public:
    explicit handset_hive(const std::string& dir); // seeds DIR/hive.db from etc/
    void set_dword(const std::string& key, const std::string& name, uint32_t value);
    void set_bytes(const std::string& key, const std::string& name, uint32_t type,
                   const std::vector<uint8_t>& bytes);
    void remove_value(const std::string& key, const std::string& name);
    void remove_key(const std::string& key);

  private:
    std::unique_ptr<hive> hive_;
};

} // namespace zel::test

#endif
