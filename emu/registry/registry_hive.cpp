// The hive connection itself: opening and creating the file, cached
// statements, transactions, flush and the integrity check. The keys and
// values are in registry_hive_tree.cpp.
#include "registry_hive.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "registry_schema.h"
#include "registry_statement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

uint32_t code_of(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? ERROR_BADDB
                                                                 : ERROR_REGISTRY_IO_FAILED;
}

std::string hive_file(const std::string& dir) {
    return dir + "/" + kHiveFile;
}

} // namespace

std::unique_ptr<hive> hive::open(const dir_handle& dir, uint32_t& code, std::string& error) {
    const std::string file = hive_file(dir.path());
    // An empty handle is looked past by its path only to say which refusal
    // applies: no hive, or a directory that cannot be trusted.
    struct stat st {};
    if ((dir ? fstatat(dir.fd(), kHiveFile, &st, 0) : ::stat(file.c_str(), &st)) != 0) {
        code = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_REGISTRY_IO_FAILED;
        error = errno == ENOENT ? "no registry hive in " + dir.path()
                                : "registry hive " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    // A hive in a directory that another user can write may be theirs.
    if (!dir) {
        error = dir.refusal();
        code = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // Through the handle: SQLite resolves /proc/self/fd/N to the directory's
    // path once, at the open, and keeps that path for the log and the WAL.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(dir.at(kHiveFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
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

std::unique_ptr<hive> hive::open(const std::string& dir, uint32_t& code, std::string& error) {
    return open(handset_dir_open(dir), code, error);
}

std::unique_ptr<hive> hive::create(std::string& error) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<hive> h(new hive(db, "(new, in memory)"));
    uint32_t code = rc == SQLITE_OK ? h->configure() : h->failed(rc, "cannot open");
    std::string why;
    if (code == ERROR_SUCCESS && !hive_schema_create(db, why)) {
        h->error_ = "registry hive " + h->file_ + ": cannot write the tables: " + why;
        code = ERROR_REGISTRY_IO_FAILED;
    }
    if (code != ERROR_SUCCESS) {
        error = h->error_;
        return nullptr;
    }
    return h;
}

uint32_t hive::save_new(const std::string& file) {
    file_ = file;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db_, "main", &size, 0);
    if (!image)
        return failed(SQLITE_NOMEM, "cannot take the hive out of memory");
    // Bytes 18 and 19 of the header are the file format's write and read
    // versions, 2 for a database in write-ahead-log mode: what setting the
    // journal mode writes, and what a database in memory cannot hold.
    image[18] = image[19] = 2;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (sqlite3_int64 done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, image + done, static_cast<size_t>(size - done));
        if (n == 0)
            errno = ENOSPC; // a write that takes nothing says no more
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    if (fd >= 0)
        ::close(fd);
    sqlite3_free(image);
    if (ok)
        return ERROR_SUCCESS;
    error_ = "cannot write " + file + ": " + std::strerror(saved);
    last_code_ = ERROR_REGISTRY_IO_FAILED;
    return last_code_;
}

hive::~hive() {
    for (auto& [sql, s] : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

uint32_t hive::failed(int rc, const std::string& what) {
    error_ = "registry hive " + file_ + ": " + what + ": " +
             (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // SQLite says "disk I/O error" alike for a full disk, a file size limit
    // and a failing device; the system's own error tells them apart.
    const int primary = rc & 0xFF;
    const int os_error = db_ ? sqlite3_system_errno(db_) : 0;
    if (os_error &&
        (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
        error_ += std::string(" (") + std::strerror(os_error) + ")";
    last_code_ = code_of(rc);
    return last_code_;
}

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

uint32_t hive::transaction(const std::function<uint32_t()>& body) {
    // IMMEDIATE takes the write lock at once (waiting out other writers), so
    // that a transaction never fails half-way on a lock it could not upgrade.
    return in_transaction("BEGIN IMMEDIATE", body);
}

uint32_t hive::snapshot(const std::function<uint32_t()>& body) {
    return in_transaction("BEGIN", body);
}

uint32_t hive::in_transaction(const char* begin, const std::function<uint32_t()>& body) {
    if (depth_ > 0) {
        ++depth_;
        const uint32_t code = body();
        --depth_;
        return code;
    }
    if (uint32_t code = exec(begin))
        return code;
    depth_ = 1;
    uint32_t code = body();
    depth_ = 0;
    if (code == ERROR_SUCCESS)
        code = exec("COMMIT");
    if (code != ERROR_SUCCESS && !sqlite3_get_autocommit(db_)) {
        const std::string why = error_;
        exec("ROLLBACK");
        error_ = why;
    }
    return code;
}

uint32_t hive::flush() {
    if (depth_ > 0) {
        error_ = "flush inside a transaction";
        return ERROR_INVALID_PARAMETER;
    }
    // One commit with synchronous=FULL syncs the log file, and with it every
    // commit before it that no checkpoint has moved into the database yet
    // (a checkpoint syncs what it moves).
    uint32_t code = exec("PRAGMA synchronous = FULL");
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
