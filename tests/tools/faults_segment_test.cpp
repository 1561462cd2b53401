// A handset's shared memory that is not what a handset makes: cut short,
// of another layout, or not a handset's at all. A process that attaches
// refuses it with a reason (and a line in the handset's log) rather than
// dying of SIGBUS or answering from it.
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_segment.h"
#include "support/cli_handset.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

struct corruption {
    const char* reading;
    std::function<void(int fd, zel::handset_segment& seg)> make;
    const char* refused; // part of the reason given
};

class SegmentFaults : public zel::test::cli_handset {
  protected:
    // Opens the handset's segment by the name its directory keeps.
    int open_segment() {
        std::ifstream name_file(zel::handset_path(dir, zel::kShmNameFile));
        std::string name;
        std::getline(name_file, name);
        return shm_open(name.c_str(), O_RDWR, 0);
    }
    std::string log() {
        std::ifstream in(zel::handset_path(dir, zel::kLogFile));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SegmentFaults, ACorruptedSegmentIsRefusedWithAReasonAndALogLine) {
    const corruption cases[] = {
        // By its last page, which the running board does not touch: what
        // it touches, cut off, kills it (and every process attached).
        {"cut short by a page",
         [](int fd, zel::handset_segment&) {
             ASSERT_EQ(ftruncate(fd, sizeof(zel::handset_segment) - 4096), 0);
         },
         "bytes, not the"},
        {"another mark than a handset's",
         [](int, zel::handset_segment& seg) { seg.header.magic = 0x12345678; }, "not a handset's"},
        {"another layout version",
         [](int, zel::handset_segment& seg) { seg.header.version = zel::kSegmentVersion + 1; },
         "layout version"},
        {"a size in its header that is not its own",
         [](int, zel::handset_segment& seg) { seg.header.segment_size = 4096; }, "layout"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.reading);
        boot();
        const int fd = open_segment();
        ASSERT_GE(fd, 0);
        void* p =
            mmap(nullptr, sizeof(zel::handset_segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(p, MAP_FAILED);
        c.make(fd, *static_cast<zel::handset_segment*>(p));
        munmap(p, sizeof(zel::handset_segment));
        close(fd);

        const auto r = run_zeltime(dir, {"get", "--ms"});
        EXPECT_EQ(r.status, 1) << "exited by signal, or answered: " << r.out << r.err;
        EXPECT_NE(r.err.find("could not attach to it"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.refused), std::string::npos) << r.err;
        EXPECT_NE(log().find("did not attach: "), std::string::npos) << log();
        TearDown();
        dir.clear();
    }
}

} // namespace
