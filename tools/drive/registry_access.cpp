/*
 * Carries out registry commands straight on the hive and turns its error codes into worded
 * failures. Each operation checks its key, name or input file first and opens the hive only then,
 * so a malformed argument is reported as such even where no hive exists. The hive object lives for
 * that one call and is released on return or failure. Values go in through the builders, which
 * encode them as registry bytes, and come out through reg_plain_of, which decodes only what is
 * well formed.
 */
#include "registry_access.h"

#include "emu/plumbing/printable_text.h"
#include "emu/regfile/reg_file.h"
#include "emu/registry/registry_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace zel::drive {

namespace {

std::unique_ptr<zel::hive> open_hive(const zel::dir_handle& dir) {
    uint32_t code = 0;
    std::string error;
    std::unique_ptr<zel::hive> h = zel::hive::open(dir, code, error);
    // Only a hive that is not there gets the hint about the first boot; other refusals keep the
    // hive's own words.
    if (!h && code == ERROR_FILE_NOT_FOUND)
        fail("no registry hive in " + dir.path() + " (the first boot makes it from etc/*.reg)",
             failure_kind::registry);
    if (!h)
        fail(error, failure_kind::registry);
    return h;
}

zel::reg_path key_arg(const std::string& text) {
    zel::reg_path path;
    std::string why;
    if (!zel::parse_reg_path(text, path, why))
        fail("key '" + zel::printable_key_text(text) + "': " + why, failure_kind::argument);
    return path;
}

void name_arg(const std::string& name) {
    std::string why;
    if (!zel::check_value_name(name, why))
        fail(why, failure_kind::argument);
}

// A failed call: absent keys and values by name, anything else as the hive says.
[[noreturn]] void hive_failed(zel::hive& h, uint32_t code, const zel::reg_path& key,
                              const std::string* name = nullptr) {
    // The same code stands for a missing key and a missing value. Looking the key up again tells
    // them apart: if it is found, the value is what is absent. Without a name the key is blamed.
    if (code == ERROR_FILE_NOT_FOUND && name) {
        zel::reg_key_id id = 0;
        if (h.find(key, id) == ERROR_SUCCESS)
            fail("no value '" + zel::printable_text(*name) + "' in " +
                     zel::printable_key_text(key.text()),
                 failure_kind::registry);
    }
    if (code == ERROR_FILE_NOT_FOUND)
        fail("no key " + zel::printable_key_text(key.text()), failure_kind::registry);
    fail(h.error(), failure_kind::registry);
}

// Lowest byte first: 78 56 34 12 gives 0x12345678. The caller must have checked that there are 4
// bytes. The top byte is widened to unsigned before its shift, since as an int a byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t dword_of(const zel::reg_value& v) {
    const auto& d = v.data;
    return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
}

// All of `text` to `file` ("-": standard output), created as any file the
// user writes (mode 0666 less the umask) or replaced.
// The text written to `file` ("-": standard output); a file that exists is
// replaced only when asked, and never one made meanwhile by another.
void write_whole(const std::string& file, const std::string& text, bool replace) {
    const bool to_stdout = file == "-";
    // O_EXCL makes the test for an existing file and its creation one step, so a file made by
    // another in between is refused too. EEXIST below thus belongs to the call without `replace`.
    const int fd =
        to_stdout ? STDOUT_FILENO
                  : ::open(file.c_str(),
                           O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
    const std::string shown = to_stdout ? "standard output" : zel::printable_text(file);
    if (fd < 0 && errno == EEXIST)
        fail(shown + " exists; it is replaced only when asked to (zeltime reg export --force)");
    if (fd < 0)
        fail("cannot write " + shown + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part: of 10 bytes it may accept 4, and the next turn starts at
        // byte 4. One interrupted by a signal before it wrote anything is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kept because close may change errno before the message is made.
            const int e = errno;
            if (!to_stdout)
                ::close(fd);
            fail("cannot write " + shown + ": " + std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    // Standard output stays open, as it belongs to the whole process.
    if (!to_stdout && ::close(fd) != 0)
        fail("cannot write " + shown + ": " + std::strerror(errno));
}

} // namespace

zel::reg_value reg_get(const zel::dir_handle& dir, const std::string& key_text,
                       const std::string& name) {
    const zel::reg_path key = key_arg(key_text);
    name_arg(name);
    auto h = open_hive(dir);
    zel::reg_key_id id = 0;
    zel::reg_value v;
    // The value is asked for only once the key is found; either failure ends in hive_failed, which
    // works out which of the two was missing.
    uint32_t code = h->find(key, id);
    if (code == ERROR_SUCCESS)
        code = h->get(id, name, v);
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key, &name);
    return v;
}

void reg_set(const zel::dir_handle& dir, const std::string& key_text, const std::string& name,
             const zel::reg_value& value) {
    const zel::reg_path key = key_arg(key_text);
    name_arg(name);
    auto h = open_hive(dir);
    // No name is passed on: a value that is absent is no error for a write.
    if (uint32_t code = h->set(key, name, value))
        hive_failed(*h, code, key);
}

uint32_t reg_kept_type(const zel::dir_handle& dir, const std::string& key_text,
                       const std::string& name) {
    const zel::reg_path key = key_arg(key_text);
    name_arg(name);
    auto h = open_hive(dir);
    zel::reg_key_id id = 0;
    zel::reg_value old;
    // A missing key counts like a missing value: either way there is no type to keep.
    if (h->find(key, id) != ERROR_SUCCESS || h->get(id, name, old) != ERROR_SUCCESS)
        fail("'" + zel::printable_text(name) +
                 "' is a new value: give its type, --dword, --sz, --expand-sz, --multi-sz or "
                 "--binary",
             failure_kind::argument);
    // Types the command line has no option for, REG_NONE for one, are refused, as the new data
    // could not be given in their form.
    if (old.type != REG_DWORD && old.type != REG_SZ && old.type != REG_BINARY &&
        old.type != REG_EXPAND_SZ && old.type != REG_MULTI_SZ)
        fail("'" + zel::printable_text(name) + "' is of type " + reg_type_name(old.type) +
                 ": give --dword, --sz, --expand-sz, --multi-sz or --binary to replace it",
             failure_kind::argument);
    return old.type;
}

void reg_remove(const zel::dir_handle& dir, const std::string& key_text, const std::string* name) {
    const zel::reg_path key = key_arg(key_text);
    if (name)
        name_arg(*name);
    auto h = open_hive(dir);
    // A null name selects the key itself, and hive_failed then words a missing one as a key, not a
    // value.
    const uint32_t code = name ? h->remove_value(key, *name) : h->remove_key(key);
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key, name);
}

