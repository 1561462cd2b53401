/*
 * Writes the tables and root keys of a new hive, and decides whether an opened database is one.
 * Creation runs a single script in one transaction. Verification reads back what that script
 * leaves, from the application id to the root rows, and stops at the first mismatch. The two have
 * to change together: a table or version altered in the script alone would make hives that
 * verification refuses or does not fully check.
 */
#include "registry_schema.h"

#include "platform/core_registry.h"

#include <sqlite3.h>

namespace zel {

namespace {

// Key and value names take NOCASE, the ASCII-only case folding of the hive.
// Roots have no parent; every other key is removed with its parent.
constexpr const char* kSchema = R"sql(
BEGIN IMMEDIATE;
PRAGMA application_id = 1514490962;
PRAGMA user_version = 1;
CREATE TABLE reg_keys (
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES reg_keys (id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE (parent, name));
CREATE TABLE reg_values (
    key INTEGER NOT NULL REFERENCES reg_keys (id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 4294967295),
    data BLOB NOT NULL CHECK (typeof(data) = 'blob'),
    PRIMARY KEY (key, name)) WITHOUT ROWID;
CREATE TABLE reg_meta (flushes INTEGER NOT NULL);
INSERT INTO reg_keys (id, parent, name)
    VALUES (1, NULL, 'HKEY_LOCAL_MACHINE'), (2, NULL, 'HKEY_CURRENT_USER');
INSERT INTO reg_meta VALUES (0);
COMMIT;
)sql";

// The script is a plain string and cannot take the constants, so a change to one side alone stops
// the build here.
static_assert(kHiveApplicationId == 1514490962 && kHiveSchemaVersion == 1,
              "kSchema writes these numbers");

// The first column of the first row of `sql`, or -1 when there is none.
int64_t single_integer(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    int64_t value = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
        // A row and no row both count as success, so a caller that gets -1 with SQLITE_OK knows
        // that the query ran.
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // Also reached when preparing failed, where `s` is null and this does nothing. Left open, the
    // statement could keep a read transaction going.
    sqlite3_finalize(s);
    return value;
}

} // namespace

bool hive_schema_create(sqlite3* db, std::string& error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        // sqlite3_exec() stops at the first failing statement, which leaves the script's BEGIN
        // open. The rollback drops the tables made so far; its own result is ignored, as BEGIN
        // itself may be what failed.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

uint32_t hive_schema_verify(sqlite3* db, std::string& error) {
    int rc = SQLITE_OK;
    // Reads the connection's latest error, so it must run straight after the failing query. The
    // mask strips the extended part that hive::configure() turns on: 267 & 0xFF is 11,
    // SQLITE_CORRUPT.
    auto code = [&] {
        error = sqlite3_errmsg(db);
        const int primary = rc & 0xFF;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? ERROR_BADDB
                                                                     : ERROR_REGISTRY_IO_FAILED;
    };
    const int64_t id = single_integer(db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK)
        return code();
    // SQLite's default id is 0, so an ordinary database that never set one is refused here.
    if (id != kHiveApplicationId) {
        error = "not a registry hive (application id " + std::to_string(id) + ")";
        return ERROR_BADDB;
    }
    const int64_t version = single_integer(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK)
        return code();
    // Only the exact version passes; older and newer hives are both refused, and nothing is
    // converted.
    if (version != kHiveSchemaVersion) {
        error = "hive of schema version " + std::to_string(version) + ", this build reads " +
                std::to_string(kHiveSchemaVersion);
        return ERROR_BADDB;
    }
    const int64_t tables = single_integer(db,
                                          "SELECT count(*) FROM sqlite_schema WHERE type = "
                                          "'table' AND name IN ('reg_keys', 'reg_values', "
                                          "'reg_meta')",
                                          rc);
    if (rc != SQLITE_OK)
        return code();
    // Only the names are counted, not the columns. This comes before the root check, whose query
    // would fail without reg_keys.
    if (tables != 3) {
        error = "the hive's tables are missing";
        return ERROR_BADDB;
    }
    // parse_reg_path() hands out ids 1 and 2 without a lookup, so the rows must exist under
    // exactly these ids.
    const int64_t roots = single_integer(
        db, "SELECT count(*) FROM reg_keys WHERE id IN (1, 2) AND parent IS NULL", rc);
    if (rc != SQLITE_OK)
        return code();
    if (roots != 2) {
        error = "the hive's root keys are missing";
        return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

} // namespace zel
