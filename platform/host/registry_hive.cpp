/*
 * Keeps a registry's keys and values in an SQLite file, where each key is a row linked to its
 * parent. A path is walked from its root one name at a time by child, and the key id it ends on
 * selects the values. Statements are prepared once, shared by the methods and released with the
 * connection. An SQLite failure leaves its text in error_ and its code in last_code_, which
 * methods return when statement gives them null. Writes of several steps run inside transaction,
 * which may nest.
 */
#include "registry_hive.h"

#include "registry_schema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

// Extended result codes keep the detail above the low byte: 267 & 0xFF is 11, SQLITE_CORRUPT, so
// every kind of corruption maps to ERROR_BADDB. Other failures, a busy timeout included, become an
// I/O error.
uint32_t code_of(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? ERROR_BADDB
                                                                : ERROR_REGISTRY_IO_FAILED;
}

// A cached statement in use: reset when the scope ends, so that it holds
// no read snapshot and no bound text past its use.
struct in_use {
    sqlite3_stmt* s;
    ~in_use() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

void bind_text(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bind_bytes(sqlite3_stmt* s, int index, const std::vector<uint8_t>& bytes) {
    // A null pointer would bind NULL; an empty value is an empty blob.
    if (bytes.empty())
        sqlite3_bind_zeroblob(s, index, 0);
    else
        sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
}

std::string hive_file(const std::string& dir) { return dir + "/" + kHiveFile; }

} // namespace

std::unique_ptr<hive> hive::open(const std::string& dir, uint32_t& code, std::string& error) {
    const std::string file = hive_file(dir);
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) {
        code = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_REGISTRY_IO_FAILED;
        error = errno == ENOENT ? "no registry hive in " + dir
                                : "registry hive " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The hive takes the handle before rc is looked at, since SQLite usually gives one even when
    // the open fails, and it must still be closed.
    std::unique_ptr<hive> h(new hive(db, file));
    code = rc == SQLITE_OK ? h->configure() : h->failed(rc, "cannot open");
    if (code == ERROR_SUCCESS) {
        std::string why;
        code = hive_schema_verify(db, why);
        if (code != ERROR_SUCCESS)
            h->error_ = "registry hive " + file + ": " + why;
    }
    if (code != ERROR_SUCCESS) {
        error = h->error_;
        return nullptr;
    }
    return h;
}

std::unique_ptr<hive> hive::create(const std::string& file, std::string& error) {
    // O_EXCL refuses an existing file, so no hive is overwritten, and creating it here sets the
    // mode to 0600. SQLite then takes the empty file as an empty database.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<hive> h(new hive(db, file));
    uint32_t code = rc == SQLITE_OK ? h->configure() : h->failed(rc, "cannot open");
    std::string why;
    if (code == ERROR_SUCCESS && !hive_schema_create(db, why)) {
        h->error_ = "registry hive " + file + ": cannot write the tables: " + why;
        code = ERROR_REGISTRY_IO_FAILED;
    }
    if (code != ERROR_SUCCESS) {
        error = h->error_;
        return nullptr;
    }
    return h;
}

hive::~hive() {
    // sqlite3_close refuses a connection that still has prepared statements, so these go first.
    for (auto& [sql, s] : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before any other
// call. In a return statement it runs before in_use resets the statement.
uint32_t hive::failed(int rc, const std::string& what) {
    error_ = "registry hive " + file_ + ": " + what + ": " +
             (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    last_code_ = code_of(rc);
    return last_code_;
}

// These settings belong to the connection, not the file, so open and create both need them. NORMAL
// leaves the syncing of recent commits to flush.
uint32_t hive::configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    int rc = sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : failed(rc, "cannot open");
}

uint32_t hive::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : failed(rc, sql);
}

// The cache owns the statement and hands the same one to every user of the same SQL, so wrap it in
// in_use and do not ask for it again while it is being stepped. On null, last_code_ holds the
// reason.
sqlite3_stmt* hive::statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        failed(rc, "cannot prepare a statement");
        return nullptr;
    }
    statements_.emplace(sql, s);
    return s;
}

// Finds the key called name under parent, or adds it when create is set. parent is passed by
// value, so a caller may use one variable for parent and out while walking down a path. out is
// written only on success.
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
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    // create_key comes here holding the write lock, so no other connection can add the same name
    // between the lookup and this insert.
    sqlite3_stmt* insert = statement("INSERT INTO reg_keys (parent, name) VALUES (?1, ?2)");
    if (!insert)
        return last_code_;
    in_use use_insert{insert};
    sqlite3_bind_int64(insert, 1, parent);
    bind_text(insert, 2, name);
    rc = sqlite3_step(insert);
    if (rc != SQLITE_DONE)
        return failed(rc, "cannot create key '" + name + "'");
    // This relies on id being the rowid of reg_keys.
    out = sqlite3_last_insert_rowid(db_);
    return ERROR_SUCCESS;
}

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
    // For base 1 and names A, B, A is looked up under 1 and B under the id found for A. A missing
    // level ends the walk with ERROR_FILE_NOT_FOUND and leaves out as it was.
    reg_key_id id = base;
    for (const std::string& name : names)
        if (uint32_t code = child(id, name, false, id))
            return code;
    out = id;
    return ERROR_SUCCESS;
}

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
        return failed(rc, "cannot read value '" + name + "'");
    out.type = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
    // An empty blob comes back as a null pointer with 0 bytes, which gives an empty vector. The
    // pointer lasts only until the next step or reset, hence the copy.
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 1));
    out.data.assign(bytes, bytes + sqlite3_column_bytes(s, 1));
    return ERROR_SUCCESS;
}

