#include "cinsim.h"

#include <algorithm>
#include <cstdio>

#include "link_core.h"
#include "transport.h"

CInSim::~CInSim() { transport.close(); }

PacketView CInSim::current_packet() const { return core.packet(); }

int CInSim::open_link(const LinkRequest& request, IS_VER& version) {
    core.end(LinkFault::no_link);  // whatever link was open before is over
    last = LinkReport{};
    std::snprintf(last.host, sizeof last.host, "%s", request.host);
    last.limit = limits.connect;
    last.fault = transport.connect(request.host, request.port, limits.connect, last);
    if (last.fault != LinkFault::none) return -1;

    core.start(request.identification, clock.now());
    last.fault = drain();  // the IS_ISI
    if (last.fault != LinkFault::none) {
        transport.close();
        core.end(LinkFault::no_link);
        return -1;
    }
    if (!request.identification.await_version) return 0;
    if (run() == 0) {
        version = core.version();
        return 0;
    }
    if (close_link() < 0) transport.close();
    core.end(LinkFault::no_link);
    return -1;
}

int CInSim::read_packet() {
    last.unresolved = false;  // open_link's lookup is not this read's
    const int result = run();
    return result == 0 || last.fault != LinkFault::closed ? result : -2;
}

int CInSim::run() {
    for (;;) {
        switch (core.step(clock.now())) {
        case LinkCore::Step::packet:
        case LinkCore::Step::linked:
            last.fault = LinkFault::none;
            return 0;
        case LinkCore::Step::send: {
            const LinkFault fault = drain();
            if (fault != LinkFault::none) core.end(fault);
            break;
        }
        case LinkCore::Step::receive:
            receive();
            break;
        case LinkCore::Step::ended:
            last.fault = core.fault();
            last.limit = limits.silence;
            return -1;
        }
    }
}

void CInSim::receive() {
    const PacketReader::Space space = core.space();
    const auto wait = std::clamp(core.deadline() - clock.now(), std::chrono::milliseconds(0), limits.single_wait);
    const Received got = transport.receive(space.at, space.size, wait);
    if (got.fault != LinkFault::none) {
        core.end(got.fault);
    } else if (got.count > 0) {
        core.received(got.count, clock.now());
    } else if (clock.now() >= core.deadline()) {
        core.handle_timeout(clock.now());
    }
}

LinkFault CInSim::drain() {
    LinkFault fault = LinkFault::none;
    for (PacketView out = core.queued(); out.size > 0; out = core.queued()) {
        // After a failed send the rest can no longer follow in order.
        if (fault != LinkFault::none) {
            core.sent();
            continue;
        }
        const auto began = clock.now();
        const auto wait = std::clamp(core.send_deadline() - began, std::chrono::milliseconds(0), limits.single_wait);
        const Sent got = transport.send(out.bytes, out.size, wait);
        if (got.fault != LinkFault::none) {
            fault = got.fault;
            core.sent();
        } else if (got.count > 0) {
            core.sent(got.count, clock.now());
        } else if (began >= core.send_deadline()) {
            // Even the last try, begun with nothing left of the limit, moved
            // nothing. (A socket may take bytes before it reports itself
            // writable: Linux reports it so only once a third of its buffer
            // is free, so that try is made, not skipped.)
            core.handle_send_timeout(began);
            return LinkFault::send_stalled;
        }
    }
    return fault;
}

int CInSim::send_bytes(const unsigned char* bytes, std::size_t count) {
    return core.queue(bytes, count, clock.now()) && drain() == LinkFault::none ? 0 : -1;
}

int CInSim::close_link() {
    if (!core.queue_close(clock.now()) || drain() != LinkFault::none) return -1;
    transport.close();
    core.end(LinkFault::no_link);
    return 0;
}
