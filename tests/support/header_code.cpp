/*
 * Strips a header down to its declarations with two regex passes, and collects names from the
 * result.
 */
#include "header_code.h"

#include <fstream>
#include <sstream>

namespace zel::test {

std::string header_code(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Comments go first, since one that starts on a directive's line may run on over the next
    // lines.
    const std::string text =
        std::regex_replace(s.str(), std::regex(R"(/\*[\s\S]*?\*/|//[^\n]*)"), " ");
    // The inner group takes in lines continued by a backslash, so a whole multi-line macro goes.
    return std::regex_replace(text, std::regex(R"((^|\n)[ \t]*#([^\n]*\\\n)*[^\n]*)"), "\n");
}

std::set<std::string> matches_of(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

} // namespace zel::test
