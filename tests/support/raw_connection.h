// A bare connection to a handset channel, for tests that hold connections
// open without the protocol: a flood, an idle peer.
#ifndef ZEL_TESTS_SUPPORT_RAW_CONNECTION_H
#define ZEL_TESTS_SUPPORT_RAW_CONNECTION_H

#include <string>

namespace zel::test {

// Connects to DIR/NAME; the socket, or -1.
int connect_raw(const std::string& dir, const char* name);

// Whether the server has closed `fd`: a receive within 20 ms sees the end.
bool closed_by_server(int fd);

} // namespace zel::test

#endif
