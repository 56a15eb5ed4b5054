// A scripted stand-in for the Windows socket library, for tests of the
// Windows program under Wine. Dropped beside vistrelle.exe as ws2_32.dll (and
// preferred to the real one with WINEDLLOVERRIDES=ws2_32=n), it touches no
// network: each call is written to "winsock.log" in the working directory, one
// line per call, and the calls fail or succeed as the scenario named in
// VISTRELLE_FAKE_WINSOCK says. That lets a test see what the program starts,
// sends, closes and cleans up on each way through its link, including the
// failures that a real socket library will not produce on demand.
//
// Scenarios:
//   startup-fails          WSAStartup refuses
//   socket-fails           socket gives no handle
//   connect-refused        connect is refused
//   connect-no-answer      connect goes on in the background and the wait
//                          for it ends without an answer
//   connect-fails-later    connect goes on in the background and then is
//                          refused, reported in the exception set and by
//                          SO_ERROR as Windows does
//   isi-send-fails         the first send fails
//   not-version            the first packet received is 04 03 00 02
//   close-request-fails    as not-version, and the close request cannot be sent
//   closed-after-version   the version reply arrives, then the peer closes
//   reset-after-version    the version reply arrives, then the link is reset
//   send-waits             as closed-after-version, but the first greeting
//                          line finds no room (WSAEWOULDBLOCK) until a wait
//                          for the socket to become writable
// Only "localhost" resolves (to 127.0.0.1); every other text must go through
// the dotted-address reading.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string scenario() {
    const char* s = std::getenv("VISTRELLE_FAKE_WINSOCK");
    return s != nullptr ? s : "";
}

bool is(const char* name) { return scenario() == name; }

void log_line(const std::string& line) {
    if (std::FILE* f = std::fopen("winsock.log", "ab")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

std::string hex(const char* bytes, int len) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < len; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (i > 0) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string dotted(unsigned long network_order) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&network_order);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

// The one socket this library ever hands out.
constexpr SOCKET THE_SOCKET = 7;

int last_error = 0;
int sends = 0;
int receives = 0;

// What the simulator side sends, one piece per receive.
const char VERSION_REPLY[] = "\x14\x02\x01\x00" "0.7F\0\0\0\0" "S3\0\0\0\0" "\x09\x00";
const char CLOSE_REQUEST[] = "\x04\x03\x00\x02";

}  // namespace

