// A packet sink that keeps what it is given: each record as the bytes that
// would go on the wire (its first Size bytes). "Nothing was sent" is an
// empty list, with no link and no quiet window to wait out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "packet_sink.h"

class RecordingSink final : public PacketSink {
public:
    using Packet = std::vector<std::uint8_t>;

    // Every packet written since the last take(), in order; the list is
    // emptied.
    std::vector<Packet> take() {
        std::vector<Packet> taken;
        taken.swap(packets);
        return taken;
    }
    const std::vector<Packet>& sent() const { return packets; }

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override {
        packets.emplace_back(bytes, bytes + count);
        return 0;
    }

    std::vector<Packet> packets;
};

// `packet`'s bytes as a view with the Size its byte 0 gives, as the reader
// hands out a whole packet; empty for no bytes.
inline PacketView view_of(const std::vector<std::uint8_t>& packet) {
    if (packet.empty()) return PacketView{};
    return PacketView{packet.data(), packet[0]};
}
