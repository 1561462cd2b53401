# cmake -DWHEEL=FILE -DPYTHON=EXE -DWORK=DIR -DVERSION=V -P wheel_check.cmake
# The wheel as a user takes it: pip installs it into a fresh virtual
# environment (Debian's python3 -m venv, with the system's site packages for
# pytest), where the package boots a handset and its pytest plugin loads by
# its entry point alone; pip uninstall then removes every file it put there.
file(REMOVE_RECURSE ${WORK})
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "${what} failed:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${WORK})
run("python3 -m venv" ${PYTHON} -m venv --system-site-packages ${WORK}/venv)
set(py ${WORK}/venv/bin/python)
run("pip install" ${py} -m pip install --no-index --no-deps --disable-pip-version-check -q ${WHEEL})
set(check [=[
import os, sys
import zeltime
assert zeltime.__version__ == sys.argv[1], zeltime.__version__
package = os.path.dirname(os.path.realpath(zeltime.__file__))
assert package.startswith(os.path.realpath(sys.prefix) + os.sep), package
with zeltime.Handset.boot(manual_clock=True, count=0xFFFFFF00) as h:
    h.clock.advance(0x200)
    assert h.ticks() == 0x100
    h.nitz(time="2030-01-01 00:00:00")
print("installed and booted from", package)
]=])
run("the installed package" ${py} -c "${check}" ${VERSION})
file(WRITE ${WORK}/test_installed.py [=[
import pytest

@pytest.mark.handset(count=7)
def test_the_plugin_loads_by_its_entry_point(handset):
    assert handset.ticks() == 7
]=])
run("pytest with the installed plugin" ${py} -m pytest -q -p no:cacheprovider test_installed.py)
run("pip uninstall" ${py} -m pip uninstall -y -q zeltime)
run("the package gone" ${py} -c
  "import importlib.util, sys; sys.exit(importlib.util.find_spec('zeltime') is not None)")
file(GLOB_RECURSE left ${WORK}/venv/lib/*zeltime*)
file(REMOVE_RECURSE ${WORK})
if(left)
  message(FATAL_ERROR "pip uninstall left: ${left}")
endif()
message(STATUS "the wheel installs, runs and uninstalls")
