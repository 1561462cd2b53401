// A C header's code: its text without comments and preprocessor lines, for
// the tests that read the names a header declares.
#ifndef ZEL_TESTS_SUPPORT_HEADER_CODE_H
#define ZEL_TESTS_SUPPORT_HEADER_CODE_H

#include <regex>
#include <set>
#include <string>

namespace zel::test {

// Empty when the file cannot be read.
std::string header_code(const std::string& path);

// Group 1 of every match of `pattern` in `text`.
std::set<std::string> matches_of(const std::string& text, const std::regex& pattern);

} // namespace zel::test

#endif
