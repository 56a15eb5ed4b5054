// Every wait in the tests has a limit and a name. A fault that stops a reply
// then fails its test within seconds, saying what was awaited, instead of
// hanging until ctest gives up with no word on the cause.
//
// The limits live here and nowhere else. They are a few seconds for a
// program that runs natively, and longer when $VISTRELLE_LAUNCHER (wine,
// valgrind) stands in front of it and slows every step down.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "child_process.h"
#include "sim_peer.h"

// Something stands in front of the program ($VISTRELLE_LAUNCHER: wine,
// valgrind): every step is slower, and the process a test sees is not the
// add-on alone.
bool behind_launcher();
// The program under test is the Windows one ($VISTRELLE_BIN names a .exe):
// its paths, name lookups and system calls follow Windows.
bool windows_program();

// Starting the program until it connects, and ending it until its exit.
int startup_timeout_ms();
// One reply of a running program: a packet it sends in answer to one.
int reply_limit_ms();
// A whole start light watched in real time (up to 19 s), and its reply after.
int light_limit_ms();
// A run of the stand-in whose own script lasts `script_ms`, to its exit.
int script_limit_ms(int script_ms);
// Working through a flood of packets queued before the awaited one.
int flood_limit_ms();

// Each of these fails the running test, naming `what` and the limit, when
// the wait ends without what it waited for; the caller only stops on it.

// The next packet from the other side within `limit_ms`.
std::optional<Bytes> await_packet(SimPeer& sim, const std::string& what, int limit_ms = reply_limit_ms());
// The program's connection to the scripted simulator.
bool await_connection(SimPeer& sim, const std::string& what, int limit_ms = startup_timeout_ms());
// The other side closing the link; packets still arriving are dropped.
bool await_closed(SimPeer& sim, const std::string& what, int limit_ms = startup_timeout_ms());
// `done` holding, looked at every `every_ms` (a screen, a file, /proc).
bool await_true(const std::function<bool()>& done, const std::string& what, int limit_ms = reply_limit_ms(),
                int every_ms = 100);
// A connection on a listening socket of the test's own, accepted: its
// descriptor, or -1.
int await_accepted(int listener, const std::string& what, int limit_ms = startup_timeout_ms());
// Exactly `len` bytes from a connected socket of the test's own.
std::optional<Bytes> await_bytes(int fd, std::size_t len, const std::string& what, int limit_ms = reply_limit_ms());
// A process's exit status.
std::optional<int> await_exit(ChildProcess& process, const std::string& what, int limit_ms = startup_timeout_ms());


