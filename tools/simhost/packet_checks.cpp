#include "packet_checks.h"

#include <cstdint>

namespace {

struct KnownType {
    std::uint8_t type;
    const char* name;
    int fixed_size;  // 0: IS_BTN, sized by its text
};

// What the add-on may send: identification, keep-alive answers and the
// close request, chat lines, button deletions and buttons.
constexpr KnownType KNOWN[] = {
    {1, "IS_ISI", 44}, {3, "IS_TINY", 4}, {13, "IS_MST", 68}, {42, "IS_BFN", 8}, {45, "IS_BTN", 0},
};

constexpr std::size_t BTN_HEADER = 12;
constexpr std::size_t BTN_TEXT = 240;

// The size an IS_BTN must have: the header, its text up to the first zero
// byte, then zero bytes up to the next multiple of 4 (none when the text
// already ends on one).
std::size_t button_size_for(const Bytes& packet) {
    std::size_t n = 0;
    while (n < BTN_TEXT && BTN_HEADER + n < packet.size() && packet[BTN_HEADER + n] != 0) ++n;
    return BTN_HEADER + (n + 3) / 4 * 4;
}

const KnownType* find_type(std::uint8_t type) {
    for (const auto& known : KNOWN)
        if (known.type == type) return &known;
    return nullptr;
}

}  // namespace

std::vector<std::string> packet_problems(const Bytes& packet) {
    std::vector<std::string> problems;
    if (packet.empty() || packet[0] == 0) {
        problems.push_back("Size 0: the stream cannot be framed past it");
        return problems;
    }
    const std::size_t size = packet[0];
    if (packet.size() < 2) {
        problems.push_back("packet of " + std::to_string(packet.size()) + " byte has no type");
        return problems;
    }
    const KnownType* known = find_type(packet[1]);
    if (known == nullptr) {
        problems.push_back("unknown packet type " + std::to_string(packet[1]));
    } else if (known->fixed_size != 0 && size != static_cast<std::size_t>(known->fixed_size)) {
        problems.push_back("Size " + std::to_string(size) + " does not fit " + known->name + " (" +
                           std::to_string(known->fixed_size) + ")");
    } else if (known->fixed_size == 0) {
        const std::size_t wanted = button_size_for(packet);
        if (size < BTN_HEADER || size != wanted)
            problems.push_back("Size " + std::to_string(size) + " does not fit IS_BTN with its text (" +
                               std::to_string(wanted) + ")");
    }
    if (size % 4 != 0) problems.push_back("Size " + std::to_string(size) + " is not a multiple of 4");
    if (known != nullptr && known->type == 13 && size == 68) {
        bool terminated = false;
        for (std::size_t i = 4; i < 68 && i < packet.size(); ++i) terminated = terminated || packet[i] == 0;
        if (!terminated) problems.push_back("IS_MST whose Msg has no zero byte");
    }
    return problems;
}

std::string packet_warning(const Bytes& packet) {
    std::string warning;
    for (const auto& problem : packet_problems(packet)) {
        if (!warning.empty()) warning += "; ";
        warning += problem;
    }
    if (!warning.empty()) warning += ": " + to_hex(packet);
    return warning;
}
