// The README's first session, pasted into a shell as a new user would after
// the Quick start (the build's programs put on the PATH, a new HOME): every
// command succeeds and the readings are the ones its comments name.
#include "support/handset_fixture.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The first fenced block after the heading `heading`.
std::string block_after(const std::string& file, const std::string& heading) {
    std::ifstream in(file);
    std::string line, block;
    bool seen = false, fenced = false;
    while (std::getline(in, line)) {
        if (line == heading)
            seen = true;
        else if (seen && line.rfind("```", 0) == 0) {
            if (fenced)
                return block;
            fenced = true;
        } else if (fenced)
            block += line + "\n";
    }
    return {};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(ReadmeFirstSession, WorksPastedAfterTheQuickStart) {
    std::string session = block_after(ZEL_SOURCE_DIR "/README.md", "## A first session");
    ASSERT_NE(session.find("zeltime boot"), std::string::npos) << session;
    // A failed command leaves no handset running (the trap halts it).
    // The Quick start's build is build/ of the clone; this one may lie elsewhere.
    session = replaced(session, "$PWD/build/bin", ZEL_BIN_DIR);
    const std::string home = zel::test::temp_dir("zel-readme");
    const std::string script = home + "/session.sh";
    std::ofstream(script) << "set -e\ncd " ZEL_SOURCE_DIR "\nunset ZEL_HANDSET\n"
                          << "trap 'zeltime halt >/dev/null 2>&1 || true' EXIT\nexport HOME="
                          << home << "\n"
                          << session;
    const std::string command = "bash " + script + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\n256\n"), std::string::npos) << out;
    EXPECT_NE(out.find("2030-01-01T00:00:00"), std::string::npos) << out;
    EXPECT_NE(out.find("halted "), std::string::npos) << out;
    zel::test::remove_tree(home);
}

} // namespace
