// The rooms of the emulated handset and the tools above them, as their
// includes show them: every include of a project header across folders is
// written from the project's root, and no room includes one above it
// (emu/README.md gives the order and what each room holds).
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ZEL_SOURCE_DIR;

// Each folder's place: a folder includes only folders of its rank or
// below. kernel and registry are one layer, the emulated kernel; the peers
// are modules over the plumbing alone.
const std::map<std::string, int> kRank = {
    {"emu/plumbing", 0}, {"emu/kernel", 1},     {"emu/registry", 1}, {"emu/peers", 1},
    {"emu/regfile", 2},  {"emu/process", 3},    {"emu/clock", 4},    {"emu/view", 5},
    {"emu/modem", 6},    {"emu/devmgr", 7},     {"emu/board", 8},    {"emu/boot", 9},
    {"tools/drive", 10}, {"tools/zeltime", 11},
};

// The public headers, which the project includes by name as its users do.
bool is_public_header(const std::string& name) {
    return fs::exists(kRoot / "include" / name) || name == "zel_time_version.h";
}

struct include_line {
    std::string file; // from the root
    std::string target;
};

std::vector<include_line> includes_of(const std::string& folder) {
    static const std::regex quoted(R"(^\s*#\s*include\s+"([^"]+)\")");
    std::vector<include_line> found;
    for (const auto& entry : fs::directory_iterator(kRoot / folder)) {
        const std::string ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, quoted))
                found.push_back({folder + "/" + entry.path().filename().string(), m[1]});
    }
    return found;
}

std::string folder_of(const std::string& path) {
    return fs::path(path).parent_path().string();
}

TEST(Rooms, EveryFolderOfEmuAndToolsHasAPlace) {
    for (const char* top : {"emu", "tools"})
        for (const auto& entry : fs::directory_iterator(kRoot / top)) {
            const std::string name = fs::relative(entry.path(), kRoot).string();
            if (entry.is_directory()) {
                if (fs::is_empty(entry.path()))
                    continue; // left by a move in a working tree; git keeps none
                EXPECT_TRUE(kRank.count(name)) << name << " is a folder with no place in the order";
                continue;
            }
            const std::string ext = entry.path().extension();
            EXPECT_TRUE(ext != ".cpp" && ext != ".h")
                << name << " lies at the top of " << top << ", in no room";
        }
}

TEST(Rooms, IncludesAcrossFoldersAreWrittenFromTheRoot) {
    for (const auto& [folder, rank] : kRank)
        for (const include_line& i : includes_of(folder)) {
            if (is_public_header(i.target))
                continue;
            if (i.target.find('/') == std::string::npos) {
                EXPECT_TRUE(fs::exists(kRoot / folder / i.target))
                    << i.file << " includes \"" << i.target
                    << "\", which is not beside it: write its path from the root";
                continue;
            }
            EXPECT_TRUE(fs::exists(kRoot / i.target))
                << i.file << " includes \"" << i.target << "\", which is no path from the root";
            EXPECT_NE(folder_of(i.target), folder)
                << i.file << " includes \"" << i.target << "\" of its own folder by its long name";
        }
}

TEST(Rooms, NoRoomIncludesOneAboveIt) {
    for (const auto& [folder, rank] : kRank)
        for (const include_line& i : includes_of(folder)) {
            const auto target = kRank.find(folder_of(i.target));
            if (target == kRank.end())
                continue; // a library subsystem, the platform's interfaces, a public header
            EXPECT_LE(target->second, rank)
                << i.file << " includes \"" << i.target << "\", of a room above its own";
        }
}

// Each room's main header, whose opening comment maps the room's files.
const std::map<std::string, std::string> kMainHeader = {
    {"emu/plumbing", "plumbing.h"},       {"emu/registry", "registry_hive.h"},
    {"emu/kernel", "kernel_context.h"},   {"emu/regfile", "reg_file.h"},
    {"emu/process", "handset_members.h"}, {"emu/clock", "sleep_clock_device.h"},
    {"emu/view", "handset_status.h"},     {"emu/modem", "modem.h"},
    {"emu/devmgr", "device_manager.h"},   {"emu/board", "board.h"},
    {"emu/boot", "handset_boot.h"},       {"emu/peers", "peer.h"},
};

// The comment a header opens with, up to its include guard.
std::string opening_comment(const fs::path& header) {
    std::ifstream in(header);
    std::string text, line;
    while (std::getline(in, line) && line.rfind("#ifndef", 0) != 0)
        text += line + "\n";
    return text;
}

TEST(Rooms, EachRoomsMainHeaderMapsEveryFileOfIt) {
    for (const auto& [room, header] : kMainHeader) {
        ASSERT_TRUE(fs::exists(kRoot / room / header)) << room << " has no main header " << header;
        const std::string map = opening_comment(kRoot / room / header);
        for (const auto& entry : fs::directory_iterator(kRoot / room)) {
            const std::string ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string stem = entry.path().stem();
            const std::regex named("(^|[^A-Za-z0-9_])" + stem + "([^A-Za-z0-9_]|$)");
            EXPECT_TRUE(std::regex_search(map, named))
                << room << "/" << header << " opens with no line for " << stem;
        }
    }
}

} // namespace
