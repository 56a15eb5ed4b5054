/*
 * Turns a LinkReport into the words a user reads. print_link_lines writes the failed lookup first,
 * if there was one, then picks the lines for the fault; for a missing answer, a silence, a stalled
 * send, a closed or a reset link it takes the sentence from link_cause. Nothing is kept between
 * calls: the text goes into the caller's buffer.
 */
#include "link_report.h"

#include <cstdio>

namespace {

// Cuts toward zero, so a limit of 2500 ms reads as 2 s and one of 900 ms as 0 s.
long long whole_seconds(std::chrono::milliseconds d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

}  // namespace

const char* link_cause(const LinkReport& report, char* text, std::size_t size) {
    // Without room for even the terminator, the text is returned untouched.
    if (size == 0) return text;
    // Ended before the switch, so that a fault with no sentence here leaves "".
    text[0] = '\0';
    const unsigned char* a = report.address;
    const unsigned port = report.port;
    const long long limit = whole_seconds(report.limit);
    switch (report.fault) {
    case LinkFault::no_answer:
        std::snprintf(text, size, "No answer from %u.%u.%u.%u port %u within %lld s", a[0], a[1], a[2], a[3], port,
                      limit);
        break;
    case LinkFault::silence:
        std::snprintf(text, size, "Nothing received from %u.%u.%u.%u port %u for %lld s", a[0], a[1], a[2], a[3],
                      port, limit);
        break;
    case LinkFault::send_stalled:
        std::snprintf(text, size, "Nothing could be sent to %u.%u.%u.%u port %u for %lld s", a[0], a[1], a[2], a[3],
                      port, limit);
        break;
    case LinkFault::closed:
        std::snprintf(text, size, "The simulator at %u.%u.%u.%u port %u closed the link", a[0], a[1], a[2], a[3],
                      port);
        break;
    case LinkFault::reset:
        std::snprintf(text, size, "The link to %u.%u.%u.%u port %u was reset", a[0], a[1], a[2], a[3], port);
        break;
    default:
        break;
    }
    return text;
}

void print_link_lines(const LinkReport& report, std::ostream& out, std::ostream& err, const char* port_setting) {
    // Tested apart from the fault: a report with fault none still gets this line.
    if (report.unresolved) {
        // Connecting to 255.255.255.255 followed; this line says why there
        // was no better address.
        err << "(CInSim)Cannot resolve host \"" << report.host << "\": " << report.why << std::endl;
    }
    // The longest sentence, a stalled send with a full address and a five-digit port, stays below
    // 80 characters, so none is cut.
    char cause[128];
    const unsigned char* a = report.address;
    const unsigned port = report.port;
    switch (report.fault) {
    case LinkFault::no_socket_library:
        // The one console line of the link on standard output; the others go to standard error.
        out << "(CInSim)Critical: Cannot create socket" << std::endl;
        break;
    case LinkFault::no_socket:
        err << "(CInSim)Critical: Cannot get socket handle" << std::endl;
        break;
    case LinkFault::no_answer:
        err << "(CInSim)" << link_cause(report, cause, sizeof cause) << std::endl;
        err << "(CInSim)Critical: Cannot connect" << std::endl;
        break;
    case LinkFault::connect_refused:
    case LinkFault::connect_failed:
        err << "(CInSim)Critical: Cannot connect" << std::endl;
        // The unary plus promotes each unsigned char to int; without it the stream would write 127
        // as a character, not as digits.
        err << "(CInSim)Connecting to " << +a[0] << '.' << +a[1] << '.' << +a[2] << '.' << +a[3] << " port " << port
            << " failed: " << report.reason << '.';
        if (report.fault == LinkFault::connect_refused) {
            err << " Nothing listens there: start InSim on that port in the simulator (/insim " << port
                << ") and check that " << port_setting << " names it.";
        }
        err << std::endl;
        break;
    case LinkFault::silence:
    case LinkFault::send_stalled:
    case LinkFault::closed:
    case LinkFault::reset:
        err << "(CInSim)" << link_cause(report, cause, sizeof cause) << std::endl;
        break;
    // The remaining faults, such as no_link, send_failed and unframeable, add no line.
    default:
        break;
    }
}
