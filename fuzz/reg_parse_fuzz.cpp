// The .reg parser on any bytes: a file is refused whole with a line inside
// it, or every op it gives writes back (key path, value name, value) in a
// form that parses to the same op again.
#include "emu/regfile/reg_file.h"
#include "fuzz_support.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

using zel::reg_op;

// The last op of `text`, with its key.
std::pair<reg_op, zel::reg_path> reparse_one(const std::string& text) {
    zel::reg_file f;
    zel::reg_error e;
    FUZZ_CHECK(zel::reg_parse(text, f, e),
               "written back as \"" + text + "\" it is refused: " + e.message);
    FUZZ_CHECK(!f.ops.empty(), "written back as \"" + text + "\" it gives no op");
    return {f.ops.back(), f.key_of(f.ops.back())};
}

void check_written_back(const reg_op& op, const zel::reg_path& key) {
    const std::string header = "[" + key.text() + "]";
    switch (op.what) {
    case reg_op::kind::create_key:
    case reg_op::kind::remove_key: {
        const bool removes = op.what == reg_op::kind::remove_key;
        const auto [again, again_key] = reparse_one(removes ? "[-" + key.text() + "]" : header);
        FUZZ_CHECK(again.what == op.what, header);
        FUZZ_CHECK(again_key.root == key.root && again_key.names == key.names,
                   header + " reads back as another key");
        break;
    }
    case reg_op::kind::set_value: {
        const std::string line = zel::reg_name_text(op.name) + "=" + zel::reg_value_text(op.value);
        const reg_op again = reparse_one(header + "\n" + line).first;
        FUZZ_CHECK(again.what == reg_op::kind::set_value && again.name == op.name, line);
        FUZZ_CHECK(again.value == op.value, line + " reads back as other bytes");
        break;
    }
    case reg_op::kind::remove_value: {
        const reg_op again = reparse_one(header + "\n" + zel::reg_name_text(op.name) + "=-").first;
        FUZZ_CHECK(again.what == reg_op::kind::remove_value && again.name == op.name,
                   "a removed value reads back as another");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zel::reg_file file;
    zel::reg_error error;
    if (!zel::reg_parse(text, file, error)) {
        // Lines end at LF, CR or both; in UTF-16 text each end unit has one
        // of these bytes too, so this counts at least every line.
        const long lines = std::count(text.begin(), text.end(), '\n') +
                           std::count(text.begin(), text.end(), '\r') + 1;
        FUZZ_CHECK(file.ops.empty(), "a refused file gave ops");
        FUZZ_CHECK(!error.message.empty(), "a refusal without a reason");
        FUZZ_CHECK(error.line >= 1 && error.line <= lines, "the error's line is not in the file");
        return 0;
    }
    for (const reg_op& op : file.ops)
        check_written_back(op, file.key_of(op));
    return 0;
}
