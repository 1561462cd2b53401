// zeltime._zeltime: the handset operations of tools/drive/ for the Python
// package, each addressed by the handset's directory. It never loads the
// time service's library: that attaches a process to one handset for good
// (see python/client/zel_client.cpp, which makes the library's calls).
//
//   module.cpp         the module, and a failure raised as the zeltime.Error
//                      subclass of its kind
//   bind_handset.cpp   boot, halt, status, the board's requests, numbers
//   bind_kernel.cpp    events, the platform clock, network time, the notice
//                      journal and the modem's state
//   bind_registry.cpp  the registry hive
//
// Every call that blocks (a boot, a request to the board, the hive) lets go
// of the interpreter's lock while it runs. The package names a handset by
// its directory's path; each call opens the directory once and passes its
// handle on (by_path).
#ifndef ZEL_PYTHON_BINDING_H
#define ZEL_PYTHON_BINDING_H

#include "emu/plumbing/handset_dir_handle.h"

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

namespace zelpy {

namespace py = pybind11;
using release_gil = py::call_guard<py::gil_scoped_release>;

// A handset operation of tools/drive/, which takes the directory's handle,
// as one the package calls with the directory's path: opened for the call.
template <typename R, typename... A> auto by_path(R (*operation)(const zel::dir_handle&, A...)) {
    return [operation](const std::string& dir, A... a) {
        return operation(zel::handset_dir_open(dir), std::forward<A>(a)...);
    };
}

void add_handset(py::module_& m);
void add_kernel(py::module_& m);
void add_registry(py::module_& m);

} // namespace zelpy

#endif
