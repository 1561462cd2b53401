#include "binding.h"

#include "tools/drive/failure.h"

namespace zelpy {

namespace {

// The classes are zeltime/errors.py's, found when the first failure is
// raised, so that the package defines them once, with their docstrings.
const char* class_of(zel::drive::failure_kind kind) {
    switch (kind) {
    case zel::drive::failure_kind::argument:
        return "ArgumentError";
    case zel::drive::failure_kind::not_running:
        return "NotRunningError";
    case zel::drive::failure_kind::boot:
        return "BootError";
    case zel::drive::failure_kind::registry:
        return "RegistryError";
    case zel::drive::failure_kind::refused:
        break;
    }
    return "RefusedError";
}

void raise_failure(std::exception_ptr p) {
    try {
        if (p)
            std::rethrow_exception(p);
    } catch (const zel::drive::failure& f) {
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
