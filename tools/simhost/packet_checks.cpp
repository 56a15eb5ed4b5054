#include "packet_checks.h"

#include <cstdint>
#include <cstdio>

#include "track_light_board.h"

namespace {

// How a type's Size is judged: a fixed size, or the size its text calls for.
enum class Sizing { Fixed, ButtonText, MessageText };

struct KnownType {
    std::uint8_t type;
    const char* name;
    Sizing sizing;
    int fixed_size;  // Sizing::Fixed only
};

// What the add-on may send: identification, keep-alive answers, requests
// and the close request, chat lines, messages to one connection, button
// deletions, buttons, and the control of the track's start lights.
constexpr KnownType KNOWN[] = {
    {1, "IS_ISI", Sizing::Fixed, 44},      {3, "IS_TINY", Sizing::Fixed, 4},  {13, "IS_MST", Sizing::Fixed, 68},
    {14, "IS_MTC", Sizing::MessageText, 0}, {42, "IS_BFN", Sizing::Fixed, 8}, {45, "IS_BTN", Sizing::ButtonText, 0},
    {oco::TYPE, "IS_OCO", Sizing::Fixed, oco::SIZE},
};

constexpr std::uint8_t TYPE_ISI = 1;
constexpr std::uint8_t TYPE_TINY = 3;
constexpr std::uint8_t TYPE_MST = 13;
// Requests the simulator answers only when their ReqI is not 0.
struct Request {
    std::uint8_t subt;
    const char* name;
};
constexpr Request REQUESTS[] = {
    {13, "TINY_NCN"},  // every connection's IS_NCN
    {14, "TINY_NPL"},  // every player on the track's IS_NPL
    {8, "TINY_GTH"},   // the session clock, SMALL_RTP
};
constexpr std::size_t ISI_INSIM_VER = 8;
// From this InSimVer on the simulator reads every Size as a count of 4-byte
// words; the add-on's packets and this link's framing count bytes.
constexpr int FIRST_VERSION_IN_WORDS = 9;
constexpr int FIRST_VERSION_WITH_OCO = 7;

// IS_MTC: an 8-byte header, then Text with its zero byte, up to 128 bytes,
// zero bytes to the next multiple of 4.
constexpr std::size_t MTC_HEADER = 8;
constexpr std::size_t MTC_TEXT = 128;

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

std::string hex_byte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

//  0 Size 8  1 Type 60  2 ReqI  3 Zero  4 OCOAction  5 Index  6 Identifier  7 Data
// Index and Identifier name lights for SET and UNSET alone, Data only means
// something to SET: a RESET gives back everything whatever they hold.
void check_light_control(const Bytes& packet, int insim_version, std::vector<std::string>& problems) {
    if (insim_version < FIRST_VERSION_WITH_OCO)
        problems.push_back("IS_OCO needs InSim version 7 or later, the add-on identified as version " +
                           std::to_string(insim_version));
    if (packet.size() < oco::SIZE) return;
    const std::uint8_t action = packet[4], index = packet[5], identifier = packet[6], data = packet[7];
    if (action == oco::LIGHTS_RESET) return;
    if (action != oco::LIGHTS_SET && action != oco::LIGHTS_UNSET) {
        problems.push_back("unknown IS_OCO action " + std::to_string(action));
        return;
    }
    if (!names_start_lights(index))
        problems.push_back("IS_OCO Index " + std::to_string(index) + " names no start lights (240, or 149 to 151)");
    else if (index == oco::INDEX_MAIN && identifier != oco::ALL_GROUPS)
        problems.push_back("IS_OCO Identifier " + std::to_string(identifier) + " does not fit the main lights (255)");
    else if (index != oco::INDEX_MAIN && identifier > oco::LAST_GROUP && identifier != oco::ALL_GROUPS)
        problems.push_back("IS_OCO Identifier " + std::to_string(identifier) + " is no group (0 to 63, or 255 for all)");
    if (action == oco::LIGHTS_SET && (data & ~oco::BULB_BITS) != 0)
        problems.push_back("IS_OCO Data " + hex_byte(data) + " sets bits above the low 4");
}

}  // namespace

