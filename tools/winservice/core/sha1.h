// SHA-1 (FIPS 180-4), for the one thing the service needs it for: the
// service SID Windows derives from a service's name (service_sid.h). Not
// for anything that must resist an attacker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha1Digest = std::array<std::uint8_t, 20>;

// The digest of `size` bytes at `data`.
Sha1Digest sha1(const void* data, std::size_t size);

// The digest as 40 lower-case hexadecimal digits.
std::string sha1_hex(const Sha1Digest& digest);
