// The notice journal as `zeltime notices` reads it, on any bytes: the
// journal lies in memory that every process of the handset can write, so
// its counters and slots may hold anything. Reading stays within the ring
// and gives only whole entries in index order; decoding any entry gives one
// line of text and one JSON object.
#include "fuzz_support.h"
#include "notice_journal_read.h"

#include <memory>
#include <string>

namespace {

void check_decoded(const zel::notice_entry& e) {
    const std::string text = zel::notice_text(e);
    FUZZ_CHECK(text.rfind("#" + std::to_string(e.index) + " ", 0) == 0, text);
    FUZZ_CHECK(text.find('\n') == std::string::npos, "a notice line holds a newline: " + text);
    const std::string json = zel::notice_json(e);
    FUZZ_CHECK(json.front() == '{' && json.back() == '}', json);
    FUZZ_CHECK(json.find('\n') == std::string::npos, "a JSON notice holds a newline: " + json);
    int depth = 0;
    for (char c : json)
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    FUZZ_CHECK(depth == 0, "unbalanced JSON: " + json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::fuzz::input in{data, size};

    // One entry of any bytes, straight to the decoder.
    zel::notice_entry entry{};
    in.take(&entry, sizeof entry);
    check_decoded(entry);
    zel::stamp_date_text(uint64_t{entry.words[3]} << 32 | entry.words[2]);

    // A whole journal of those bytes: counters, then slots picked by the input.
    auto journal = std::make_unique<zel::notice_journal>();
    journal->next.store(in.u64());
    journal->refused.store(in.u64());
    const uint64_t from = in.u64();
    while (in.size >= 2 + 8) {
        uint16_t slot_index = 0;
        in.take(&slot_index, sizeof slot_index);
        zel::notice_slot& slot = journal->slots[slot_index % zel::kJournalSlots];
        slot.seq.store(in.u64());
        for (auto& word : slot.words)
            word.store(in.u64());
    }
    const zel::journal_view view = zel::journal_read(*journal, from);
    FUZZ_CHECK(view.entries.size() <= zel::kJournalSlots, "more entries than the ring holds");
    uint64_t last = 0;
    for (size_t i = 0; i < view.entries.size(); ++i) {
        FUZZ_CHECK(i == 0 || view.entries[i].index > last, "entries out of order");
        last = view.entries[i].index;
        check_decoded(view.entries[i]);
    }
    return 0;
}
