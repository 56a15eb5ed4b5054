// The simulator's packets the reaction times read, built byte by byte from
// their wire layout (not from the add-on's header), and the chat lines the
// add-on answers with, read back with every byte checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex.h"

namespace reaction_packets {

inline void put_u32(Bytes& packet, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) packet[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-byte name field from `name` (zero-filled; a name of 24 bytes fills it
// with no zero byte).
inline void put_name(Bytes& packet, std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < name.size() && i < 24; ++i) packet[at + i] = static_cast<std::uint8_t>(name[i]);
}

// IS_NPL as the simulator sends it, 76 bytes: Size, type 21, ReqI, PLID; UCID
// at 4; PName at 8 to 31; the car's further fields left at zero.
inline Bytes npl(std::uint8_t plid, std::uint8_t ucid, const std::string& name, std::uint8_t reqi = 0) {
    Bytes p = from_hex("4C 15 00 00 00");
    p.resize(76, 0);
    p[2] = reqi;
    p[3] = plid;
    p[4] = ucid;
    put_name(p, 8, name);
    return p;
}

// IS_PLL: 04 17 00 PLID.
inline Bytes pll(std::uint8_t plid) { return Bytes{0x04, 0x17, 0x00, plid}; }

// IS_CPR, 36 bytes: Size, type 20, ReqI, UCID; PName at 4 to 27; a plate of 8.
inline Bytes cpr(std::uint8_t ucid, const std::string& name) {
    Bytes p = from_hex("24 14 00 00");
    p.resize(36, 0);
    p[3] = ucid;
    put_name(p, 4, name);
    return p;
}

// IS_TOC, 8 bytes: Size, type 31, ReqI, PLID, old UCID, new UCID, two spare.
inline Bytes toc(std::uint8_t plid, std::uint8_t old_ucid, std::uint8_t new_ucid) {
    return Bytes{0x08, 0x1F, 0x00, plid, old_ucid, new_ucid, 0x00, 0x00};
}

// SMALL_RTP: 08 04 ReqI 06, then the time in 4 bytes, little-endian.
inline Bytes rtp(std::uint8_t reqi, std::uint32_t time) {
    Bytes p = from_hex("08 04 00 06 00 00 00 00");
    p[2] = reqi;
    put_u32(p, 4, time);
    return p;
}

// IS_CSC, 20 bytes: Size, type 63, ReqI, PLID; CSCAction at 5 (1 start, 0
// stop); Time at 8 to 11; the car's place after it.
inline Bytes csc(std::uint8_t plid, std::uint8_t action, std::uint32_t time) {
    Bytes p = from_hex("14 3F 00 00 00 00 00 00 00 00 00 00 11 22 33 44 55 66 77 88");
    p[3] = plid;
    p[5] = action;
    put_u32(p, 8, time);
    return p;
}

// The text of a chat line the add-on sent: an IS_MST, 44 0D 00 00 and 64
// bytes of Msg, every byte after the text's zero byte zero too.
inline std::string chat_line(const Bytes& packet) {
    EXPECT_EQ(packet.size(), 68u) << to_hex(packet);
    if (packet.size() != 68) return "(not an IS_MST: " + to_hex(packet) + ")";
    EXPECT_EQ(to_hex(Bytes(packet.begin(), packet.begin() + 4)), "44 0d 00 00");
    std::size_t end = 4;
    while (end < 68 && packet[end] != 0) ++end;
    EXPECT_LT(end, 68u) << "Msg ends with a zero byte";
    for (std::size_t i = end; i < 68; ++i) EXPECT_EQ(packet[i], 0) << "byte " << i << " after the text";
    return std::string(packet.begin() + 4, packet.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace reaction_packets
