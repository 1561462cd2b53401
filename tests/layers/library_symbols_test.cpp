// The library calls the platform and nothing else. What its objects leave
// undefined is either a call of platform/*.h (with the inline bodies that
// the chosen binding supplies for them) or the C and C++ runtime's, never a
// symbol of the binding's insides, the emulated kernel or the plumbing; and
// libzel_time.so needs the platform's libraries and the runtime, no SQLite.
// The other way round, the emulator calls nothing of the library it hosts.
#include "support/command_lines.h"
#include "support/header_code.h"
#include "zel_time.h"

#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zel::test::command_lines;
using zel::test::header_code;
using zel::test::matches_of;

// The words of a header's code: every name it declares, and some it only
// mentions, which is harmless here (a symbol of the library's must still be
// one of them to pass as a platform call).
std::set<std::string> declared_words(const fs::path& header) {
    return matches_of(header_code(header), std::regex(R"(([A-Za-z_][A-Za-z0-9_]*))"));
}

std::set<std::string> platform_words() {
    std::set<std::string> words;
    std::vector<fs::path> headers = {ZEL_PLATFORM_CORE_INLINE, ZEL_PLATFORM_VEK_INLINE};
    for (const fs::directory_entry& e : fs::directory_iterator(ZEL_SOURCE_DIR "/platform"))
        if (e.path().extension() == ".h")
            headers.push_back(e.path());
    for (const fs::path& h : headers) {
        EXPECT_TRUE(fs::exists(h)) << h;
        words.merge(declared_words(h));
    }
    return words;
}

std::string library_objects() {
    std::string list;
    std::ifstream in(ZEL_LIBRARY_OBJECTS);
    for (std::string line; std::getline(in, line);)
        list += " '" + line + "'";
    return list;
}

struct object_symbols {
    std::set<std::string> defined, undefined;
};

std::string demangled(const std::string& symbol) {
    int status = 0;
    char* name = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    const std::string readable = status == 0 && name ? name : symbol;
    std::free(name);
    return readable;
}

// nm -P: "name type value size" a line ("file.o:" heads each object's).
object_symbols symbols_of(const std::string& objects) {
    object_symbols s;
    for (const std::string& line : command_lines("nm -P" + objects)) {
        std::istringstream in(line);
        std::string name, type;
        if (!(in >> name >> type) || name.back() == ':')
            continue;
        (type == "U" ? s.undefined : s.defined).insert(name);
    }
    return s;
}

// Every symbol the project's other shared libraries and modules define.
std::set<std::string> project_symbols() {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(ZEL_LIB_DIR)) {
        const std::string file = e.path().filename();
        if (!e.is_regular_file() || file.rfind("libzel_time.so", 0) == 0 ||
            (file.find(".so") == std::string::npos && e.path().extension() != ".dll"))
            continue;
        for (const std::string& line :
             command_lines("nm -D -P --defined-only '" + e.path().string() + "'"))
            names.insert(line.substr(0, line.find(' ')));
    }
    return names;
}

TEST(Layers, TheLibraryCallsOnlyThePlatformAndTheRuntime) {
    const std::string objects = library_objects();
    ASSERT_FALSE(objects.empty()) << "no object list in " ZEL_LIBRARY_OBJECTS;
    const object_symbols library = symbols_of(objects);
    ASSERT_FALSE(library.defined.empty());
    const std::set<std::string> platform = platform_words();
    const std::set<std::string> project = project_symbols();
    ASSERT_FALSE(project.empty());
    size_t platform_calls = 0;
    for (const std::string& name : library.undefined) {
        if (library.defined.count(name))
            continue;
        if (platform.count(name)) {
            ++platform_calls;
            continue;
        }
        EXPECT_FALSE(project.count(name) || name.rfind("_ZN3zel", 0) == 0)
            << "the library's objects use " << demangled(name)
            << ", which is neither a call of platform/*.h nor the runtime's";
    }
    EXPECT_GT(platform_calls, 10u);
}

TEST(Layers, TheLibraryNeedsThePlatformsLibrariesAndNoSqlite) {
    std::set<std::string> needed;
    for (const std::string& line : command_lines("readelf -d " ZEL_LIB_DIR "/libzel_time.so")) {
        const size_t open = line.find("(NEEDED)");
        if (open != std::string::npos)
            needed.insert(line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1));
    }
    const std::string major = "." + std::to_string(ZEL_TIME_VERSION_MAJOR);
    EXPECT_TRUE(needed.count("libzel_core.so" + major)) << "does not link the core library";
    EXPECT_TRUE(needed.count("libzel_vek.so" + major)) << "does not link the executive layer";
    for (const std::string& lib : needed) {
        EXPECT_EQ(lib.find("sqlite"), std::string::npos) << "libzel_time.so needs " << lib;
        if (lib.rfind("libzel_", 0) == 0) {
            EXPECT_TRUE(lib == "libzel_core.so" + major || lib == "libzel_vek.so" + major)
                << "libzel_time.so needs " << lib << ", which is not the platform's";
        }
    }
}

// The names of the library's own calls, as libzel_time.so exports them.
std::set<std::string> library_calls() {
    std::set<std::string> names;
    for (const std::string& line :
         command_lines("nm -D -P --defined-only " ZEL_LIB_DIR "/libzel_time.so"))
        names.insert(line.substr(0, line.find(' ')));
    return names;
}

TEST(Layers, TheEmulatorCallsNothingOfTheLibraryItHosts) {
    const std::set<std::string> calls = library_calls();
    ASSERT_GT(calls.size(), 20u);
    std::ifstream in(ZEL_EMULATOR_FILES);
    size_t files = 0;
    for (std::string file; std::getline(in, file);) {
        ++files;
        // Shared objects and programs by their dynamic symbols, archives by
        // their members'.
        const bool archive = file.size() > 2 && file.compare(file.size() - 2, 2, ".a") == 0;
        for (const std::string& line : command_lines(std::string("nm -P --undefined-only ") +
                                                     (archive ? "" : "-D ") + "'" + file + "'")) {
            const std::string name = line.substr(0, line.find(' '));
            EXPECT_FALSE(calls.count(name)) << file << " calls the library's " << name;
        }
    }
    EXPECT_GT(files, 5u) << "no list of the emulator's files in " ZEL_EMULATOR_FILES;
}

} // namespace
