// Where the add-on's packets go, and how a received packet is handed on.
// The handlers of the app write into a PacketSink and read a PacketView;
// only the program's spine knows that the sink is the link (CInSim), so the
// handlers can be run and checked with no socket at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A received packet, read in place: its bytes and its Size. Bytes past the
// Size are not the packet's (they are the next packet's, or left over) and
// are never to be read. An empty view (no bytes) stands for no packet.
struct PacketView {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;

    // The type byte; 0 for no packet and for one too short to hold it.
    std::uint8_t type() const { return bytes != nullptr && size >= 2 ? bytes[1] : 0; }
};

// Takes whole packet records and sends them on. One function, write_packet,
// which sends a record's first Size bytes as they are: whoever built the
// record set its Size.
class PacketSink {
public:
    // `Record` is a layout of packets.h, whose byte 0 is its Size. 0 when
    // sent, -1 when the send failed. The app never looks at the result: a
    // broken link shows at the next read.
    template <typename Record>
    int write_packet(const Record* record) {
        static_assert(std::is_standard_layout<Record>::value && offsetof(Record, Size) == 0 &&
                          sizeof record->Size == 1,
                      "a packet record begins with its Size byte");
        return send_bytes(reinterpret_cast<const unsigned char*>(record), record->Size);
    }

protected:
    PacketSink() = default;
    PacketSink(const PacketSink&) = default;
    PacketSink& operator=(const PacketSink&) = default;
    ~PacketSink() = default;

private:
    // Sends `count` bytes from `bytes`: 0 when sent, -1 on failure.
    virtual int send_bytes(const unsigned char* bytes, std::size_t count) = 0;
};
