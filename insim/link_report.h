// Every way the link can fail, named once (LinkFault), and what the link's
// last operation ran into as a value (LinkReport): the transport says it,
// the core keeps it, and print_link_lines, the one place that writes the
// link's console lines, turns it into words. The link itself prints nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>

enum class LinkFault : std::uint8_t {
    none,
    no_link,                 // no link is open: never opened, or closed
    no_socket_library,       // the socket library did not start
    no_socket,               // no socket could be made
    connect_refused,         // nothing listens on the port
    connect_failed,          // any other error of the connect
    no_answer,               // the connect was not made within the connect limit
    send_failed,             // a send failed (the IS_ISI, a keep-alive's answer, a packet)
    send_stalled,            // no byte of a send could go out for the silence limit
    receive_failed,          // an error of the wait or the receive, or an urgent byte
    reset,                   // the connection was reset (a receive found it so)
    closed,                  // the simulator ended the stream
    identification_refused,  // ... before its version reply
    not_version,             // the first packet was not a version reply of 20 bytes
    silence,                 // nothing received for the silence limit
    unframeable,             // a Size of 0 in the stream
};

struct LinkReport {
    LinkFault fault = LinkFault::none;
    // open_link only: the host was neither a known name nor a dotted
    // address, so the connect went to 255.255.255.255.
    bool unresolved = false;
    char host[128] = {};  // the host as given, cut to fit
    char why[128] = {};   // the resolver's reason
    // The address and port the connect tried, kept for the link's whole
    // life: every cause line names them. The system's reason for
    // connect_refused and connect_failed.
    unsigned char address[4] = {};
    std::uint16_t port = 0;
    char reason[128] = {};
    // no_answer: the connect limit; silence and send_stalled: the silence limit
    std::chrono::milliseconds limit{0};
};

// The link's console lines for `report`, each ended by a newline and
// flushed: the lookup that found no address, then the failure. The failure
// to start the socket library goes to `out`, every other line to `err`.
// `port_setting` says where the port is set ("line 5 of orvandel.tovek"),
// for the advice after a refused connect.
void print_link_lines(const LinkReport& report, std::ostream& out, std::ostream& err, const char* port_setting);

// The cause of `report` in words when a console line names one (the connect
// limit, the silence limit of a receive or of a send, the stream closed or
// reset), written into `text` (always zero-terminated, cut to fit); ""
// otherwise. Each names the address and port. Returns `text`.
const char* link_cause(const LinkReport& report, char* text, std::size_t size);
