// The notification protocol is one datagram on a Unix socket, which systemd
// keeps stable for programs that speak it themselves; these few lines spare
// the add-on a library.
#include "service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

void notify_service(const char* state) {
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (path == nullptr || (path[0] != '/' && path[0] != '@')) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(path);
    if (length >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path, length);
    // A leading '@' names a socket in the abstract namespace, whose name
    // starts with a zero byte and is exactly as long as given.
    if (path[0] == '@') addr.sun_path[0] = '\0';
    const auto addr_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    if (s < 0) return;
#if defined(MSG_NOSIGNAL)
    const int flags = MSG_NOSIGNAL;
#else
    const int flags = 0;
#endif
    (void)::sendto(s, state, std::strlen(state), flags, reinterpret_cast<const sockaddr*>(&addr), addr_length);
    ::close(s);
}
