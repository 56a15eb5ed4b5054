#include "chat_commands.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "button_record.h"
#include "chat_line.h"

namespace {

constexpr std::size_t MSO_HEADER_SIZE = offsetof(IS_MSO, Msg);
constexpr std::size_t MAX_MESSAGE_LEN = sizeof(IS_MSO) - MSO_HEADER_SIZE;

// How many characters from the first "!" on are compared with each word.
// "!web" takes one more than its own length, so it counts only when the
// message ends right after it; the others count whatever follows them.
constexpr std::size_t FB_TAKEN = 3;
constexpr std::size_t LUZ_TAKEN = 4;
constexpr std::size_t R1_TAKEN = 3;
constexpr std::size_t R0_TAKEN = 3;
constexpr std::size_t WEB_TAKEN = 5;

// What may follow a caret at TextStart and is passed over with it: the colour
// codes ^0 to ^9 and the code-page escapes the simulator puts before a text.
constexpr const char* SKIPPED_ESCAPES = "0123456789LGCJETBHSK";

constexpr const char* FACEBOOK_HEAD = "/msg ^3>> ^7Our facebook is: ^7";
constexpr const char* LIGHT_HEAD = "/msg ";
constexpr const char* WEB_HEAD = "/msg ^3>> ^7Web page: ^7";

// The info buttons form a column at the right edge, each under the one before.
constexpr std::uint8_t INFO_FIRST_ID = 10;
constexpr std::uint8_t INFO_LEFT = 150;
constexpr std::uint8_t INFO_FIRST_TOP = 130;
constexpr std::uint8_t INFO_WIDTH = 50;
constexpr std::uint8_t INFO_HEIGHT = 5;
constexpr int INFO_COUNT = 5;

// The message text: Msg up to its first zero byte, and never past the
// packet's Size, because the bytes after it are left over from earlier
// packets. Returns false when the packet is too short to hold Msg at all.
bool take_message_text(const unsigned char* packet, char (&frase)[MAX_MESSAGE_LEN + 1]) {
    const std::size_t size = packet[0];
    if (size < MSO_HEADER_SIZE) return false;
    std::size_t n = 0;
    for (std::size_t i = MSO_HEADER_SIZE; i < size && packet[i] != 0; ++i) {
        frase[n++] = static_cast<char>(packet[i]);
    }
    frase[n] = '\0';
    return true;
}

// Where the command starts: the first "!", which must stand two places after
// the first caret or capital L (whichever comes first), with one character
// of any kind between them. -1 when the text holds no command.
long command_position(const char* frase) {
    const char* bang = std::strchr(frase, '!');
    const char* mark = std::strpbrk(frase, "^L");
    if (bang == nullptr || mark == nullptr) return -1;
    if (bang != mark + 2) return -1;
    return static_cast<long>(bang - frase);
}

// Where the typed text starts in a line as the simulator lays out a player's
// chat: the name, " : ", an escape such as "^L" and the text at TextStart.
// One colour code or code-page escape right at TextStart is passed over, so
// that a layout that points at the escape finds the command too. -1 when
// TextStart lies past the end of the text.
long typed_text_position(const char* frase, std::size_t text_start) {
    const std::size_t len = std::strlen(frase);
    if (text_start >= len) return -1;
    std::size_t at = text_start;
    if (frase[at] == '^' && frase[at + 1] != '\0' && std::strchr(SKIPPED_ESCAPES, frase[at + 1]) != nullptr) at += 2;
    return static_cast<long>(at);
}

// Up to `taken` characters from `from`, fewer where the text ends sooner.
template <std::size_t N>
void take_piece(char (&piece)[N], const char* from, std::size_t taken) {
    static_assert(N > 0, "room for the zero byte");
    std::size_t n = 0;
    for (; n < taken && n < N - 1 && from[n] != '\0'; ++n) piece[n] = from[n];
    piece[n] = '\0';
}

void send_chat_line(CInSim& insim, IS_MST& record, const char* head, const char* value) {
    record = make_chat_record();
    write_chat_line(record, head, value);
    insim.write_packet(&record);
}

void show_info_buttons(CInSim& insim, const Settings& settings) {
    const char* const texts[INFO_COUNT] = {settings.info_line_1, settings.info_line_2, settings.info_line_3,
                                           settings.info_line_4, settings.info_line_5};
    IS_BTN Btn_q1 = make_button_record({INFO_FIRST_ID, ISB_LIGHT, INFO_LEFT, INFO_FIRST_TOP, INFO_WIDTH, INFO_HEIGHT});
    for (int i = 0; i < INFO_COUNT; ++i) {
        Btn_q1.ClickID = static_cast<std::uint8_t>(INFO_FIRST_ID + i);
        Btn_q1.T = static_cast<std::uint8_t>(INFO_FIRST_TOP + INFO_HEIGHT * i);
        // A shorter text must not carry the tail of the one before into the
        // zero bytes that the size rule sends after it.
        std::memset(Btn_q1.Text, 0, sizeof Btn_q1.Text);
        append_button_text(Btn_q1, 0, texts[i]);
        insim.write_packet(&Btn_q1);
    }
}

// Deleted whether or not they are shown: nothing here remembers.
void delete_info_buttons(CInSim& insim) {
    IS_BFN Bfn_q0 = make_deletion_record();
    for (int i = 0; i < INFO_COUNT; ++i) {
        Bfn_q0.ClickID = static_cast<std::uint8_t>(INFO_FIRST_ID + i);
        insim.write_packet(&Bfn_q0);
    }
}

// Compares the words with the text from `command` on, each on its own (they
// differ within their first three characters, so at most one matches), and
// sends the reaction of the one that matches. False when none does.
bool react_to_command(const char* command, const Settings& settings, CInSim& insim, const LightTiming& timing) {
    bool matched = false;
    char cmd_ts[FB_TAKEN + 1];
    take_piece(cmd_ts, command, FB_TAKEN);
    if (std::strcmp(cmd_ts, "!fb") == 0) {
        IS_MST mst_ts;
        send_chat_line(insim, mst_ts, FACEBOOK_HEAD, settings.facebook_text);
        matched = true;
    }

    char cmd_luz[LUZ_TAKEN + 1];
    take_piece(cmd_luz, command, LUZ_TAKEN);
    if (std::strcmp(cmd_luz, "!luz") == 0) {
        IS_MST mst_luz;
        send_chat_line(insim, mst_luz, LIGHT_HEAD, settings.light_message);
        run_start_light(insim, timing);
        matched = true;
    }

    char cmd_q1[R1_TAKEN + 1];
    take_piece(cmd_q1, command, R1_TAKEN);
    if (std::strcmp(cmd_q1, "!r1") == 0) {
        show_info_buttons(insim, settings);
        matched = true;
    }

    char cmd_q0[R0_TAKEN + 1];
    take_piece(cmd_q0, command, R0_TAKEN);
    if (std::strcmp(cmd_q0, "!r0") == 0) {
        delete_info_buttons(insim);
        matched = true;
    }

    char cmd_site[WEB_TAKEN + 1];
    take_piece(cmd_site, command, WEB_TAKEN);
    if (std::strcmp(cmd_site, "!web") == 0) {
        IS_MST mst_site;
        send_chat_line(insim, mst_site, WEB_HEAD, settings.web_text);
        matched = true;
    }
    return matched;
}

}  // namespace

void handle_chat_message(const Settings& settings, CInSim& insim, const LightTiming& timing) {
    const unsigned char* packet = insim.packet_data();
    if (packet == nullptr || packet[1] != TYPE_MSO) return;

    char frase[MAX_MESSAGE_LEN + 1];
    if (!take_message_text(packet, frase)) return;
    // A line that no player typed.
    const std::size_t text_start = packet[offsetof(IS_MSO, TextStart)];
    if (text_start == 0) return;

    // The first rule, "!" two places after the first caret or capital L,
    // keeps every line it ever took. Only a line it finds no command in is
    // read again from TextStart, so no line gets two reactions.
    const long p = command_position(frase);
    if (p >= 0 && react_to_command(frase + p, settings, insim, timing)) return;
    const long typed = typed_text_position(frase, text_start);
    if (typed >= 0) react_to_command(frase + typed, settings, insim, timing);
}
