# cmake -DBUILD=DIR -DPYTHON=EXE -DPACKAGE_DIR=REL -P install_check.cmake
# Installs the build in DIR into a fresh prefix (the package with the
# project's shared libraries that its extension and its client link) and
# checks that Python finds the package there, with its extension, its
# library client and its pytest plugin's entry point.
set(prefix ${BUILD}/python/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(check [=[
import importlib.metadata, os, sys
import zeltime, zeltime._zeltime, zeltime._locations
prefix = os.path.realpath(sys.argv[1])
package = os.path.dirname(os.path.realpath(zeltime.__file__))
assert package.startswith(prefix + os.sep), package
assert os.access(os.path.join(package, "zel-client"), os.X_OK), "no library client"
assert os.path.realpath(zeltime._locations.BIN_DIR) == os.path.join(prefix, "bin"), zeltime._locations.BIN_DIR
plugins = [e.value for e in importlib.metadata.entry_points(group="pytest11")]
assert "zeltime.pytest_plugin" in plugins, plugins
print("zeltime installed in", package)
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${prefix}/${PACKAGE_DIR}
  ${PYTHON} -c "${check}" ${prefix} WORKING_DIRECTORY ${prefix} RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${prefix})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed package is not where Python finds it")
endif()
