// Each source is compiled into one target: a part that several programs
// need is a library they link, never a list of its files repeated in each.
// The build's compile database holds, for every compilation, the source
// and the command, whose object ("-o") lies in the directory of the target
// it is for.
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

// The object a compile command makes: the word after "-o".
std::string object_of(const std::string& command) {
    const size_t at = command.find(" -o ");
    if (at == std::string::npos)
        return command;
    const size_t begin = at + 4;
    return command.substr(begin, command.find(' ', begin) - begin);
}

// <target> of an object's path ".../CMakeFiles/<target>.dir/...".
std::string target_of(const std::string& object) {
    const std::string marker = "CMakeFiles/";
    const size_t at = object.rfind(marker);
    if (at == std::string::npos)
        return object;
    const size_t begin = at + marker.size();
    const size_t end = object.find(".dir/", begin);
    return object.substr(begin, end == std::string::npos ? end : end - begin);
}

TEST(Layers, EachSourceIsCompiledIntoOneTarget) {
    std::ifstream in(ZEL_BUILD_DIR "/compile_commands.json");
    ASSERT_TRUE(in) << "no compile database in " ZEL_BUILD_DIR;
    const nlohmann::json commands = nlohmann::json::parse(in);
    std::map<std::string, std::set<std::string>> targets; // source -> targets
    for (const nlohmann::json& c : commands)
        targets[c.at("file").get<std::string>()].insert(target_of(object_of(c.at("command"))));
    ASSERT_FALSE(targets.empty());
    for (const auto& [source, in_targets] : targets) {
        std::string names;
        for (const std::string& t : in_targets)
            names += " " + t;
        EXPECT_EQ(in_targets.size(), 1u) << source << " is compiled into" << names;
    }
}

} // namespace
