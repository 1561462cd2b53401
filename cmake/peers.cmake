# The modem link's peer libraries: loadable modules with the platform's file
# names (PREFIX "" SUFFIX ".dll"), built into the module directory beside
# the libraries (lib/zel-time), from where every boot installs them into
# the handset's DIR/lib together with libzel_time.so as zel_time.dll and
# the platform's libraries (emu/process/lib_install.cpp).
#
# Each module keeps what it links statically to itself: hidden visibility,
# static helpers made local (--exclude-libs) and its own references bound
# inside it (-Bsymbolic), so that a process exporting symbols of the same
# names (the tests do) never lends them to a peer. The handset's plumbing
# is the one shared library they use, found beside them in DIR/lib, or in
# the library directory above theirs. Only the platform's entry points,
# marked ZEL_PEER and listed in emu/peers/exports.map, are exported.
add_library(zel_peer_support STATIC emu/peers/peer_handset.cpp)
set_target_properties(zel_peer_support PROPERTIES
  C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zel_peer_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(zel_peer_support PUBLIC zel_plumbing Threads::Threads rt ${CMAKE_DL_LIBS})

function(zel_peer target file_name)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${ZEL_MODULE_OUTPUT_DIRECTORY}
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN:$ORIGIN/.."
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE zel_peer_support)
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,-Bsymbolic
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/emu/peers/exports.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/emu/peers/exports.map)
endfunction()

zel_peer(zel_peer_smem smem emu/peers/smem.cpp)
zel_peer(zel_peer_smd smd_driver emu/peers/smd_driver.cpp)
zel_peer(zel_peer_extension trstai_extension emu/peers/trstai_extension.cpp
  emu/peers/extension_thread.cpp emu/peers/extension_callback.cpp)
zel_peer(zel_peer_ril ril emu/peers/ril.cpp)

# A board installs what the build has made, so it is built with it.
add_dependencies(zel-board zel_peer_smem zel_peer_smd zel_peer_extension zel_peer_ril zel_time)
