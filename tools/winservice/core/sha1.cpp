/*
 * Computes SHA-1 over a buffer in memory. sha1 keeps five running words, feeds compress the whole
 * 64-byte blocks straight from the input and then a padded copy of what is left, and writes the
 * words out most significant byte first. No state outlives a call.
 */
#include "sha1.h"

#include <vector>

namespace {

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the calls here use 1, 5 and
// 30.
std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One 64-byte block into the running state h.
void compress(std::uint32_t h[5], const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = (std::uint32_t(block[4 * t]) << 24) | (std::uint32_t(block[4 * t + 1]) << 16) |
               (std::uint32_t(block[4 * t + 2]) << 8) | std::uint32_t(block[4 * t + 3]);
    for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        std::uint32_t k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t next = rotl(a, 5) + f + e + k + w[t];
        // The order matters: from e down to a, each word takes its neighbour's old value, and next
        // was computed before any of them changed.
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = next;
    }
    // Added, not assigned, so the result depends on the blocks before this one.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

Sha1Digest sha1(const void* data, std::size_t size) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t whole = size - size % 64;
    for (std::size_t i = 0; i < whole; i += 64) compress(h, bytes + i);
    // The rest, a 1 bit, zeros, and the length in bits as 64 bits big-endian:
    // one block, or two when the rest leaves no room for the length.
    std::vector<std::uint8_t> tail(bytes + whole, bytes + size);
    // A rest of 56 bytes takes two blocks: this byte makes 57, zeros fill up to 120, and the
    // length ends it at 128. Empty input still gives one block.
    tail.push_back(0x80);
    while (tail.size() % 64 != 56) tail.push_back(0);
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int shift = 56; shift >= 0; shift -= 8) tail.push_back(static_cast<std::uint8_t>(bits >> shift));
    for (std::size_t i = 0; i < tail.size(); i += 64) compress(h, tail.data() + i);
    Sha1Digest digest;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
    return digest;
}

std::string sha1_hex(const Sha1Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}
