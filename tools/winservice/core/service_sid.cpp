/*
 * Hashes the upper-cased UTF-16LE form of a service's name and appends the digest's five words to
 * S-1-5-80.
 */
#include "service_sid.h"

#include <vector>

#include "sha1.h"

std::string service_sid(const std::string& service_name) {
    std::vector<std::uint8_t> utf16le;
    for (char c : service_name) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        utf16le.push_back(static_cast<std::uint8_t>(upper));
        utf16le.push_back(0);
    }
    const Sha1Digest digest = sha1(utf16le.data(), utf16le.size());
    std::string sid = "S-1-5-80";
    for (int i = 0; i < 5; ++i) {
        // The lowest byte comes first: digest bytes 01 02 00 00 make 513.
        const std::uint32_t word = std::uint32_t(digest[4 * i]) | (std::uint32_t(digest[4 * i + 1]) << 8) |
                                   (std::uint32_t(digest[4 * i + 2]) << 16) | (std::uint32_t(digest[4 * i + 3]) << 24);
        sid += "-" + std::to_string(word);
    }
    return sid;
}
