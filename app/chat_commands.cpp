#include "chat_commands.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "button_record.h"
#include "chat_line.h"
#include "player_line.h"

namespace {

constexpr std::size_t MSO_HEADER_SIZE = offsetof(IS_MSO, Msg);
constexpr std::size_t MAX_MESSAGE_LEN = sizeof(IS_MSO) - MSO_HEADER_SIZE;

// What may follow a caret at TextStart and is passed over with it: the colour
// codes ^0 to ^9 and the code-page escapes the simulator puts before a text.
constexpr const char* SKIPPED_ESCAPES = "0123456789LGCJETBHSK";

// The info buttons form a column at the right edge, each under the one before.
// ClickID 10 is also the light's last lamp: a start light takes the first info button away.
constexpr std::uint8_t INFO_FIRST_ID = 10;
constexpr std::uint8_t INFO_LEFT = 150;
constexpr std::uint8_t INFO_FIRST_TOP = 130;
constexpr std::uint8_t INFO_WIDTH = 50;
constexpr std::uint8_t INFO_HEIGHT = 5;
constexpr int INFO_COUNT = 5;

// The message text is Msg up to its first zero byte. `frase` takes every
// byte of Msg within the packet's Size, what follows the text's zero byte
// too, and zero bytes after the Size, because the bytes there are the next
// packet's or left over. So no byte of it is ever unset, and a search that
// ran past the text's end would find what the simulator sent there, never
// stale bytes. Returns false when the packet is too short to hold Msg at all.
bool take_message_text(PacketView packet, char (&frase)[MAX_MESSAGE_LEN + 1]) {
    if (packet.size < MSO_HEADER_SIZE) return false;
    std::size_t n = 0;
    for (std::size_t i = MSO_HEADER_SIZE; i < packet.size && n < MAX_MESSAGE_LEN; ++i) {
        frase[n++] = static_cast<char>(packet.bytes[i]);
    }
    std::memset(frase + n, 0, sizeof frase - n);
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

// What a reaction may need besides the sink and the settings: who typed the
// line, what is known of the connections, and what the light pauses on and
// draws its delay from.
struct CommandContext {
    std::uint8_t sender;  // UCID of the IS_MSO
    const ConnectionTable& connections;
    Clock& clock;
    const RandomSource& next_random;
    ReactionReferee* referee;  // the reaction times' referee, or none when they are off
};

// Every reaction has this shape, so that one table holds them all; each
// takes from the settings and the context what it needs.
void post_facebook_line(PacketSink& sink, const Settings& settings, const CommandContext&) {
    const IS_MST mst_ts = make_chat_line(FACEBOOK_REPLY, settings);  // mst_ts: the !fb reply
    sink.write_packet(&mst_ts);
}

// With `light_from = admins` a player who is no admin gets one line of his
// own and no light; everyone else, and everyone with `anyone`, the light.
void post_light_line_and_run_light(PacketSink& sink, const Settings& settings, const CommandContext& context) {
    if (settings.light_from == LightFrom::admins && !context.connections.is_admin(context.sender)) {
        const IS_MTC mtc = make_player_line(context.sender, ADMINS_ONLY_LIGHT_LINE);
        sink.write_packet(&mtc);
        return;
    }
    const IS_MST mst_luz = make_chat_line(LIGHT_REPLY, settings);  // mst_luz: the !luz reply
    sink.write_packet(&mst_luz);  // before the light's first button
    run_start_light(sink, context.clock, context.next_random, settings.track_lights, context.referee);
}

void show_info_buttons(PacketSink& sink, const Settings& settings, const CommandContext&) {
    const char* const texts[INFO_COUNT] = {settings.info_line_1, settings.info_line_2, settings.info_line_3,
                                           settings.info_line_4, settings.info_line_5};
    for (int i = 0; i < INFO_COUNT; ++i) {
        const auto click_id = static_cast<std::uint8_t>(INFO_FIRST_ID + i);
        const auto top = static_cast<std::uint8_t>(INFO_FIRST_TOP + INFO_HEIGHT * i);
        // Btn_q1: one info button, each under the one before.
        const IS_BTN Btn_q1 = make_button_record({click_id, ISB_LIGHT, INFO_LEFT, top, INFO_WIDTH, INFO_HEIGHT}, texts[i]);
        sink.write_packet(&Btn_q1);
    }
}

// Deleted whether or not they are shown: nothing here remembers.
void delete_info_buttons(PacketSink& sink, const Settings&, const CommandContext&) {
    for (int i = 0; i < INFO_COUNT; ++i) {
        // Bfn_q0: the deletion of one info button.
        const IS_BFN Bfn_q0 = make_deletion_record(static_cast<std::uint8_t>(INFO_FIRST_ID + i));
        sink.write_packet(&Bfn_q0);
    }
}

void post_web_line(PacketSink& sink, const Settings& settings, const CommandContext&) {
    const IS_MST mst_site = make_chat_line(WEB_REPLY, settings);  // mst_site: the !web reply
    sink.write_packet(&mst_site);
}

struct ChatCommand {
    const char* word;
    // Characters from the "!" on that are compared with the word: its own
    // length when anything may follow it, one more when the message must end
    // right after it.
    std::size_t taken;
    void (*react)(PacketSink& sink, const Settings& settings, const CommandContext& context);
};

// Tested in this order, each whatever the others gave. The words differ
// within their first three characters, so at most one matches.
constexpr ChatCommand COMMANDS[] = {
    {"!fb", 3, post_facebook_line},
    {"!luz", 4, post_light_line_and_run_light},
    {"!r1", 3, show_info_buttons},
    {"!r0", 3, delete_info_buttons},
    {"!web", 5, post_web_line},  // counts only when nothing follows it
};

// The greeting and welcome lines tell players the words of COMMANDS, in an
// order of their own (COMMANDS_LINE, app/chat_texts.h). These checks keep the
// two in step at compile time, so a word added, renamed or dropped on one
// side only does not build.

// True when the `count` characters at `text` are those of `word`; stops at
// the first difference, so never reads past the end of a shorter `text`.
constexpr bool starts_with(const char* text, const char* word, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] != word[i]) return false;
    }
    return true;
}

