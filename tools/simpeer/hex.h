// Bytes as tests and tools write them by hand and show them in messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Lower-case hex with spaces, for messages: "10 2d 01 ff".
std::string to_hex(const Bytes& bytes);
// Parses "10 2D 01 FF" (spaces optional) into bytes.
Bytes from_hex(const std::string& hex);
// `a` followed by `b`: packets sent together, in one piece.
Bytes concat(Bytes a, const Bytes& b);
