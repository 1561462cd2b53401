// Reading a .reg file and applying its ops to a hive in one transaction.
#include "reg_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zel {

bool reg_read_file(const std::string& path, reg_file& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    reg_error e;
    if (reg_parse(text.str(), out, e))
        return true;
    error = path + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
}

namespace {

uint32_t apply_one(hive& h, const reg_op& op) {
    switch (op.what) {
    case reg_op::kind::create_key:
        return h.create_key(op.key);
    case reg_op::kind::set_value:
        return h.set(op.key, op.name, op.value);
    case reg_op::kind::remove_key: {
        const uint32_t code = h.remove_key(op.key);
        return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
    }
    case reg_op::kind::remove_value: {
        const uint32_t code = h.remove_value(op.key, op.name);
        return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
    }
    }
    return ERROR_INVALID_PARAMETER;
}

} // namespace

uint32_t reg_apply(hive& h, const reg_file& file, std::string& error) {
    const reg_op* failing = nullptr;
    const uint32_t code = h.transaction([&]() -> uint32_t {
        for (const reg_op& op : file.ops) {
            if (uint32_t c = apply_one(h, op)) {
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