int insim_version_of(std::uint8_t insim_ver) { return insim_ver == 0 ? INSIM_VERSION_OF_ZERO : insim_ver; }

std::vector<std::string> packet_problems(const Bytes& packet, int insim_version, Framing framing) {
    std::vector<std::string> problems;
    if (packet.empty() || packet[0] == 0) {
        problems.push_back("Size 0: the stream cannot be framed past it");
        return problems;
    }
    // In units of 4 the framed length is the size (the identification may
    // have counted its own in bytes); the Size byte is named with it.
    const std::size_t size = framing == Framing::words ? packet.size() : packet[0];
    const std::string size_named = framing == Framing::words
                                       ? "Size " + std::to_string(packet[0]) + " (" + std::to_string(size) + " bytes)"
                                       : "Size " + std::to_string(size);
    if (packet.size() < 2) {
        problems.push_back("packet of " + std::to_string(packet.size()) + " byte has no type");
        return problems;
    }
    const KnownType* known = find_type(packet[1]);
    if (known == nullptr) {
        problems.push_back("unknown packet type " + std::to_string(packet[1]));
    } else if (known->sizing == Sizing::Fixed && size != static_cast<std::size_t>(known->fixed_size)) {
        problems.push_back(size_named + " does not fit " + known->name + " (" + std::to_string(known->fixed_size) +
                           ")");
    } else if (known->sizing == Sizing::ButtonText) {
        const std::size_t wanted = button_size_for(packet);
        if (size < BTN_HEADER || size != wanted)
            problems.push_back(size_named + " does not fit IS_BTN with its text (" + std::to_string(wanted) + ")");
    } else if (known->sizing == Sizing::MessageText) {
        if (size < MTC_HEADER + 4 || size > MTC_HEADER + MTC_TEXT)
            problems.push_back(size_named + " does not fit IS_MTC (12 to 136)");
        bool terminated = false;
        for (std::size_t i = MTC_HEADER; i < size && i < MTC_HEADER + MTC_TEXT && i < packet.size(); ++i)
            terminated = terminated || packet[i] == 0;
        if (!terminated) problems.push_back("IS_MTC whose Text has no zero byte");
    }
    if (size % 4 != 0) problems.push_back(size_named + " is not a multiple of 4");
    if (known != nullptr && known->type == TYPE_MST && size == 68) {
        bool terminated = false;
        for (std::size_t i = 4; i < 68 && i < packet.size(); ++i) terminated = terminated || packet[i] == 0;
        if (!terminated) problems.push_back("IS_MST whose Msg has no zero byte");
    }
    if (known != nullptr && known->type == TYPE_TINY && packet.size() >= 4 && packet[2] == 0)
        for (const Request& request : REQUESTS)
            if (packet[3] == request.subt)
                problems.push_back(std::string("IS_TINY ") + request.name +
                                   " with ReqI 0 asks for nothing: the simulator answers a non-zero ReqI alone");
    // A simulator that counts in units of 4 is asked for its own versions.
    if (framing == Framing::bytes && known != nullptr && known->type == TYPE_ISI && packet.size() > ISI_INSIM_VER &&
        packet[ISI_INSIM_VER] >= FIRST_VERSION_IN_WORDS) {
        const std::string ver = std::to_string(packet[ISI_INSIM_VER]);
        problems.push_back("IS_ISI InSimVer " + ver + " makes Size count 4-byte words, and the add-on counts bytes");
    }
    if (known != nullptr && known->type == oco::TYPE) check_light_control(packet, insim_version, problems);
    return problems;
}

std::string packet_warning(const Bytes& packet, int insim_version, Framing framing) {
    std::string warning;
    for (const auto& problem : packet_problems(packet, insim_version, framing)) {
        if (!warning.empty()) warning += "; ";
        warning += problem;
    }
    if (!warning.empty()) warning += ": " + to_hex(packet);
    return warning;
}