extern "C" {

int WSAAPI fake_WSAStartup(WORD version, LPWSADATA data) {
    log_line("WSAStartup " + std::to_string(LOBYTE(version)) + "." + std::to_string(HIBYTE(version)));
    if (is("startup-fails")) return WSASYSNOTREADY;
    std::memset(data, 0, sizeof *data);
    data->wVersion = version;
    data->wHighVersion = MAKEWORD(2, 2);
    return 0;
}

int WSAAPI fake_WSACleanup() {
    log_line("WSACleanup");
    return 0;
}

int WSAAPI fake_WSAGetLastError() { return last_error; }

SOCKET WSAAPI fake_socket(int family, int type, int /*protocol*/) {
    log_line("socket " + std::to_string(family) + " " + std::to_string(type));
    if (is("socket-fails")) {
        last_error = WSAEMFILE;
        return INVALID_SOCKET;
    }
    return THE_SOCKET;
}

int WSAAPI fake_closesocket(SOCKET) {
    log_line("closesocket");
    return 0;
}

int WSAAPI fake_getaddrinfo(PCSTR node, PCSTR, const ADDRINFOA*, PADDRINFOA* result) {
    static sockaddr_in address;
    static ADDRINFOA found;
    if (node == nullptr || std::strcmp(node, "localhost") != 0) return WSAHOST_NOT_FOUND;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = 0x0100007F;  // 127.0.0.1 in network order
    std::memset(&found, 0, sizeof found);
    found.ai_family = AF_INET;
    found.ai_socktype = SOCK_STREAM;
    found.ai_addrlen = sizeof address;
    found.ai_addr = reinterpret_cast<sockaddr*>(&address);
    *result = &found;
    return 0;
}

void WSAAPI fake_freeaddrinfo(PADDRINFOA) {}

// Four decimal numbers of 0 to 255 joined by dots; anything else is
// INADDR_NONE, as the real reading gives.
unsigned long WSAAPI fake_inet_addr(const char* text) {
    unsigned long parts[4] = {0, 0, 0, 0};
    int part = 0;
    bool digit_seen = false;
    for (const char* c = text; ; ++c) {
        if (*c >= '0' && *c <= '9') {
            parts[part] = parts[part] * 10 + static_cast<unsigned long>(*c - '0');
            if (parts[part] > 255) return INADDR_NONE;
            digit_seen = true;
        } else if ((*c == '.' || *c == '\0') && digit_seen) {
            if (*c == '\0') break;
            if (++part > 3) return INADDR_NONE;
            digit_seen = false;
        } else {
            return INADDR_NONE;
        }
    }
    if (part != 3) return INADDR_NONE;
    return parts[0] | parts[1] << 8 | parts[2] << 16 | parts[3] << 24;
}

u_short WSAAPI fake_htons(u_short v) { return static_cast<u_short>((v << 8) | (v >> 8)); }

int WSAAPI fake_ioctlsocket(SOCKET, long command, u_long* argument) {
    log_line(std::string(command == static_cast<long>(FIONBIO) ? "ioctlsocket FIONBIO " : "ioctlsocket ? ") +
             std::to_string(argument != nullptr ? *argument : 0));
    return 0;
}

int WSAAPI fake_connect(SOCKET, const sockaddr* to, int) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(to);
    log_line("connect " + dotted(in->sin_addr.s_addr) + ":" + std::to_string(fake_htons(in->sin_port)));
    if (is("connect-refused")) {
        last_error = WSAECONNREFUSED;
        return SOCKET_ERROR;
    }
    if (is("connect-no-answer") || is("connect-fails-later")) {
        last_error = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    return 0;
}

// SO_ERROR, the only option asked for: the connect's error, or none.
int WSAAPI fake_getsockopt(SOCKET, int, int, char* value, int* len) {
    const int error = is("connect-fails-later") ? WSAECONNREFUSED : 0;
    if (value != nullptr && len != nullptr && *len >= static_cast<int>(sizeof(int))) std::memcpy(value, &error, sizeof error);
    return 0;
}

int WSAAPI fake_send(SOCKET, const char* bytes, int len, int) {
    ++sends;
    if (is("send-waits") && sends == 2) {
        log_line("send " + hex(bytes, len) + " -> would block");
        last_error = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    const bool fails = (is("isi-send-fails") && sends == 1) || (is("close-request-fails") && sends == 2);
    log_line("send " + hex(bytes, len) + (fails ? " -> error" : ""));
    if (fails) {
        last_error = WSAECONNRESET;
        return SOCKET_ERROR;
    }
    return len;
}

// Always ready to read: the scripted bytes, or the end of the link. A wait
// on the write set is the wait for a connect under way, or in send-waits the
// wait for room to send; its limit is logged in whole seconds, rounded up.
int WSAAPI fake_select(int, fd_set*, fd_set* writable, fd_set* exceptions, const timeval* limit) {
    if (writable != nullptr && is("send-waits")) {
        const long long us = limit != nullptr ? limit->tv_sec * 1000000LL + limit->tv_usec : -1;
        log_line("select for room to send, " + (us < 0 ? std::string("no limit") : std::to_string((us + 999999) / 1000000) + " s"));
        return 1;
    }
    if (writable != nullptr) {
        const long long us = limit != nullptr ? limit->tv_sec * 1000000LL + limit->tv_usec : -1;
        log_line("select for the connection, " + (us < 0 ? std::string("no limit") : std::to_string((us + 999999) / 1000000) + " s"));
        if (is("connect-no-answer")) return 0;
        if (is("connect-fails-later")) {
            writable->fd_count = 0;
            return 1;
        }
    }
    if (exceptions != nullptr) exceptions->fd_count = 0;
    return 1;
}

int WSAAPI fake___WSAFDIsSet(SOCKET s, fd_set* set) {
    for (u_int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) return 1;
    }
    return 0;
}

int WSAAPI fake_recv(SOCKET, char* buf, int len, int) {
    ++receives;
    const char* piece = nullptr;
    int size = 0;
    if (receives == 1 && (is("not-version") || is("close-request-fails"))) {
        piece = CLOSE_REQUEST;
        size = 4;
    } else if (receives == 1 && (is("closed-after-version") || is("reset-after-version") || is("send-waits"))) {
        piece = VERSION_REPLY;
        size = 20;
    }
    if (piece == nullptr && is("reset-after-version")) {
        log_line("recv -> error");
        last_error = WSAECONNRESET;
        return SOCKET_ERROR;
    }
    if (size > len) size = len;
    if (size > 0) std::memcpy(buf, piece, static_cast<std::size_t>(size));
    log_line("recv " + std::to_string(size));
    return size;
}

}  // extern "C"
