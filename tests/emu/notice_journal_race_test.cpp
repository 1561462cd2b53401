// The notice journal with senders and a reader at once, in one process (the
// one place where ThreadSanitizer can watch both sides): the reader gets
// only whole entries, in order, however the ring is rewritten under it.
#include "attach.h"
#include "emu/plumbing/handset_segment.h"
#include "emu/view/notice_journal_view.h"
#include "platform/core.h"
#include "support/handset_fixture.h"
#include "tod/tod.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kSenders = 2;
constexpr uint32_t kPerSender = 20000; // the ring goes round many times

// A bases record whose words can be checked against each other.
time_notice_bases_record record_for(uint32_t n) {
    return {TIME_NOTICE_BASES, n, n * 3u, ~n};
}

bool whole(const zel::notice_entry& e) {
    return e.size == 16 && e.words[0] == TIME_NOTICE_BASES && e.words[2] == e.words[1] * 3u &&
           e.words[3] == ~e.words[1];
}

TEST(NoticeJournal, AReaderBesideSendersSeesOnlyWholeEntriesInOrder) {
    // A private record: no handset, so nothing reaches a running one.
    const std::string dir = zel::test::temp_dir("zel-journal");
    zel::host_reattach(dir.c_str());
    const auto& journal = *reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal);
    const uint64_t start = journal.next.load();

    std::atomic<uint32_t> running{kSenders};
    std::vector<std::thread> senders;
    for (uint32_t s = 0; s < kSenders; ++s)
        senders.emplace_back([s, &running] {
            for (uint32_t i = 0; i < kPerSender; ++i) {
                const auto r = record_for(s * kPerSender + i);
                core_kernel_io_control(IOCTL_TIME_NOTICE, &r, sizeof r, nullptr, 0, nullptr);
            }
            running.fetch_sub(1);
        });

    uint64_t reads = 0, entries = 0, torn = 0, out_of_order = 0;
    do {
        const zel::journal_view v = zel::journal_read(journal, start);
        ++reads;
        for (size_t i = 0; i < v.entries.size(); ++i) {
            ++entries;
            torn += whole(v.entries[i]) ? 0 : 1;
            out_of_order += i && v.entries[i].index <= v.entries[i - 1].index ? 1 : 0;
        }
    } while (running.load() != 0);
    for (std::thread& t : senders)
        t.join();

    EXPECT_EQ(torn, 0u) << "of " << entries << " entries in " << reads << " reads";
    EXPECT_EQ(out_of_order, 0u);
    const zel::journal_view last = zel::journal_read(journal, start);
    EXPECT_EQ(last.next - start, uint64_t{kSenders} * kPerSender);
    EXPECT_EQ(last.entries.size(), zel::kJournalSlots) << "a still ring holds its whole length";
    for (const zel::notice_entry& e : last.entries)
        EXPECT_TRUE(whole(e)) << "entry " << e.index;

    zel::host_reattach("/nonexistent-handset");
    zel::test::remove_tree(dir);
}

} // namespace
