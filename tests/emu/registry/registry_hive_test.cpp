// The hive connection: names as plain text, case, removal at any depth,
// transactions, two processes sharing one hive, and integrity after many
// writes.
#include "attach.h"
#include "emu/registry/registry_hive.h"
#include "emu/registry/registry_text.h"
#include "platform/core_registry.h"
#include "platform/registry_test_support.h"
#include "registry_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zel {
namespace {

// Runs the hive's calls against a real SQLite-backed hive and judges them by what later reads
// return. The helpers turn text into paths and values. The tests write through a connection and
// read back with find, get or list, and several finish with the hive's own check. gtest builds a
// new fixture for each test, so no test depends on keys left by another. One test fills the tables
// through SQLite directly, and one forks to put a second process on the same hive.
reg_path path_of(const char* text) {
    reg_path p;
    std::string why;
    EXPECT_TRUE(parse_reg_path(text, p, why)) << why;
    return p;
}

// Expected values go through the same encoding as written ones, so a test can compare a whole
// reg_value, type and bytes together.
reg_value sz(const std::string& text) {
    reg_value v{REG_SZ, {}};
    sz_bytes(text, v.data);
    return v;
}

class RegistryHive : public testing::Test {
  protected:
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::unique_ptr<hive> connect() {
        uint32_t code = 0;
        std::string error;
        auto h = hive::open(d.dir, code, error);
        EXPECT_TRUE(h) << error;
        return h;
    }
    // Looks up the key first, then the value. A missing key and a missing value can both come back
    // as ERROR_FILE_NOT_FOUND, and when the key is missing `out` stays as the caller left it.
    uint32_t get(hive& h, const char* key, const std::string& name, reg_value& out) {
        reg_key_id id = 0;
        const uint32_t code = h.find(path_of(key), id);
        return code ? code : h.get(id, name, out);
    }

