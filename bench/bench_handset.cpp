#include "bench_handset.h"

#include "attach.h"
#include "handset_control.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zel::bench {

namespace {

std::string make_temp_dir() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/zel-bench.XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
}

} // namespace

booted_board::booted_board(board_options options) : dir_(make_temp_dir()) {
    if (dir_.empty()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    options.dir = dir_;
    boot_request request;
    request.board = options;
    request.bin_dir = ZEL_BIN_DIR;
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

bool attach_live_handset(benchmark::State& state) {
    // Booted once for the whole run (a boot costs milliseconds, and Google
    // Benchmark calls each function several times) and halted at exit; the
    // library keeps its mapping of the halted segment, which nothing reads.
    struct live {
        booted_board board{board_options{}};
        bool attached = board.up() && host_reattach(board.dir().c_str());
    };
    static const std::unique_ptr<live> handset = std::make_unique<live>();
    if (!handset->attached)
        state.SkipWithError(("no live handset: " + handset->board.error()).c_str());
    return handset->attached;
}

} // namespace zel::bench
