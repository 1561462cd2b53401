// The registry hive of a handset: one SQLite database, DIR/hive.db (mode
// 0600), shared by every process of the handset.
//
//   registry_hive.h, .cpp   this connection: open, create, transactions,
//                           flush (this file)
//   registry_hive_tree.cpp  its keys and values: find, get, list, set, remove
//   registry_statement.h    binding parameters to cached statements
//   registry_schema.*       the tables, and the check that a file is a hive
//   registry_path.*         key paths and name rules
//   registry_text.*         UTF-8, UTF-16 and the string value formats
//
// Beside it, in the platform's binding: platform/linux/registry_process.cpp
// (the library's one connection per process) and registry_core.cpp (the
// core library's calls, platform/core_registry.h). The .reg text files are
// emu/regfile/.
//
// Storage. reg_keys holds the tree (a row per key, its parent's id, its
// name); reg_values the typed bytes of each value. Names compare with
// SQLite's NOCASE collation, which folds ASCII letters only: "Time" and
// "TIME" are one key, while names that differ in other letters' case stay
// apart. Every name and value that comes from outside is bound as a
// parameter of a prepared statement, never written into SQL text.
//
// Sharing and durability. The hive runs in write-ahead-log mode with
// synchronous=NORMAL: a committed write is visible to every other
// connection at once and survives a crash of the writing process, but a
// loss of power may take back the last commits until the next flush.
// flush() commits once with synchronous=FULL, which syncs the whole log to
// stable storage: everything committed before it, by any process, is then
// durable. Writers wait up to kBusyTimeoutMs for one another.
//
// A hive that cannot be read, is corrupt, or is not a hive is reported with
// the file's path; nothing here ever deletes or replaces an existing file.
#ifndef ZEL_EMU_REGISTRY_REGISTRY_HIVE_H
#define ZEL_EMU_REGISTRY_REGISTRY_HIVE_H

#include "emu/plumbing/handset_dir_handle.h"
#include "platform/core_registry.h"
#include "registry_path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

inline constexpr const char* kHiveFile = "hive.db";
inline constexpr int kBusyTimeoutMs = 5000;

struct reg_value {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    bool operator==(const reg_value&) const = default;
};

struct reg_entry {
    std::string name;
    reg_value value;
};

struct reg_listing {
    std::vector<std::string> subkeys; // names, in NOCASE order
    std::vector<reg_entry> values;
};

// Results are the platform's error codes (core_registry.h); error() then
// says what failed, with the hive's path.
class hive {
  public:
    // Opens DIR/hive.db when it exists; never creates it. Null, with
    // `code` ERROR_FILE_NOT_FOUND when there is no such file and
    // ERROR_BADDB or ERROR_REGISTRY_IO_FAILED otherwise.
    // A directory that cannot be trusted (an empty handle) is
    // ERROR_ACCESS_DENIED, with its refusal.
    static std::unique_ptr<hive> open(const dir_handle& dir, uint32_t& code, std::string& error);
    // The same in the directory at `dir`, opened for this one call.
    static std::unique_ptr<hive> open(const std::string& dir, uint32_t& code, std::string& error);
    // Makes a new hive with its tables and roots and nothing else, in
    // memory: filling it writes no file, no log and no sync. save_new()
    // then writes it out whole.
    static std::unique_ptr<hive> create(std::string& error);
    // Writes the whole hive to `file` (mode 0600), which must not exist,
    // in write-ahead-log mode as every hive is, and syncs the file.
    uint32_t save_new(const std::string& file);
    ~hive();
    hive(const hive&) = delete;
    hive& operator=(const hive&) = delete;

    const std::string& file() const { return file_; }
    const std::string& error() const { return error_; }

    // The key `names` below `base`, without creating anything.
    uint32_t find(reg_key_id base, const std::vector<std::string>& names, reg_key_id& out);
    uint32_t find(const reg_path& path, reg_key_id& out) {
        return find(path.root, path.names, out);
    }
    uint32_t get(reg_key_id key, const std::string& name, reg_value& out);
    uint32_t list(const reg_path& path, reg_listing& out);

    // Writes create the keys of the path that are missing; a path deeper
    // than kMaxKeyDepth is ERROR_INVALID_PARAMETER.
    uint32_t create_key(const reg_path& path, reg_key_id* out = nullptr);
    uint32_t set(const reg_path& path, const std::string& name, const reg_value& value);
    uint32_t remove_value(const reg_path& path, const std::string& name);
    // The same on a key found or made before.
    uint32_t set(reg_key_id key, const std::string& name, const reg_value& value);
    uint32_t remove_value(reg_key_id key, const std::string& name);
    // Removes the key with all its subkeys and values, however deep; a
    // root cannot go.
    uint32_t remove_key(const reg_path& path);

    // Runs `body` in one write transaction: all of its writes, or none
    // when it returns non-zero. Transactions nest into the outermost.
    uint32_t transaction(const std::function<uint32_t()>& body);
    // Runs `body`, which only reads, in one read transaction, so that all
    // its reads see one state of the hive; nests like transaction().
    uint32_t snapshot(const std::function<uint32_t()>& body);
    // Makes every committed write durable (see above). Not inside a
    // transaction.
    uint32_t flush();
    // A full integrity check of the file.
    uint32_t check();

  private:
    hive(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}
    sqlite3_stmt* statement(const char* sql);
    uint32_t exec(const char* sql);
    uint32_t failed(int rc, const std::string& what);
    uint32_t configure();
    uint32_t in_transaction(const char* begin, const std::function<uint32_t()>& body);
    uint32_t child(reg_key_id parent, const std::string& name, bool create, reg_key_id& out);
    // `top` and every key below it, the deepest first.
    uint32_t deepest_first(reg_key_id top, std::vector<reg_key_id>& out);

    sqlite3* db_;
    std::string file_;
    std::string error_;
    uint32_t last_code_ = ERROR_REGISTRY_IO_FAILED; // of the last failed()
    int depth_ = 0;                                 // open transaction() levels
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

} // namespace zel

#endif