    // Outlives the connections, which are locals of the test bodies and so close before the
    // fixture is destroyed.
    test::hive_dir d;
};

TEST_F(RegistryHive, SqlInNamesAndValuesIsPlainText) {
    const std::string nasty[] = {
        "x'); DROP TABLE reg_values; --",
        "' OR '1'='1",
        "\"; DELETE FROM reg_keys WHERE 1; --",
        "Robert'); PRAGMA writable_schema = 1; --",
    };
    auto h = connect();
    for (const std::string& s : nasty) {
        reg_path key = path_of("HKCU\\Sql");
        // Added to the path directly, so the text reaches the hive as one key name without passing
        // through the path parser.
        key.names.push_back(s);
        ASSERT_EQ(h->set(key, s, sz(s)), ERROR_SUCCESS) << h->error();
    }
    reg_listing l;
    ASSERT_EQ(h->list(path_of("HKCU\\Sql"), l), ERROR_SUCCESS);
    // Four names must give four keys: a quote that ended the string early, or a condition that
    // matched every row, would change the count.
    EXPECT_EQ(l.subkeys.size(), std::size(nasty));
    for (const std::string& s : nasty) {
        reg_path key = path_of("HKCU\\Sql");
        key.names.push_back(s);
        reg_key_id id = 0;
        reg_value v;
        ASSERT_EQ(h->find(key, id), ERROR_SUCCESS) << s;
        ASSERT_EQ(h->get(id, s, v), ERROR_SUCCESS) << s;
        EXPECT_EQ(v, sz(s));
    }
    EXPECT_EQ(h->check(), ERROR_SUCCESS) << h->error();
}

TEST_F(RegistryHive, NamesFoldAsciiCaseAndKeepTheirOwn) {
    auto h = connect();
    ASSERT_EQ(h->set(path_of("HKCU\\ControlPanel\\Time"), "NITZUpdateTime", sz("a")), 0u);
    // Differs from the first write only in ASCII case, so it must replace "a" with "b" instead of
    // adding a second key or value.
    ASSERT_EQ(h->set(path_of("hkcu\\CONTROLPANEL\\time"), "nitzupdatetime", sz("b")), 0u);
    ASSERT_EQ(h->set(path_of("HKCU\\ControlPanel\\Time"), "\xC3\x89t\xC3\xA9", sz("c")), 0u);
    // Differs from the name before it only in the first letter, 0xC3 0xA9 against 0xC3 0x89, the
    // two cases of one letter in UTF-8. With the folded pair above, that makes three values.
    ASSERT_EQ(h->set(path_of("HKCU\\ControlPanel\\Time"), "\xC3\xA9t\xC3\xA9", sz("d")), 0u);
    reg_listing l;
    ASSERT_EQ(h->list(path_of("HKCU"), l), ERROR_SUCCESS);
    EXPECT_EQ(l.subkeys, std::vector<std::string>{"ControlPanel"});
    ASSERT_EQ(h->list(path_of("HKCU\\ControlPanel\\Time"), l), ERROR_SUCCESS);
    ASSERT_EQ(l.values.size(), 3u) << "non-ASCII letters keep their case apart";
    EXPECT_EQ(l.values[0].name, "NITZUpdateTime") << "the first writer's case stays";
    EXPECT_EQ(l.values[0].value, sz("b"));
}

TEST_F(RegistryHive, RemovingAKeyRemovesAllBelowIt) {
    auto h = connect();
    ASSERT_EQ(h->set(path_of("HKLM\\A\\B\\C"), "v", sz("1")), 0u);
    ASSERT_EQ(h->set(path_of("HKLM\\A"), "w", sz("2")), 0u);
    // Begins with the same text as the key to be removed, so a removal that matched by text prefix
    // would wrongly take it too.
    ASSERT_EQ(h->set(path_of("HKLM\\AB"), "x", sz("3")), 0u);
    ASSERT_EQ(h->remove_key(path_of("HKLM\\a")), ERROR_SUCCESS);
    reg_key_id id = 0;
    EXPECT_EQ(h->find(path_of("HKLM\\A\\B\\C"), id), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h->find(path_of("HKLM\\AB"), id), ERROR_SUCCESS) << "a sibling stays";
    EXPECT_EQ(h->remove_key(path_of("HKLM")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(h->remove_key(path_of("HKLM\\A")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h->remove_value(path_of("HKLM\\AB"), "nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h->check(), ERROR_SUCCESS) << "no value is left without its key";
}

TEST_F(RegistryHive, KeysGoAtMostTheDepthLimitDown) {
    auto h = connect();
    reg_path path = path_of("HKLM\\deep");
    // Keeps the first name and pads with "k" up to the limit, the deepest path that must still
    // work. One more name is then refused, and the 513 in the message puts the limit at 512.
    path.names.resize(kMaxKeyDepth, "k");
    ASSERT_EQ(h->set(path, "v", sz("1")), ERROR_SUCCESS) << h->error();
    path.names.push_back("k");
    EXPECT_EQ(h->create_key(path), ERROR_INVALID_PARAMETER);
    EXPECT_NE(h->error().find("513 levels deep"), std::string::npos) << h->error();
    EXPECT_EQ(h->remove_key(path_of("HKLM\\deep")), ERROR_SUCCESS) << h->error();
    reg_key_id id = 0;
    EXPECT_EQ(h->find(path_of("HKLM\\deep"), id), ERROR_FILE_NOT_FOUND);
}

// A hive from before the depth limit may hold a longer chain of keys; it
// is removed all the same (a cascade a level would stop at 1000 levels).
TEST_F(RegistryHive, RemovesKeysDeeperThanAnyMadeNow) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(d.file().c_str(), &db), SQLITE_OK);
    // Row i gets id 100000 + i and the row before it as parent: i = 1 is 100001 under key 1, i = 2
    // is 100002 under 100001, and so on to 101500. The one value hangs on that deepest key, so it
    // goes only if the removal reaches the end of the chain.
    const char* chain = "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 1500) INSERT INTO reg_keys (id, parent, name) SELECT "
                        "100000 + i, CASE i WHEN 1 THEN 1 ELSE 99999 + i END, 'k' FROM n; "
                        "INSERT INTO reg_values VALUES (101500, 'v', 4, x'01000000');";
    ASSERT_EQ(sqlite3_exec(db, chain, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    auto h = connect();
    EXPECT_EQ(h->remove_key(path_of("HKLM\\k")), ERROR_SUCCESS) << h->error();
    reg_key_id id = 0;
    EXPECT_EQ(h->find(path_of("HKLM\\k"), id), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h->check(), ERROR_SUCCESS) << "no key or value is left without its parent";
}

TEST_F(RegistryHive, FailedTransactionWritesNothing) {
    auto h = connect();
    const uint32_t code = h->transaction([&] {
        // Its result is ignored on purpose to the test's outcome: the code returned by the last
        // call is what makes the transaction fail and undoes this write.
        h->set(path_of("HKLM\\T"), "one", sz("1"));
        return h->remove_key(path_of("HKLM\\Missing")); // fails
    });
    EXPECT_EQ(code, ERROR_FILE_NOT_FOUND);
    reg_value v;
    EXPECT_EQ(get(*h, "HKLM\\T", "one", v), ERROR_FILE_NOT_FOUND);
}

// Waits for one byte on `fd`.
bool wait_for(int fd) {
    char c;
    // End of file (0) and an error (-1) both count as failure.
    return read(fd, &c, 1) == 1;
}

TEST_F(RegistryHive, TwoProcessesSeeEachOthersWritesBeforeAnyFlush) {
    host_reattach(d.dir.c_str());
    // A SQLite connection must not be carried into a forked child, so the parent's is closed first
    // and each process opens its own.
    attached_hive_close(); // no connection crosses the fork
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child reads through the library's calls, and writes through a
        // connection of its own, opened before the parent writes.
        uint32_t code = 0;
        std::string error;
        auto h = hive::open(d.dir, code, error);
        core_hkey key = nullptr;
        // Counts failed checks, since gtest failures recorded in the child would not reach the
        // parent. The count becomes the exit status.
        int failures = !h;
        failures += core_reg_open_key(HKEY_CURRENT_USER, u"", 0, 0, &key) != ERROR_SUCCESS;
        // Blocks until the parent has stored its value, so the query below cannot run too early.
        failures += !wait_for(to_child[0]);
        uint32_t value = 0, size = 4;
        failures += core_reg_query_value(key, u"FromParent", nullptr, nullptr,
                                         reinterpret_cast<uint8_t*>(&value), &size) != 0;
        failures += value != 41;
        reg_value mine{REG_DWORD, {42, 0, 0, 0}};
        failures += !h || h->set(path_of("HKCU"), "FromChild", mine) != ERROR_SUCCESS;
        failures += write(to_parent[1], "w", 1) != 1;
        // Leaves without running destructors or returning into gtest, which would clean up the
        // parent's fixture and run further tests in the child.
        _exit(failures);
    }
    auto h = connect();
    reg_value v;
    // Reads once before the child writes, so the later read shows that this same connection picks
    // up the change.
    ASSERT_EQ(get(*h, "HKCU", "FromChild", v), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(h->set(path_of("HKCU"), "FromParent", reg_value{REG_DWORD, {41, 0, 0, 0}}), 0u);
    // Sent only after the write has returned, which is what lets the child expect 41.
    ASSERT_EQ(write(to_child[1], "w", 1), 1);
    EXPECT_TRUE(wait_for(to_parent[0]));
    EXPECT_EQ(get(*h, "HKCU", "FromChild", v), ERROR_SUCCESS)
        << "the parent's open connection sees the child's write";
    EXPECT_EQ(v, (reg_value{REG_DWORD, {42, 0, 0, 0}}));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child failed " << WEXITSTATUS(status) << " checks";
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]})
        close(fd);
    attached_hive_close();
    // Points the library's calls away from this test's directory before later tests run in the
    // same process.
    host_reattach("/nonexistent-handset");
}

TEST_F(RegistryHive, IntegrityAfterManyWritesAndAFlush) {
    auto h = connect();
    for (int i = 0; i < 300; ++i) {
        reg_path key = path_of("HKLM\\Load");
        // Spreads 300 writes over 17 keys, with values growing from 0 to 299 characters.
        key.names.push_back("k" + std::to_string(i % 17));
        ASSERT_EQ(h->set(key, "v" + std::to_string(i), sz(std::string(i, 'x'))), 0u);
        if (i % 5 == 0) {
            ASSERT_EQ(h->remove_value(key, "v" + std::to_string(i)), 0u);
        }
        // Never falls on the same i as the value removal above. At i = 49 the key is k15, which
        // goes with v32 and v49 (v15 was already removed), and i = 66 creates it again.
        if (i % 50 == 49) {
            ASSERT_EQ(h->remove_key(key), 0u);
        }
    }
    ASSERT_EQ(h->flush(), ERROR_SUCCESS) << h->error();
    EXPECT_EQ(h->check(), ERROR_SUCCESS) << h->error();
    // Closes the connection first, so the open below starts from the file as a later process
    // would.
    h.reset();
    std::string error;
    EXPECT_TRUE(hive_open_or_seed(d.dir, d.dir + "/etc", error)) << error;
}

} // namespace
} // namespace zel
