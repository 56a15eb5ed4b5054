#include "packet_reader.h"

#include <cstring>

#include "packets.h"

void PacketReader::reset() {
    start = fill = handed_out = 0;
    current = short_packet;
    current_size = 0;
    current_type = 0;
}

PacketReader::Frame PacketReader::next() {
    start += handed_out;
    handed_out = 0;
    if (start == fill) start = fill = 0;  // nothing held: the next bytes go to the head
    if (fill == start) return Frame::incomplete;
    const std::size_t size = buffer[start];
    // A Size of 0 would consume nothing: the stream can no longer be cut.
    if (size == 0) return Frame::unframeable;
    if (fill - start < size) return Frame::incomplete;

    handed_out = size;
    // A keep-alive is answered and dropped, never handed out: the packet
    // handed out before stays current, also when the answer cannot be sent.
    if (size >= sizeof(IS_TINY) && buffer[start + 1] == TYPE_TINY && buffer[start + 3] == TINY_NONE) {
        return Frame::keep_alive;
    }
    current_size = size;
    current_type = size >= 2 ? buffer[start + 1] : 0;
    if (size < sizeof short_packet) {
        // The bytes it lacks are the next packet's, or left over: read as 0,
        // or a lone byte after a chat line would hand that chat line out again.
        std::memset(short_packet, 0, sizeof short_packet);
        std::memcpy(short_packet, buffer + start, size);
        current = short_packet;
    } else {
        current = buffer + start;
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

void PacketReader::received(std::size_t count) { fill += count; }

std::uint8_t PacketReader::packet_type() const { return current_type; }

const unsigned char* PacketReader::packet_data() const { return packet_type() != 0 ? current : nullptr; }

std::size_t PacketReader::packet_size() const { return current_size; }
