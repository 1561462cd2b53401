// Keys and values of the hive: finding, reading, listing, writing and
// removing them, each through a cached statement with bound parameters.
#include "registry_hive.h"

#include "emu/plumbing/printable_text.h"
#include "registry_statement.h"

namespace zel {

// One step down the tree: looks `name` up under `parent` and, with `create`, inserts it when it is
// absent. `parent` is taken by value, so callers can pass one variable as both `parent` and `out`
// and walk a path with it. `out` is written only on success.
uint32_t hive::child(reg_key_id parent, const std::string& name, bool create, reg_key_id& out) {
    sqlite3_stmt* s = statement("SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, parent);
    bind_text(s, 2, name);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(s, 0);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return failed(rc, "cannot read a key");
    // A missing key is an ordinary answer, so error_ is not set for it. When the key is to be
    // made, the lookup and the insert are two statements; create_key() holds the write lock around
    // both, so that no other connection can insert the same name in between.
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    sqlite3_stmt* insert = statement("INSERT INTO reg_keys (parent, name) VALUES (?1, ?2)");
    if (!insert)
        return last_code_;
    in_use use_insert{insert};
    sqlite3_bind_int64(insert, 1, parent);
    bind_text(insert, 2, name);
    rc = sqlite3_step(insert);
    if (rc != SQLITE_DONE)
        return failed(rc, "cannot create key '" + printable_text(name) + "'");
    // Has to be read before anything else is inserted on this connection, as SQLite keeps only the
    // latest row id.
    out = sqlite3_last_insert_rowid(db_);
    return ERROR_SUCCESS;
}

// Walks down from `base` one child() at a time: for the names Drivers and BuiltIn, the id found
// for the first is the parent in the second lookup. Each lookup is a statement of its own, so a
// caller that needs them all to see one state of the hive runs this inside snapshot() or
// transaction(). `out` keeps its value on failure.
uint32_t hive::find(reg_key_id base, const std::vector<std::string>& names, reg_key_id& out) {
    if (names.empty()) {
        // The key itself: it may have been removed since it was opened.
        sqlite3_stmt* s = statement("SELECT 1 FROM reg_keys WHERE id = ?1");
        if (!s)
            return last_code_;
        in_use use{s};
        sqlite3_bind_int64(s, 1, base);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return failed(rc, "cannot read a key");
        if (rc == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        out = base;
        return ERROR_SUCCESS;
    }
    reg_key_id id = base;
    for (const std::string& name : names)
        if (uint32_t code = child(id, name, false, id))
            return code;
    out = id;
    return ERROR_SUCCESS;
}

// A missing value is ERROR_FILE_NOT_FOUND without a message in error_; `out` is changed only once
// a row has been read.
uint32_t hive::get(reg_key_id key, const std::string& name, reg_value& out) {
    sqlite3_stmt* s = statement("SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, key);
    bind_text(s, 2, name);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return failed(rc, "cannot read value '" + printable_text(name) + "'");
    out.type = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
    // SQLite gives a null pointer for a blob of no bytes; the length is then 0 too, and the
    // assignment leaves the data empty. The pointer is fetched before the length, the order SQLite
    // advises, so that the length belongs to the form just fetched.
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 1));
    out.data.assign(bytes, bytes + sqlite3_column_bytes(s, 1));
    return ERROR_SUCCESS;
}

uint32_t hive::list(const reg_path& path, reg_listing& out) {
    reg_key_id id = 0;
    if (uint32_t code = find(path, id))
        return code;
    // Emptied only after the key is found, so a failed lookup leaves the caller's listing alone.
    // An error while stepping can leave it partly filled, so it counts only with ERROR_SUCCESS.
    out = {};
    // One statement, so that subkeys and values come from one snapshot.
    sqlite3_stmt* s = statement("SELECT 0, name, 0, NULL FROM reg_keys WHERE parent = ?1 "
                                "UNION ALL SELECT 1, name, type, data FROM reg_values "
                                "WHERE key = ?1 ORDER BY 1, 2");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, id);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The first column tells the two halves of the union apart: 0 for a subkey, 1 for a value.
        // Ordering by it first and by name second brings the subkeys ahead of the values, each
        // group sorted by name.
        if (sqlite3_column_int(s, 0) == 0) {
            out.subkeys.push_back(std::move(name));
            continue;
        }
        reg_entry e{std::move(name), {}};
        e.value.type = static_cast<uint32_t>(sqlite3_column_int64(s, 2));
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 3));
        e.value.data.assign(bytes, bytes + sqlite3_column_bytes(s, 3));
        out.values.push_back(std::move(e));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : failed(rc, "cannot list the key");
}

