// Applying a parsed .reg file's ops to a hive in one transaction.
#include "reg_file.h"

#include <cstdint>

namespace zel {

namespace {

uint32_t absent_is_done(uint32_t code) {
    return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
}

// The ops in order. The values under a [key] line go to the key that the
// line made, found once, not once a value.
struct applier {
    hive& h;
    const reg_file& file;
    size_t made = SIZE_MAX; // the index of the key last made
    reg_key_id made_id = 0;

    uint32_t key_id(const reg_op& op, reg_key_id& id) {
        if (op.key != made) {
            if (uint32_t code = h.create_key(file.key_of(op), &made_id))
                return code;
            made = op.key;
        }
        id = made_id;
        return ERROR_SUCCESS;
    }

    uint32_t one(const reg_op& op) {
        reg_key_id id = 0;
        switch (op.what) {
        case reg_op::kind::create_key:
            made = SIZE_MAX;
            return key_id(op, id);
        case reg_op::kind::remove_key:
            made = SIZE_MAX;
            return absent_is_done(h.remove_key(file.key_of(op)));
        case reg_op::kind::set_value:
            if (uint32_t code = key_id(op, id))
                return code;
            return h.set(id, op.name, op.value);
        case reg_op::kind::remove_value:
            if (uint32_t code = key_id(op, id))
                return code;
            return absent_is_done(h.remove_value(id, op.name));
        }
        return ERROR_INVALID_PARAMETER;
    }
};

} // namespace

uint32_t reg_apply(hive& h, const reg_file& file, std::string& error) {
    const reg_op* failing = nullptr;
    applier a{h, file};
    const uint32_t code = h.transaction([&]() -> uint32_t {
        for (const reg_op& op : file.ops) {
            if (uint32_t c = a.one(op)) {
                failing = &op;
                return c;
            }
        }
        return ERROR_SUCCESS;
    });
    if (code != ERROR_SUCCESS)
        error = (failing ? "line " + std::to_string(failing->line) + ": " : "") + h.error();
    return code;
}

} // namespace zel
