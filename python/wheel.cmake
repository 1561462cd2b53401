# cmake -DBUILD=DIR -DPYTHON=EXE -DPACKAGE_DIR=REL -DDIST_INFO=NAME -DTAG=TAG
#       -DOUT=DIR -P wheel.cmake
# Makes the package's wheel from the build in DIR: the whole installed tree
# (stripped), the package at the wheel's top and everything it runs (the
# handset's programs, the project's libraries and modules, the default
# registry) under zeltime/prefix/, laid out as an installation prefix, so
# that wherever pip puts the package it finds them beside it. Packed by
# Debian's python3-wheel, which writes the RECORD that pip uninstall reads.
set(stage ${OUT}/stage)
set(root ${stage}/root)
set(top ${stage}/wheel)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${root} --strip
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
file(MAKE_DIRECTORY ${top})
file(RENAME ${root}/${PACKAGE_DIR}/zeltime ${top}/zeltime)
file(RENAME ${root}/${PACKAGE_DIR}/${DIST_INFO} ${top}/${DIST_INFO})
file(REMOVE_RECURSE ${root}/${PACKAGE_DIR} ${root}/include)
# Where the package finds the handset's programs inside the wheel.
file(COPY_FILE ${BUILD}/python/wheel/_locations.py ${top}/zeltime/_locations.py)
file(RENAME ${root} ${top}/zeltime/prefix)
file(WRITE ${top}/${DIST_INFO}/WHEEL
  "Wheel-Version: 1.0\nGenerator: zel-time's build\nRoot-Is-Purelib: false\nTag: ${TAG}\n")
file(GLOB old ${OUT}/*.whl)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${PYTHON} -m wheel pack ${top} --dest-dir ${OUT} OUTPUT_QUIET
  RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${stage})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "python3 -m wheel pack failed (Debian's python3-wheel: scripts/deps.sh)")
endif()
