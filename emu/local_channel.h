// Local channels of a handset: Unix seqpacket sockets in the handset
// directory, never a network port. A request is one packet of text, the
// answer one packet. The server accepts only peers of its own user
// (SO_PEERCRED), and a peer that goes away is noticed, never waited on.
#ifndef ZEL_EMU_LOCAL_CHANNEL_H
#define ZEL_EMU_LOCAL_CHANNEL_H

#include <functional>
#include <string>

namespace zel {

// Socket addresses have a short length limit, so a socket is named through
// /proc/self/fd/N/NAME, N an open descriptor of its directory.
struct channel_path {
    explicit channel_path(const std::string& dir, const char* name);
    ~channel_path();
    channel_path(const channel_path&) = delete;
    channel_path& operator=(const channel_path&) = delete;
    std::string address; // short form for bind and connect
    int dir_fd = -1;
};

// Listens on DIR/NAME (mode 0600); returns the listening socket or -1.
int channel_listen(const std::string& dir, const char* name, std::string& error);

// Serves one connection: reads requests and answers each with handler's
// result until the peer closes. Drops peers of another user.
void channel_serve(int connection, const std::function<std::string(const std::string&)>& handler);

// Accepts connections on a listening socket, each served on a thread of its
// own, until the socket is shut down; then cuts off the connections still
// open and returns once none is being served, so that what the handler
// uses may be freed.
void channel_accept_loop(int listener,
                         const std::function<std::string(const std::string&)>& handler);

// Connects to DIR/NAME and registers for what the server pushes: sends
// "register" and expects "ok registered". The connected socket, with
// `timeout_ms` on its sends and receives, or -1.
int channel_subscribe(const std::string& dir, const char* name, int timeout_ms);

// One request and its answer; false (and error) when nobody answers within
// `timeout_ms`.
bool channel_request(const std::string& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms = 5000);

} // namespace zel

#endif