constexpr std::size_t length_of(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// True when `word` stands in `line` as a word of its own: after a space or a
// colour code ("^3"), and before a space or the end, so "!r1" is not found
// in "!r10".
constexpr bool line_names(const char* line, const char* word) {
    const std::size_t n = length_of(word);
    for (std::size_t i = 0; line[i] != '\0'; ++i) {
        if (!starts_with(line + i, word, n)) continue;
        const bool after_gap = i > 0 && (line[i - 1] == ' ' || (i >= 2 && line[i - 2] == '^'));
        const bool before_gap = line[i + n] == '\0' || line[i + n] == ' ';
        if (after_gap && before_gap) return true;
    }
    return false;
}

constexpr std::size_t count_of(const char* line, char c) {
    std::size_t n = 0;
    for (std::size_t i = 0; line[i] != '\0'; ++i) n += line[i] == c ? 1 : 0;
    return n;
}

// Every word of COMMANDS is named in the line, and the line names no other:
// it holds exactly as many "!" as COMMANDS has rows.
constexpr bool commands_line_matches_table() {
    for (const ChatCommand& row : COMMANDS) {
        if (!line_names(COMMANDS_LINE, row.word)) return false;
    }
    return count_of(COMMANDS_LINE, '!') == sizeof COMMANDS / sizeof COMMANDS[0];
}
static_assert(commands_line_matches_table(),
              "COMMANDS_LINE (app/chat_texts.h) must name every word of COMMANDS, and no other");

constexpr std::size_t longest_taken() {
    std::size_t longest = 0;
    for (const ChatCommand& row : COMMANDS) longest = row.taken > longest ? row.taken : longest;
    return longest;
}

// Compares every word of the table with the text from `command` on and sends
// the reaction of the one that matches. False when none does.
bool react_to_command(const char* command, const Settings& settings, PacketSink& sink,
                      const CommandContext& context) {
    bool matched = false;
    for (const ChatCommand& row : COMMANDS) {
        char cmd_ts[longest_taken() + 1];  // the piece of the text compared with the row's word
        take_piece(cmd_ts, command, row.taken);
        if (std::strcmp(cmd_ts, row.word) != 0) continue;
        row.react(sink, settings, context);
        matched = true;
    }
    return matched;
}

}  // namespace

void handle_chat_message(PacketView packet, const Settings& settings, const ConnectionTable& connections,
                         PacketSink& sink, Clock& clock, const RandomSource& next_random,
                         ReactionReferee* referee) {
    if (packet.type() != TYPE_MSO) return;

    char frase[MAX_MESSAGE_LEN + 1];  // the message text
    if (!take_message_text(packet, frase)) return;
    // A line that no player typed.
    const std::size_t text_start = packet.bytes[offsetof(IS_MSO, TextStart)];
    if (text_start == 0) return;
    const CommandContext context{packet.bytes[offsetof(IS_MSO, UCID)], connections, clock, next_random, referee};

    // Two rules, tried in this order. The first, "!" two places after the
    // first caret or capital L, keeps every line it ever took; only a line it
    // finds no command in is read again from TextStart, so no line gets two
    // reactions.
    const long command_at = command_position(frase);
    if (command_at >= 0 && react_to_command(frase + command_at, settings, sink, context)) return;
    const long typed_at = typed_text_position(frase, text_start);
    if (typed_at >= 0) react_to_command(frase + typed_at, settings, sink, context);
}
