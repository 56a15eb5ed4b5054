/*
 * Runs one InSim link by passing LinkCore's requests to the transport and the transport's outcomes
 * back to the core. open_link connects, sends the IS_ISI and may wait for the version; read_packet
 * then fetches packets, and both wait in the same loop, run_core. `last` collects the reason for a
 * failure, and `opened` keeps read_packet off a link that was never made or has been closed.
 */
#include "cinsim.h"

#include <cstdio>
#include <cstring>

// `version` is written only when the reply was asked for and arrived; otherwise it keeps what the
// caller put there.
int CInSim::open_link(const LinkRequest& request, IS_VER& version) {
    last = LinkReport{};
    // Cleared before connecting, so that after a failed attempt read_packet refuses at once.
    opened = false;
    std::snprintf(last.host, sizeof last.host, "%s", request.host);
    const ConnectOutcome connected = transport.connect(request.host, request.port, limits.connect);
    last.unresolved = connected.unresolved;
    std::memcpy(last.why, connected.why, sizeof last.why);
    switch (connected.result) {
    case ConnectOutcome::Result::made:
        break;
    case ConnectOutcome::Result::no_socket_library:
        last.fault = LinkReport::Fault::no_socket_library;
        return -1;
    case ConnectOutcome::Result::no_socket:
        last.fault = LinkReport::Fault::no_socket;
        return -1;
    case ConnectOutcome::Result::no_answer:
        last.fault = LinkReport::Fault::no_answer;
        std::memcpy(last.address, connected.address, sizeof last.address);
        last.port = request.port;
        last.limit = limits.connect;
        return -1;
    case ConnectOutcome::Result::failed:
        last.fault = LinkReport::Fault::no_connection;
        return -1;
    }

    opened = true;
    core.start(request.identification, clock.now());
    const bool isi_sent = transport.send(core.outgoing(), core.outgoing_size());
    // Called whether or not the send worked, hence the result kept aside; the outgoing bytes are
    // read before it.
    core.sent();
    if (!isi_sent) {
        last.fault = LinkReport::Fault::send_failed;
        // Closed directly, with no close request: the connection has just failed to send.
        transport.close();
        opened = false;
        return -1;
    }
    if (!request.identification.await_version) return 0;

    const Step step = run_core();
    // transport_failed comes first, because `event` then only names what was being handled, not an
    // outcome.
    if (!step.transport_failed && step.event == LinkCore::Event::linked) {
        version = core.version();
        return 0;
    }
    end_handshake();
    return -1;
}

void CInSim::end_handshake() {
    // close_link keeps the connection when its request cannot be sent, so it is released here
    // instead. `last` is not touched, and the handshake's own fault stays readable.
    if (close_link() < 0) {
        transport.close();
        opened = false;
    }
}

int CInSim::read_packet() {
    last.unresolved = false;  // open_link's lookup is not this read's
    if (!opened) {
        last.fault = LinkReport::Fault::receive_failed;
        return -1;
    }
    const Step step = run_core();
    if (step.transport_failed) return -1;
    switch (step.event) {
    case LinkCore::Event::packet:
        return 0;
    case LinkCore::Event::closed:
        return -2;
    // The core's other stops land here, with the reason in `last`. No failure in this method
    // closes the transport or clears `opened`; that is left to the caller.
    default:
        return -1;
    }
}

CInSim::Step CInSim::run_core() {
    last.fault = LinkReport::Fault::none;
    for (;;) {
        const LinkCore::Event event = core.next_event(clock.now());
        // There is no default: an event without a case would simply go round the loop again.
        switch (event) {
        case LinkCore::Event::keep_alive: {
            const bool answered = transport.send(core.outgoing(), core.outgoing_size());
            core.sent();
            if (!answered) {
                last.fault = LinkReport::Fault::send_failed;
                return {event, true};
            }
            continue;
        }
        case LinkCore::Event::need_bytes: {
            // Asked for anew before each receive, since the bytes taken in last time have changed
            // what is free.
            const PacketReader::Space space = core.space();
            const ReceiveOutcome got = transport.receive(space.at, space.size, core.wait_limit());
            switch (got.result) {
            case ReceiveOutcome::Result::bytes:
                core.received(got.count, clock.now());
                break;
            case ReceiveOutcome::Result::timed_out:
                // A timeout is not yet a failure. The core is told, and its next event, judged at
                // a later time, says whether to wait on or give up as silent.
                core.nothing_received();
                break;
            case ReceiveOutcome::Result::closed:
                // Not returned from here: the loop goes on until the core itself reports the end.
                core.stream_ended();
                break;
            case ReceiveOutcome::Result::failed:
                last.fault = LinkReport::Fault::receive_failed;
                return {event, true};
            }
            continue;
        }
        case LinkCore::Event::packet:
        case LinkCore::Event::linked:
            return {event, false};
        case LinkCore::Event::closed:
            last.fault = LinkReport::Fault::closed;
            return {event, false};
        case LinkCore::Event::refused:
            last.fault = LinkReport::Fault::refused;
            return {event, false};
        case LinkCore::Event::not_version:
            last.fault = LinkReport::Fault::not_version;
            return {event, false};
        case LinkCore::Event::silent:
            last.fault = LinkReport::Fault::silence;
            last.limit = core.silence();
            return {event, false};
        case LinkCore::Event::unframeable:
            last.fault = LinkReport::Fault::unframeable;
            return {event, false};
        }
    }
}

int CInSim::send_bytes(const unsigned char* bytes, std::size_t count) {
    return transport.send(bytes, count) ? 0 : -1;
}

int CInSim::close_link() {
    const IS_TINY cl_packet{sizeof(IS_TINY), TYPE_TINY, 0, TINY_CLOSE};  // the close request
    // On failure `opened` stays true and the connection stands, so the caller can try again or
    // drop the link.
    if (write_packet(&cl_packet) < 0) return -1;
    transport.close();
    opened = false;
    return 0;
}