zel::reg_listing reg_list(const zel::dir_handle& dir, const std::string& key_text) {
    const zel::reg_path key = key_arg(key_text);
    auto h = open_hive(dir);
    zel::reg_listing l;
    if (uint32_t code = h->list(key, l))
        hive_failed(*h, code, key);
    return l;
}

void reg_flush(const zel::dir_handle& dir, const std::string& key_text) {
    const zel::reg_path key = key_arg(key_text);
    auto h = open_hive(dir);
    zel::reg_key_id id = 0;
    uint32_t code = h->find(key, id);
    // The flush takes no key; the lookup only makes a mistyped path fail instead of seeming to
    // succeed.
    if (code == ERROR_SUCCESS)
        code = h->flush();
    if (code != ERROR_SUCCESS)
        hive_failed(*h, code, key);
}

void reg_import(const zel::dir_handle& dir, const std::string& file) {
    zel::reg_file parsed;
    std::string error;
    // Parsed in full before the hive is opened, so a file with a syntax error never gets as far as
    // the registry.
    if (!zel::reg_read_file(file, parsed, error, zel::reg_header::required))
        fail(error, failure_kind::argument);
    auto h = open_hive(dir);
    if (zel::reg_apply(*h, parsed, error) != ERROR_SUCCESS)
        fail(zel::printable_text(file) + ": " + error, failure_kind::registry);
}

std::string reg_export(const zel::dir_handle& dir, const std::string& key_text) {
    const zel::reg_path key = key_arg(key_text);
    auto h = open_hive(dir);
    std::string text, error;
    const uint32_t code = zel::reg_export(*h, key, text, error);
    // An absent key gets the same words as in the other calls; for other codes the exporter's own
    // text is used.
    if (code == ERROR_FILE_NOT_FOUND)
        hive_failed(*h, code, key);
    if (code != ERROR_SUCCESS)
        fail(error, failure_kind::registry);
    return text;
}

void reg_export_file(const zel::dir_handle& dir, const std::string& key, const std::string& file) {
    // The export is finished before write_whole opens the file, so a missing key leaves an
    // existing file as it was.
    write_whole(file, reg_export(dir, key), true);
}

void reg_export_new_file(const zel::dir_handle& dir, const std::string& key,
                         const std::string& file) {
    write_whole(file, reg_export(dir, key), false);
}

zel::reg_value reg_dword_value(uint32_t n) {
    // The reverse of dword_of: 60000 (0xEA60) becomes the bytes 60 EA 00 00.
    return {REG_DWORD,
            {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)}};
}

zel::reg_value reg_string_value(uint32_t type, const std::string& text) {
    zel::reg_value v{type, {}};
    if (!zel::sz_bytes(text, v.data))
        fail("the text is not UTF-8", failure_kind::argument);
    return v;
}

zel::reg_value reg_strings_value(const std::vector<std::string>& strings) {
    zel::reg_value v{REG_MULTI_SZ, {}};
    if (!zel::multi_sz_bytes(strings, v.data))
        fail("the text is not UTF-8", failure_kind::argument);
    return v;
}

std::string reg_type_name(uint32_t type) {
    switch (type) {
    case REG_NONE:
        return "none";
    case REG_SZ:
        return "sz";
    case REG_EXPAND_SZ:
        return "expand_sz";
    case REG_BINARY:
        return "binary";
    case REG_DWORD:
        return "dword";
    case REG_MULTI_SZ:
        return "multi_sz";
    }
    // Types without a name here come out as their decimal code: 11 gives "11".
    return std::to_string(type);
}

// Goes by type and content together: a value whose bytes do not decode as its type says falls
// through to the last branch and stays `bytes`, the default form.
reg_plain reg_plain_of(const zel::reg_value& v) {
    reg_plain p;
    if (v.type == REG_DWORD && v.data.size() == 4) {
        p.what = reg_plain::form::dword;
        p.dword = dword_of(v);
    } else if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && zel::sz_text(v.data, p.text)) {
        p.what = reg_plain::form::text;
    } else if (v.type == REG_MULTI_SZ && zel::multi_sz_strings(v.data, p.strings)) {
        p.what = reg_plain::form::strings;
    } else {
        // A decoding that failed part way may have left something behind; the bytes form must
        // carry neither text nor strings.
        p.text.clear();
        p.strings.clear();
    }
    return p;
}

} // namespace zel::drive