uint32_t hive::list(const reg_path& path, reg_listing& out) {
    reg_key_id id = 0;
    if (uint32_t code = find(path, id))
        return code;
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
        // Column 0 is 0 for a subkey and 1 for a value, so the ordering gives the subkeys first
        // and then the values, each group by name.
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

// With A present and the path A, B, C, child finds A and inserts B and C; if C fails, the rollback
// takes B back too. An empty path gives the root's id without looking for its row.
uint32_t hive::create_key(const reg_path& path, reg_key_id* out) {
    return transaction([&]() -> uint32_t {
        reg_key_id id = path.root;
        for (const std::string& name : path.names)
            if (uint32_t code = child(id, name, true, id))
                return code;
        if (out)
            *out = id;
        return ERROR_SUCCESS;
    });
}

uint32_t hive::set(const reg_path& path, const std::string& name, const reg_value& value) {
    return transaction([&]() -> uint32_t {
        reg_key_id id = 0;
        // This call joins the transaction opened above, so keys made for a value that cannot be
        // written are rolled back with it.
        if (uint32_t code = create_key(path, &id))
            return code;
        // An existing value keeps the case of its name.
        sqlite3_stmt* s = statement(
            "INSERT INTO reg_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        if (!s)
            return last_code_;
        in_use use{s};
        sqlite3_bind_int64(s, 1, id);
        bind_text(s, 2, name);
        sqlite3_bind_int64(s, 3, value.type);
        bind_bytes(s, 4, value.data);
        const int rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? ERROR_SUCCESS : failed(rc, "cannot write value '" + name + "'");
    });
}

uint32_t hive::remove_value(const reg_path& path, const std::string& name) {
    reg_key_id id = 0;
    if (uint32_t code = find(path, id))
        return code;
    sqlite3_stmt* s = statement("DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, id);
    bind_text(s, 2, name);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        return failed(rc, "cannot delete value '" + name + "'");
    // A delete that matches no row still ends in SQLITE_DONE; a change count of 0 shows that the
    // value was absent.
    return sqlite3_changes(db_) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

uint32_t hive::remove_key(const reg_path& path) {
    if (path.names.empty()) {
        error_ = "a root key cannot be deleted";
        return ERROR_ACCESS_DENIED;
    }
    reg_key_id id = 0;
    if (uint32_t code = find(path, id))
        return code;
    // Only this key's row is named; what becomes of rows that refer to it is up to the schema's
    // foreign keys, which configure switched on.
    sqlite3_stmt* s = statement("DELETE FROM reg_keys WHERE id = ?1");
    if (!s)
        return last_code_;
    in_use use{s};
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : failed(rc, "cannot delete key");
}

// Runs body as one transaction. An inner call only joins the outer one: it neither commits nor
// rolls back, so the outer body must pass an inner error on for the work to be undone.
uint32_t hive::transaction(const std::function<uint32_t()>& body) {
    if (depth_ > 0) {
        ++depth_;
        const uint32_t code = body();
        --depth_;
        return code;
    }
    // IMMEDIATE takes the write lock at once (waiting out other writers), so
    // that a transaction never fails half-way on a lock it could not upgrade.
    if (uint32_t code = exec("BEGIN IMMEDIATE"))
        return code;
    depth_ = 1;
    uint32_t code = body();
    depth_ = 0;
    if (code == ERROR_SUCCESS)
        code = exec("COMMIT");
    // SQLite may have rolled back by itself, after a full disk for instance; autocommit is then on
    // again and a ROLLBACK would fail. A COMMIT that ended as busy leaves the transaction open and
    // needs it. error_ is saved because ROLLBACK may overwrite the first cause.
    if (code != ERROR_SUCCESS && !sqlite3_get_autocommit(db_)) {
        const std::string why = error_;
        exec("ROLLBACK");
        error_ = why;
    }
    return code;
}

uint32_t hive::flush() {
    // SQLite does not let synchronous change inside a transaction.
    if (depth_ > 0) {
        error_ = "flush inside a transaction";
        return ERROR_INVALID_PARAMETER;
    }
    // One commit with synchronous=FULL syncs the log file, and with it every
    // commit before it that no checkpoint has moved into the database yet
    // (a checkpoint syncs what it moves).
    uint32_t code = exec("PRAGMA synchronous = FULL");
    // The counter gives the commit something to write; an empty transaction would add nothing to
    // the log and so sync nothing.
    if (code == ERROR_SUCCESS)
        code = transaction([&] { return exec("UPDATE reg_meta SET flushes = flushes + 1"); });
    const std::string why = error_;
    exec("PRAGMA synchronous = NORMAL");
    error_ = why;
    if (code == ERROR_SUCCESS) // keeps the log short; not needed for durability
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return code;
}

uint32_t hive::check() {
    sqlite3_stmt* s = statement("PRAGMA integrity_check");
    if (!s)
        return last_code_;
    in_use use{s};
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW)
        return failed(rc, "cannot check the file");
    std::string first = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (first != "ok") {
        for (char& c : first)
            c = c == '\n' ? ' ' : c; // one line for the boot's report
        error_ = "registry hive " + file_ + " is corrupt: " + first;
        return ERROR_BADDB;
    }
    sqlite3_stmt* fk = statement("PRAGMA foreign_key_check");
    if (!fk)
        return last_code_;
    in_use use_fk{fk};
    rc = sqlite3_step(fk);
    if (rc == SQLITE_ROW) {
        error_ = "registry hive " + file_ + " is corrupt: a key or value without its parent";
        return ERROR_BADDB;
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : failed(rc, "cannot check the file");
}

} // namespace zel
