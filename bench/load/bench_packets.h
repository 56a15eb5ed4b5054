// What the load tool sends, in either framing: the chat lines that carry the
// commands, a new connection, the version reply, and the stream of packets
// that the add-ons ignore.
#pragma once

#include <cstddef>
#include <string>

#include "framed_link.h"

namespace bench_packets {

constexpr std::uint8_t TYPE_TINY = 3;
constexpr std::uint8_t TYPE_SMALL = 4;
constexpr std::uint8_t TYPE_MST = 13;
constexpr std::uint8_t TYPE_NLP = 37;
constexpr std::uint8_t TYPE_MCI = 38;
constexpr std::uint8_t TYPE_BFN = 42;
constexpr std::uint8_t TYPE_BTN = 45;

// A chat line typed by a player: its text puts the command's "!" two places
// after the first caret, which is what makes it a command.
Bytes command(const std::string& word, Framing f);
Bytes new_connection(Framing f);
Bytes version_reply(Framing f);

// The ignored packets, in a fixed cycle of `cycle_length()` packets: mostly
// car information (IS_MCI with 1 to 8 cars, 32 to 228 bytes), and now and
// then a 4-byte IS_TINY reply, an 8-byte IS_SMALL and a 252-byte IS_NLP.
std::size_t cycle_length();
// `count` packets of the cycle back to back, starting at packet `first`.
Bytes ignored_stream(std::size_t first, std::size_t count, Framing f);

}  // namespace bench_packets