// The depth is checked before the transaction begins, so a path that is too deep creates nothing:
// 512 names pass, 513 are refused. Keys already there are reused, which makes a repeated call
// harmless.
uint32_t hive::create_key(const reg_path& path, reg_key_id* out) {
    std::string why;
    if (!check_key_depth(path, why)) {
        error_ = "registry hive " + file_ + ": " + why;
        return ERROR_INVALID_PARAMETER;
    }
    return transaction([&]() -> uint32_t {
        reg_key_id id = path.root;
        for (const std::string& name : path.names)
            if (uint32_t code = child(id, name, true, id))
                return code;
        // Set before the outermost transaction commits. The id is good only if that commit
        // succeeds; after a rollback it may name a key that was never kept.
        if (out)
            *out = id;
        return ERROR_SUCCESS;
    });
}

uint32_t hive::set(const reg_path& path, const std::string& name, const reg_value& value) {
    // create_key() opens a transaction as well, which nests into this one. If writing the value
    // fails, the keys just made for it are rolled back too.
    return transaction([&]() -> uint32_t {
        reg_key_id id = 0;
        if (uint32_t code = create_key(path, &id))
            return code;
        return set(id, name, value);
    });
}

uint32_t hive::set(reg_key_id key, const std::string& name, const reg_value& value) {
    // An existing value keeps the case of its name.
    sqlite3_stmt* s = statement(
        "INSERT INTO reg_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, key);
    bind_text(s, 2, name);
    // Bound as 64 bits so that a type above 0x7FFFFFFF stays positive: 0x80000000 is stored as
    // 2147483648, and get() casts it back to the same uint32_t.
    sqlite3_bind_int64(s, 3, value.type);
    bind_bytes(s, 4, value.data);
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE ? ERROR_SUCCESS
                             : failed(rc, "cannot write value '" + printable_text(name) + "'");
}

// Uses find(), which creates nothing, so a missing key and a missing value both come back as
// ERROR_FILE_NOT_FOUND.
uint32_t hive::remove_value(const reg_path& path, const std::string& name) {
    reg_key_id id = 0;
    if (uint32_t code = find(path, id))
        return code;
    return remove_value(id, name);
}

uint32_t hive::remove_value(reg_key_id key, const std::string& name) {
    sqlite3_stmt* s = statement("DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, key);
    bind_text(s, 2, name);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        return failed(rc, "cannot delete value '" + printable_text(name) + "'");
    // A DELETE that matches no row also ends in SQLITE_DONE; only the count of changed rows shows
    // whether the value was there.
    return sqlite3_changes(db_) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

uint32_t hive::remove_key(const reg_path& path) {
    if (path.names.empty()) {
        error_ = "a root key cannot be deleted";
        return ERROR_ACCESS_DENIED;
    }
    // The search, the list of keys and the deletes share one write transaction. No other
    // connection can add a subkey after the list is made, and a failure part of the way through
    // brings back the keys already deleted.
    return transaction([&]() -> uint32_t {
        reg_key_id id = 0;
        std::vector<reg_key_id> keys;
        if (uint32_t code = find(path, id))
            return code;
        if (uint32_t code = deepest_first(id, keys))
            return code;
        // Deleting the key alone would cascade to its subkeys, theirs and so
        // on, a trigger a level, and SQLite stops such a chain at 1000
        // levels; a key with no subkeys left takes only its values along.
        sqlite3_stmt* s = statement("DELETE FROM reg_keys WHERE id = ?1");
        if (!s)
            return last_code_;
        // The statement is bound anew for each key, so its guard lives for one pass of the loop.
        for (const reg_key_id key : keys) {
            in_use use{s};
            sqlite3_bind_int64(s, 1, key);
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                return failed(rc, "cannot delete key");
        }
        return ERROR_SUCCESS;
    });
}

// Starts with `top` at depth 0 and joins on the children level by level. If 5 has the children 6
// and 7, and 6 has the child 8, the result is 8, then 6 and 7 in either order, then 5. The ids are
// appended to `out`, which is not cleared first, and are all collected before remove_key() deletes
// the first row.
uint32_t hive::deepest_first(reg_key_id top, std::vector<reg_key_id>& out) {
    sqlite3_stmt* s = statement("WITH RECURSIVE tree (id, depth) AS (SELECT ?1, 0 UNION ALL "
                                "SELECT k.id, t.depth + 1 FROM reg_keys k JOIN tree t ON "
                                "k.parent = t.id) SELECT id FROM tree ORDER BY depth DESC");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, top);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s, 0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : failed(rc, "cannot read the keys to delete");
}

} // namespace zel
