/*
 * Converts between bytes and hex text, with the parser accepting what the printer writes, and
 * joins byte strings.
 */
#include "hex.h"

#include <cstdio>

std::string to_hex(const Bytes& bytes) {
    std::string out;
    // Room for a space, two digits and the terminating zero.
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, i == 0 ? "%02x" : " %02x", bytes[i]);
        out += cell;
    }
    return out;
}

Bytes from_hex(const std::string& hex) {
    Bytes out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        // Digits pair up across skipped characters, so "1 0" gives 0x10.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
