#include "binding.h"

#include "tools/drive/failure.h"

namespace zelpy {

namespace {

// The classes are zeltime/errors.py's, found when the first failure is
// raised, so that the package defines them once, with their docstrings.
const char* class_of(zeltime::failure_kind kind) {
    switch (kind) {
    case zeltime::failure_kind::argument:
        return "ArgumentError";
    case zeltime::failure_kind::not_running:
        return "NotRunningError";
    case zeltime::failure_kind::boot:
        return "BootError";
    case zeltime::failure_kind::registry:
        return "RegistryError";
    case zeltime::failure_kind::refused:
        break;
    }
    return "RefusedError";
}

void raise_failure(std::exception_ptr p) {
    try {
        if (p)
            std::rethrow_exception(p);
    } catch (const zeltime::failure& f) {
        const py::object cls = py::module_::import("zeltime.errors").attr(class_of(f.kind));
        PyErr_SetObject(cls.ptr(), py::str(f.message).ptr());
    }
}

} // namespace

} // namespace zelpy

PYBIND11_MODULE(_zeltime, m) {
    m.doc() = "The handset operations behind the zeltime package (private: use zeltime).";
    pybind11::register_exception_translator(&zelpy::raise_failure);
    zelpy::add_handset(m);
    zelpy::add_kernel(m);
    zelpy::add_registry(m);
}
