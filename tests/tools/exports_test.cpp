// libzel_time.so exports its public calls and nothing else, under a
// soname that carries the project's major version.
#include "support/command_lines.h"
#include "support/header_code.h"
#include "zel_time.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace {

using zel::test::command_lines;
using zel::test::header_code;
using zel::test::matches_of;

// The names of the version script's global section.
std::set<std::string> version_script_names() {
    const std::string text = header_code(ZEL_SOURCE_DIR "/zel_time.map");
    const size_t global = text.find("global:"), local = text.find("local:");
    if (global == std::string::npos || local == std::string::npos || local < global)
        return {};
    return matches_of(text.substr(global + 7, local - global - 7),
                      std::regex(R"(([A-Za-z_][A-Za-z0-9_]*)\s*;)"));
}

// The calls the public headers declare for export (ZEL_API).
std::set<std::string> declared_names() {
    const std::regex declared(R"(ZEL_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::set<std::string> names;
    for (const char* header : {"/include/zel_time.h", "/include/zel_time_driver.h"})
        names.merge(matches_of(header_code(ZEL_SOURCE_DIR + std::string(header)), declared));
    return names;
}

std::set<std::string> exported_names() {
    std::set<std::string> names;
    for (const std::string& line :
         command_lines("nm -D --defined-only " ZEL_LIB_DIR "/libzel_time.so"))
        names.insert(line.substr(line.rfind(' ') + 1));
    return names;
}

// The library exports what its version script names, which is what its
// public headers declare: the twelve calls and the ten entry points.
TEST(Exports, ExactlyWhatTheVersionScriptAndTheHeadersName) {
    const std::set<std::string> script = version_script_names();
    EXPECT_EQ(script.size(), 22u);
    EXPECT_EQ(declared_names(), script);
    EXPECT_EQ(exported_names(), script);
}

TEST(Exports, TheSonameCarriesTheMajorVersion) {
    std::string soname;
    for (const std::string& line : command_lines("objdump -p " ZEL_LIB_DIR "/libzel_time.so"))
        if (line.find("SONAME") != std::string::npos)
            soname = line.substr(line.find_last_of(' ') + 1);
    EXPECT_EQ(soname, "libzel_time.so." + std::to_string(ZEL_TIME_VERSION_MAJOR));
}

} // namespace
