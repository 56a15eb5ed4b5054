// What the link is asked to connect to and identify itself with.
#pragma once

#include <cstdint>

// What the link identifies itself with, in its IS_ISI.
struct Identification {
    const char* program_name;    // IName: its first 15 bytes
    const char* admin_password;  // Admin: its first 16 bytes
    std::uint8_t prefix;         // the character that starts a command
    std::uint16_t flags;         // ISF_ bits
    std::uint16_t interval;      // ms between car-information packets
    // 0 (the simulator then takes the program for version 6), or the
    // version whose packets the program needs; up to 8, Size counts bytes.
    std::uint8_t insim_version;
    // Asks for the version reply (ReqI 1) and waits for it before the link
    // counts as made; without it the link is made as soon as the IS_ISI is
    // out.
    bool await_version;
};

// Where to connect and what to identify with.
struct LinkRequest {
    const char* host;  // a host name or a dotted IPv4 address
    std::uint16_t port;
    Identification identification;
};
