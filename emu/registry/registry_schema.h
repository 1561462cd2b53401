// The hive's tables (see registry_hive.h), and how a file is known to be a
// hive: its application id, its schema version and its tables.
#ifndef ZEL_EMU_REGISTRY_REGISTRY_SCHEMA_H
#define ZEL_EMU_REGISTRY_REGISTRY_SCHEMA_H

#include <cstdint>
#include <string>

struct sqlite3;

namespace zel {

inline constexpr int32_t kHiveApplicationId = 0x5A454C52; // "ZELR"
inline constexpr int kHiveSchemaVersion = 1;

// On a new, empty database: the tables and the two roots (the journal mode
// is the file's, hive::save_new).
// False, with SQLite's message in `error`, when that fails.
bool hive_schema_create(sqlite3* db, std::string& error);

// ERROR_SUCCESS, or ERROR_BADDB with a reason when the database is not a
// hive of this version, or ERROR_REGISTRY_IO_FAILED when it cannot be read.
uint32_t hive_schema_verify(sqlite3* db, std::string& error);

} // namespace zel

#endif
