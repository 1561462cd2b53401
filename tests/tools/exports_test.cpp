// libzel_time.so exports its public calls and nothing else, under a
// soname that carries the project's major version.
#include "support/command_lines.h"
#include "zel_time.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using zel::test::command_lines;

std::set<std::string> exported_names() {
    std::set<std::string> names;
    for (const std::string& line : command_lines("nm -D --defined-only " ZEL_LIB_DIR "/libzel_time.so"))
        names.insert(line.substr(line.rfind(' ') + 1));
    return names;
}

TEST(Exports, ExactlyThePublicCalls) {
    const std::set<std::string> calls = {
        "timetick_get", "timetick_get_safe", "timetick_get_ms", "timetick_get_elapsed",
        "time_get", "time_get_ms", "time_get_secs", "time_get_uptime_ms",
        "time_tod_set_apps_bases", "time_jul_from_secs", "time_jul_to_secs",
    };
    const std::set<std::string> driver = {
        "TMS_Init", "TMS_Deinit", "TMS_Open", "TMS_Close", "TMS_Read",
        "TMS_Write", "TMS_Seek", "TMS_IOControl", "TMS_PowerUp", "TMS_PowerDown",
    };
    const std::set<std::string> got = exported_names();
    for (const std::string& name : got)
        EXPECT_TRUE(calls.count(name) || driver.count(name)) << "exports " << name;
    for (const std::set<std::string>* names : {&calls, &driver})
        for (const std::string& name : *names)
            EXPECT_TRUE(got.count(name)) << "does not export " << name;
}

TEST(Exports, TheSonameCarriesTheMajorVersion) {
    std::string soname;
    for (const std::string& line : command_lines("objdump -p " ZEL_LIB_DIR "/libzel_time.so"))
        if (line.find("SONAME") != std::string::npos)
            soname = line.substr(line.find_last_of(' ') + 1);
    EXPECT_EQ(soname, "libzel_time.so." + std::to_string(ZEL_TIME_VERSION_MAJOR));
}

} // namespace
