#include "packet_reader.h"

#include <cstring>

void PacketReader::reset() {
    start = fill = handed_out = 0;
    unit = 1;
}

void PacketReader::drop() {
    start += handed_out;
    handed_out = 0;
    if (start == fill) start = fill = 0;  // nothing held: the next bytes go to the head
}

PacketReader::Frame PacketReader::next(PacketView& packet) {
    drop();
    if (fill == start) return Frame::incomplete;
    const std::size_t size = buffer[start] * unit;
    // A Size of 0 would consume nothing: the stream can no longer be cut.
    if (size == 0) return Frame::unframeable;
    if (fill - start < size) return Frame::incomplete;
    handed_out = size;
    packet = {buffer + start, size};
    if (size < sizeof short_packet) {
        // The bytes it lacks are the next packet's, or left over: read as 0,
        // or a lone byte after a chat line would hand that chat line out again.
        std::memset(short_packet, 0, sizeof short_packet);
        std::memcpy(short_packet, buffer + start, size);
        packet.bytes = short_packet;
    }
    return Frame::packet;
}

PacketReader::Space PacketReader::space() {
    // After `incomplete`, what is held is a part of one packet: it moves to
    // the head, so that the packet ends up whole in one piece of the buffer
    // and the rest of it always fits behind it. A packet handed out and not
    // yet dropped stays where it is.
    if (start > 0 && handed_out == 0) {
        std::memmove(buffer, buffer + start, fill - start);
        fill -= start;
        start = 0;
    }
    return {buffer + fill, BUFFER_SIZE - fill};
}
