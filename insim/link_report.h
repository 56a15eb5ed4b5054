// What the link's last operation ran into, as a value, and the one place
// that turns it into the link's console lines and its cause in words. The
// link itself prints nothing; the program prints these lines when an
// operation returns, in the order they happened.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>

struct LinkReport {
    enum class Fault : std::uint8_t {
        none,
        no_socket_library,  // the socket library did not start
        no_socket,          // no socket could be made
        no_connection,      // the connect failed
        no_answer,          // the connect was not made within the connect limit
        send_failed,        // a send failed (the IS_ISI, a keep-alive's answer)
        receive_failed,     // an error of the wait or the receive
        closed,             // the simulator ended the stream
        refused,            // ... before its version reply: it refused the identification
        not_version,        // the first packet was not the version reply
        silence,            // nothing received for the silence limit
        unframeable,        // a Size of 0 in the stream
    };
    Fault fault = Fault::none;

    // open_link only: the host was neither a known name nor a dotted address.
    bool unresolved = false;
    char host[128] = {};     // the host as given, cut to fit
    char why[128] = {};      // the resolver's reason
    unsigned char address[4] = {};  // no_answer: the address connected to
    std::uint16_t port = 0;         // no_answer: its port
    std::chrono::milliseconds limit{0};  // no_answer: the connect limit; silence: the silence limit
};

// The link's console lines for `report`, each ended by a newline and
// flushed: the lookup that found no address, then the failure. The failure
// to start the socket library goes to `out`, every other line to `err`.
void print_link_lines(const LinkReport& report, std::ostream& out, std::ostream& err);

// The cause of `report` in words when a console line names one (the connect
// limit, the silence limit), written into `text` (always zero-terminated);
// "" otherwise. Returns `text`.
const char* link_cause(const LinkReport& report, char* text, std::size_t size);
