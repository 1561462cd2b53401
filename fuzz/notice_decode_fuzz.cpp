// The notice journal as `zeltime notices` reads it, on any bytes: the
// journal lies in memory that every process of the handset can write, so
// its counters and slots may hold anything. Reading stays within the ring
// and gives only whole entries in index order; decoding any entry gives one
// record, which prints as one line of text and one line of JSON that reads
// back as the same record.
#include "emu/view/notice_journal_view.h"
#include "fuzz_support.h"
#include "tools/zeltime/notice_record.h"

#include <memory>
#include <string>

namespace {

void check_decoded(const zel::notice_entry& e) {
    const zeltime::record r = zeltime::notice_record(e);
    const std::string text = zeltime::record_line_text(r);
    FUZZ_CHECK(text.rfind("index: " + std::to_string(e.index) + ", ", 0) == 0, text);
    FUZZ_CHECK(text.find('\n') == std::string::npos, "a notice line holds a newline: " + text);
    const std::string json = zeltime::json_text(r);
    FUZZ_CHECK(json.find('\n') == std::string::npos, "a JSON notice holds a newline: " + json);
    const zeltime::record back = zeltime::record::parse(json, nullptr, false);
    FUZZ_CHECK(back == r, "the JSON does not read back as its record: " + json);
    FUZZ_CHECK(back["kind"].is_string(), "a notice without its kind: " + json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::fuzz::input in{data, size};

    // One entry of any bytes, straight to the decoder.
    zel::notice_entry entry{};
    in.take(&entry, sizeof entry);
    check_decoded(entry);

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
