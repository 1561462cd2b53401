// Helpers for the hive's cached statements, shared by the files of the
// connection.
#ifndef ZEL_EMU_REGISTRY_REGISTRY_STATEMENT_H
#define ZEL_EMU_REGISTRY_REGISTRY_STATEMENT_H

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// A cached statement in use: reset when the scope ends, so that it holds
// no read snapshot and no bound text past its use.
struct in_use {
    sqlite3_stmt* s;
    ~in_use() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

inline void bind_text(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

inline void bind_bytes(sqlite3_stmt* s, int index, const std::vector<uint8_t>& bytes) {
    // A null pointer would bind NULL; an empty value is an empty blob.
    if (bytes.empty())
        sqlite3_bind_zeroblob(s, index, 0);
    else
        sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace zel

#endif
