// The registry hive: values pass as Python values, a dword as an int, a
// string as a str, a multi-string as a list of str and anything else as
// bytes; a value not plainly of its type comes back as its bytes.
#include "binding.h"

#include "emu/plumbing/number_text.h"
#include "tools/drive/registry_access.h"

#include <optional>
#include <pybind11/stl.h>

namespace zelpy {

namespace {

using zel::drive::fail;
using zel::drive::failure_kind;

// Creates Python objects, so callers must hold the interpreter's lock. For the bytes form it
// returns the stored data itself, and a value without data gives an empty bytes object.
py::object plain_value(const zel::reg_value& v) {
    zel::drive::reg_plain p = zel::drive::reg_plain_of(v);
    switch (p.what) {
    case zel::drive::reg_plain::form::dword:
        return py::int_(p.dword);
    case zel::drive::reg_plain::form::text:
        return py::str(p.text);
    case zel::drive::reg_plain::form::strings:
        return py::cast(p.strings);
    case zel::drive::reg_plain::form::bytes:
        break;
    }
    return py::bytes(reinterpret_cast<const char*>(v.data.data()), v.data.size());
}

// The type of a name reg_type_name gives ("dword", "sz", ...).
uint32_t type_named(const std::string& name) {
    // The names come from reg_type_name, so no second table has to be kept in step. The comparison
    // is exact: "dword" is found, "DWORD" is not. A type numbered above REG_MULTI_SZ can't be
    // named here unless the bound is raised.
    for (uint32_t t = REG_NONE; t <= REG_MULTI_SZ; ++t)
        if (zel::drive::reg_type_name(t) == name)
            return t;
    fail("type '" + name + "': one of dword, sz, expand_sz, binary, multi_sz, none",
         failure_kind::argument);
}

// An empty list or tuple passes, since no item fails the test, so [] without a type is written as
// a REG_MULTI_SZ.
bool is_strings(const py::handle& value) {
    if (!py::isinstance<py::list>(value) && !py::isinstance<py::tuple>(value))
        return false;
    for (const py::handle item : value)
        if (!py::isinstance<py::str>(item))
            return false;
    return true;
}

// The type a Python value writes when none is given.
uint32_t type_of(const py::handle& value) {
    if (py::isinstance<py::int_>(value))
        return REG_DWORD;
    if (py::isinstance<py::str>(value))
        return REG_SZ;
    if (is_strings(value))
        return REG_MULTI_SZ;
    if (py::isinstance<py::bytes>(value) || py::isinstance<py::bytearray>(value))
        return REG_BINARY;
    fail("a registry value is an int, a str, a list of str or bytes", failure_kind::argument);
}

// A given type name wins over the type the value suggests, and the value must then fit it. Bytes
// are the exception: they go with every type and are stored as they are, so a "dword" can be
// written with two bytes.
zel::reg_value value_of(const py::handle& value, const std::optional<std::string>& type_name) {
    const uint32_t type = type_name ? type_named(*type_name) : type_of(value);
    if (type == REG_DWORD && py::isinstance<py::int_>(value)) {
        uint32_t n;
        std::string why;
        // A Python int has no upper bound, so its text goes through parse_u32, the parser behind
        // check_u32 too, and a number it refuses raises with the parser's reason.
        if (!zel::parse_u32(py::str(value), n, why))
            fail(why, failure_kind::argument);
        return zel::drive::reg_dword_value(n);
    }
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && py::isinstance<py::str>(value))
        return zel::drive::reg_string_value(type, value.cast<std::string>());
    if (type == REG_MULTI_SZ && is_strings(value))
        return zel::drive::reg_strings_value(value.cast<std::vector<std::string>>());
    if (py::isinstance<py::bytes>(value) || py::isinstance<py::bytearray>(value)) {
        const std::string bytes =
            py::isinstance<py::bytes>(value)
                ? value.cast<std::string>()
                : py::bytes(py::reinterpret_borrow<py::object>(value)).cast<std::string>();
        return {type, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    }
    // Reached when the value does not fit the type: type "sz" with the int 5 gives "a value of
    // type sz is a str". The last alternative serves the types with no Python form of their own,
    // such as binary.
    fail("a value of type " + zel::drive::reg_type_name(type) + " is " +
             (type == REG_DWORD                         ? "an int"
              : type == REG_SZ || type == REG_EXPAND_SZ ? "a str"
              : type == REG_MULTI_SZ                    ? "a list of str"
                                                        : "bytes"),
         failure_kind::argument);
}

// The type name goes along because the value alone may not tell it: a dword that is not plainly
// one arrives as bytes.
py::tuple get(const std::string& dir, const std::string& key, const std::string& name) {
    zel::reg_value v;
    {
        // Covers the hive access alone; the tuple is made after the lock is back.
        py::gil_scoped_release unlocked;
        v = zel::drive::reg_get(zel::handset_dir_open(dir), key, name);
    }
    return py::make_tuple(zel::drive::reg_type_name(v.type), plain_value(v));
}

void set(const std::string& dir, const std::string& key, const std::string& name,
         const py::object& value, const std::optional<std::string>& type) {
    // Converted first, while the lock is held, because value_of inspects Python objects. A value
    // that does not fit raises here, before the directory is opened, and the hive stays untouched.
    const zel::reg_value v = value_of(value, type);
    py::gil_scoped_release unlocked;
    zel::drive::reg_set(zel::handset_dir_open(dir), key, name, v);
}

py::tuple list(const std::string& dir, const std::string& key) {
    zel::reg_listing l;
    {
        py::gil_scoped_release unlocked;
        l = zel::drive::reg_list(zel::handset_dir_open(dir), key);
    }
    py::list values;
    for (const zel::reg_entry& e : l.values)
        values.append(
            py::make_tuple(e.name, zel::drive::reg_type_name(e.value.type), plain_value(e.value)));
    // The subkeys become a Python list through pybind11/stl.h, while the values are already a list
    // of tuples.
    return py::make_tuple(l.subkeys, values);
}

void remove(const std::string& dir, const std::string& key,
            const std::optional<std::string>& name) {
    // None becomes a null pointer, not an empty string, because an empty name can itself name a
    // value, a key's default one. The pointer refers into the argument, which outlives the call.
    zel::drive::reg_remove(zel::handset_dir_open(dir), key, name ? &*name : nullptr);
}

} // namespace

void add_registry(py::module_& m) {
    m.def("reg_get", &get, "(type name, value) of a value.");
    // With type left at None, type_of picks the type from the value: an int becomes a dword, a str
    // an sz.
    m.def("reg_set", &set, py::arg("dir"), py::arg("key"), py::arg("name"), py::arg("value"),
          py::arg("type") = py::none());
    // Can take the guard, unlike get, set and list: its arguments are C++ strings by the time it
    // runs, and it touches no Python object.
    m.def("reg_remove", &remove, release_gil(), py::arg("dir"), py::arg("key"),
          py::arg("name") = py::none());
    m.def("reg_list", &list, "(subkeys, [(name, type name, value)]) of a key.");
    m.def("reg_flush", by_path(&zel::drive::reg_flush), release_gil());
    m.def("reg_import", by_path(&zel::drive::reg_import), release_gil());
    m.def("reg_export_file", by_path(&zel::drive::reg_export_file), release_gil());
}

} // namespace zelpy
