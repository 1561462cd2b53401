/*
 * Gives a fuzz target one scratch directory, made on first use, attaches the library to it, and
 * aborts on a failed check.
 */
#include "fuzz_support.h"

#include "attach.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zel::fuzz {

namespace {

std::string make_scratch() {
    // mkdtemp rewrites the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string templ = std::filesystem::temp_directory_path().string() + "/zel-fuzz.XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return templ;
}

void remove_scratch() {
    // With an error code, a file system failure does not throw out of the exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_dir(), ignored);
}

} // namespace

// Never destroyed: the removal at exit still needs the name.
const std::string& scratch_dir() {
    static const std::string* dir = [] {
        auto* d = new std::string(make_scratch());
        std::atexit(remove_scratch);
        return d;
    }();
    return *dir;
}

void attach_to_scratch() {
    host_reattach(scratch_dir().c_str());
}

void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
    std::abort();
}

} // namespace zel::fuzz
