// The platform's sockets behind one small interface: POSIX sockets, or
// Windows Sockets 2.2 under _WIN32. Everything platform-specific in the link
// lives here and in net.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
using socket_handle = SOCKET;
constexpr socket_handle NO_SOCKET = INVALID_SOCKET;
#else
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/time.h>
using socket_handle = int;
constexpr socket_handle NO_SOCKET = -1;
#endif

namespace net {

// Starts the socket library where the platform has one; true elsewhere.
bool startup();
// Undoes startup(); nothing where the platform has no socket library.
void cleanup();

// A blocking IPv4 TCP stream socket, or NO_SOCKET.
socket_handle open_tcp();
void close(socket_handle s);

// The address of `host`: a name the resolver knows, or else a dotted
// address. False for a text that is neither; `out` is then 255.255.255.255,
// which the caller still connects to, and `why` holds the resolver's reason
// (cut to `why_size`, always zero-terminated).
bool address_of(const char* host, in_addr& out, char* why, std::size_t why_size);

enum class Connect { made, failed, no_answer, under_way };
// Starts connecting `s` to `address`:`port` on a non-blocking socket: made
// (at once), failed (refused or any other error, as soon as the system
// reports it) or under_way. A connect cut short by a signal is under way:
// it is waited for, never made again.
Connect start_connect(socket_handle s, const in_addr& address, std::uint16_t port);
// Waits for the connect under way on `s` to end, for at most `limit`: made,
// failed, or no_answer when it is still not made (its requests dropped on
// the way, or never answered).
Connect wait_connected(socket_handle s, std::chrono::milliseconds limit);
// Makes `s` blocking again after a connect, as the link's waits, receives
// and sends expect. False on error.
bool end_connect(socket_handle s);

// `d` as a wait's time-out, zero when `d` is negative.
timeval as_timeval(std::chrono::microseconds d);

enum class Wait { readable, exception, timed_out, failed };
// Waits until `s` is readable or shows an exceptional condition, for at most
// `limit`; a wait cut short by a signal starts again, with the whole limit.
Wait wait_for(socket_handle s, const timeval& limit);

// Receives up to `len` bytes: the count, 0 when the peer closed, -1 on error.
// Retries when a signal interrupts the call.
long receive(socket_handle s, unsigned char* buf, std::size_t len);

constexpr long NOTHING_QUEUED = -3;
// As receive, but only what is already queued: NOTHING_QUEUED when a receive
// would have to wait, and always where the platform cannot receive without
// waiting in one call. Saves the wait's system call in a busy stream.
long receive_queued(socket_handle s, unsigned char* buf, std::size_t len);

// Sends all `len` bytes, continuing after partial sends and signals. Never
// raises SIGPIPE. False on error.
bool send_all(socket_handle s, const unsigned char* buf, std::size_t len);

}  // namespace net
