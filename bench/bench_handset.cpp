#include "bench_handset.h"

#include "attach.h"
#include "emu/boot/handset_boot.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zel::bench {

std::string make_temp_dir() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/zel-bench.XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
}

booted_board::booted_board(board_options options, bool whole) : dir_(make_temp_dir()) {
    if (dir_.empty()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    options.dir = dir_;
    boot_request request;
    request.board = options;
    request.bin_dir = ZEL_BIN_DIR;
    request.board_only = !whole;
    if (!handset_boot(request, error_))
        return;
    if (!handset_running(dir_, &pid_) || pid_ <= 0) {
        error_ = "the board came up but does not run";
        pid_ = 0;
    }
}

booted_board::~booted_board() {
    if (dir_.empty())
        return;
    std::string ignored;
    handset_halt(dir_, ignored);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

namespace {

// Booted once for the whole run (a boot costs milliseconds, and Google
// Benchmark calls each function several times) and halted at exit; the
// library keeps its mapping of the halted segment, which nothing reads.
struct live_handset {
    booted_board board{board_options{}};
    bool attached = board.up() && host_reattach(board.dir().c_str());
};

const live_handset& live() {
    static const std::unique_ptr<live_handset> handset = std::make_unique<live_handset>();
    return *handset;
}

} // namespace

bool attach_live_handset(benchmark::State& state) {
    if (!live().attached)
        state.SkipWithError(("no live handset: " + live().board.error()).c_str());
    return live().attached;
}

const std::string& live_handset_dir() {
    return live().board.dir();
}

} // namespace zel::bench
