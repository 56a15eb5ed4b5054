/*
 * Turns one typed or scripted line into a Command or an error text, without running anything. A
 * line is cut word by word from the left; the first word picks a branch, and that branch checks
 * the remaining words before it fills in the fields its kind uses. Scripts go through the same
 * parser line by line, so the script-only commands parse here too, and the caller must refuse them
 * at the prompt. The help text comes from COMMAND_WORDS, but the parser compares the words itself,
 * so a new command needs both an entry there and a branch here.
 */
#include "commands.h"

#include <cctype>
#include <sstream>

#include "hex.h"
#include "whole_number.h"

namespace {

// The prompt's commands but help itself: whoever reads the line found it.
std::string help_line() {
    std::string line;
    for (const CommandWord& command : COMMAND_WORDS) {
        // The word becomes a std::string because == on two char pointers would compare addresses,
        // not letters.
        if (command.scripts_only || std::string(command.word) == "help") continue;
        line += (line.empty() ? "" : " | ") + with_arguments(command);
    }
    return line;
}

// The digit's value, 0 to 15, or -1 for any other character; callers test for >= 0 before
// computing with it.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits off the first word; `rest` keeps everything after the one blank
// that follows it, so typed text keeps its own spacing.
std::string first_word(const std::string& line, std::string& rest) {
    std::size_t begin = 0;
    while (begin < line.size() && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    std::size_t end = begin;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // Drops exactly one blank, so "leave Ann" with one blank behind it leaves an empty rest, but
    // with two blanks the rest is " " and counts as an extra argument. `rest` is written before
    // `line` is read for the last time, so the two must be different strings.
    rest = end < line.size() ? line.substr(end + 1) : "";
    return line.substr(begin, end - begin);
}

// "2", "0.3", "12.25": seconds with at most three decimals, into ms.
bool seconds_in_ms(const std::string& text, long long& ms) {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    long long seconds = 0, part = 0;
    if (!whole_number(whole, 3600, seconds)) return false;
    // The length is checked as well as the value: "0001" is worth no more than 999 but has four
    // decimals, which the scaling below could not express in milliseconds.
    if (point != std::string::npos && (fraction.empty() || fraction.size() > 3 || !whole_number(fraction, 999, part)))
        return false;
    // Scales the decimals to thousandths by their count: in "12.25" the part 25 has two digits, is
    // multiplied once to 250, and gives 12250 ms. Without a point the part is 0 and stays 0.
    for (std::size_t digits = fraction.size(); digits < 3; ++digits) part *= 10;
    ms = seconds * 1000 + part;
    return true;
}

// "red", "red+2", "green+0.3": the lamp and how long after it.
bool light_moment(const std::string& text, Command::Moment& moment, long long& after_ms) {
    const std::size_t plus = text.find('+');
    const std::string lamp = text.substr(0, plus);
    if (lamp == "red") moment = Command::Moment::Red;
    else if (lamp == "green") moment = Command::Moment::Green;
    else return false;
    after_ms = 0;
    // The test for npos must come first: npos + 1 wraps to 0, and the lamp's name itself would be
    // read as seconds.
    return plus == std::string::npos || seconds_in_ms(text.substr(plus + 1), after_ms);
}

}  // namespace

std::string with_arguments(const CommandWord& command) {
    std::string shown = command.word;
    if (*command.arguments != '\0') shown += std::string(" ") + command.arguments;
    return shown;
}

// Filled during static initialization, so code that runs before main in another source file may
// still find it empty.
const std::string COMMAND_HELP = help_line();

std::optional<std::string> unescape_bytes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
                   hex_digit(text[i + 3]) >= 0) {
            // "\x5e" gives 5 * 16 + 14 = 94, the caret. The loop's own ++i steps over the fourth
            // character of the escape.
            out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// At most one of `command` and `error` is set on return, and neither for a blank or comment line,
// so callers look at the error first and then at whether there is a command.
ParsedLine parse_command(const std::string& raw) {
    std::string line = raw;
    // std::getline removes only the line feed; a script with CR LF line ends would otherwise carry
    // the CR into its last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string rest;
    const std::string word = first_word(line, rest);
    ParsedLine parsed;
    if (word.empty() || word[0] == '#') return parsed;

    Command command;
    std::string arg_rest;
    const std::string arg = first_word(rest, arg_rest);
    if (word == "join" || word == "present") {
        std::string after_admin;
        const std::string admin = first_word(arg_rest, after_admin);
        if (arg.empty() || (!admin.empty() && admin != "admin") || !after_admin.empty()) {
            parsed.error = word + " wants one name, then admin or nothing";
            return parsed;
        }
        command.kind = word == "join" ? Command::Kind::Join : Command::Kind::Present;
        command.name = arg;
        command.on = admin == "admin";
    } else if (word == "leave") {
        if (arg.empty() || !arg_rest.empty()) {
            parsed.error = "leave wants one name";
            return parsed;
        }
        command.kind = Command::Kind::Leave;
        command.name = arg;
    } else if (word == "say") {
        if (arg.empty()) {
            parsed.error = "say wants a name and a text";
            return parsed;
        }
        command.kind = Command::Kind::Say;
        command.name = arg;
        command.text = arg_rest;
    } else if (word == "sayraw") {
        long long start = 0;
        // The limit of 255 is what makes the cast to one byte below lossless.
        if (!whole_number(arg, 255, start)) {
            parsed.error = "sayraw wants a TextStart of 0 to 255, then the bytes";
            return parsed;
        }
        command.kind = Command::Kind::SayRaw;
        command.text_start = static_cast<std::uint8_t>(start);
        // The prefix is tested before the escapes, so a message whose own bytes begin with "hex:"
        // has to be written with an escape, such as \x68ex:.
        if (arg_rest.compare(0, 4, "hex:") == 0) {
            const std::string digits = arg_rest.substr(4);
            std::size_t count = 0;
            bool clean = true;
            for (char c : digits) {
                if (hex_digit(c) >= 0) ++count;
                else if (c != ' ') clean = false;
            }
            // Only digits are counted, so blanks may separate them: "5E 4C" counts 4 and passes,
            // "5E4" counts 3 and is refused.
            if (!clean || count % 2 != 0) {
                parsed.error = "sayraw hex: wants pairs of hex digits";
                return parsed;
            }
            const Bytes bytes = from_hex(digits);
            command.text.assign(bytes.begin(), bytes.end());
        } else {
            auto bytes = unescape_bytes(arg_rest);
            if (!bytes) {
                parsed.error = "sayraw: a backslash must start \\xNN or \\\\";
                return parsed;
            }
            command.text = *bytes;
        }
    } else if (word == "at") {
        Command::Moment moment = Command::Moment::Now;
        long long after_ms = 0;
        if (!light_moment(arg, moment, after_ms) || arg_rest.empty()) {
            parsed.error = "at wants red or green, +SECONDS if later (at most 3 decimals), then a command";
            return parsed;
        }
        // The rest of the line is parsed as a command of its own, and an error in it is returned
        // with that command's wording.
        ParsedLine timed = parse_command(arg_rest);
        if (!timed.error.empty()) return timed;
        // A blank or comment after the moment yields no command, and a nested `at` shows by a
        // moment other than Now.
        if (!timed.command || timed.command->kind == Command::Kind::Wait || timed.command->at != Command::Moment::Now) {
            parsed.error = "at wants a command after the moment (not wait, nor another at)";
            return parsed;
        }
        // For "at red+2 go Ann" the Go command with its name is kept whole, and only the moment
        // Red and the 2000 ms are added.
        command = *timed.command;
        command.at = moment;
        command.after_ms = after_ms;
        parsed.command = command;
        return parsed;
    } else if (word == "drive" || word == "spectate" || word == "go" || word == "halt") {
        if (arg.empty() || !arg_rest.empty()) {
            parsed.error = word + " wants one name";
            return parsed;
        }
        command.kind = word == "drive" ? Command::Kind::Drive
                       : word == "spectate" ? Command::Kind::Spectate
                       : word == "go" ? Command::Kind::Go
                                      : Command::Kind::Halt;
        command.name = arg;
    } else if (word == "shifti" || word == "view") {
        if (arg.empty() || !arg_rest.empty()) {
            parsed.error = word + " wants one name";
            return parsed;
        }
        command.kind = word == "view" ? Command::Kind::View : Command::Kind::ShiftI;
        command.name = arg;
    } else if (word == "wait") {
        if (!whole_number(arg, 24LL * 3600 * 1000, command.ms) || !arg_rest.empty()) {
            parsed.error = "wait wants milliseconds";
            return parsed;
        }
        command.kind = Command::Kind::Wait;
    } else if (word == "expect") {
        if (arg == "lights") {
            // The expectation parsers put their message straight into parsed.error, so a failure
            // returns it as it is. `screen` stays empty here, which is how Host::expect knows to
            // compare the lights.
            auto lights = parse_lights_expectation(arg_rest, parsed.error);
            if (!lights) return parsed;
            command.lights = *lights;
        } else if (arg == "chat" || arg == "button") {
            command.screen = parse_screen_expectation(arg, arg_rest, parsed.error);
            if (!command.screen) return parsed;
        } else {
            parsed.error = "expect wants lights, chat or button, then what they show";
            return parsed;
        }
        command.kind = Command::Kind::Expect;
    } else if (word == "snapshot") {
        if (arg.empty() || !arg_rest.empty()) {
            parsed.error = "snapshot wants one file name";
            return parsed;
        }
        command.kind = Command::Kind::Snapshot;
        command.text = arg;
    } else if (word == "keepalive" && arg.empty()) {
        // From here on the argument checks are part of the branch conditions, so a known word with
        // wrong arguments, such as "mute now", falls through to the unknown-command error.
        command.kind = Command::Kind::Keepalive;
    } else if (word == "carinfo" && (arg == "on" || arg == "off") && arg_rest.empty()) {
        command.kind = Command::Kind::CarInfo;
        command.on = arg == "on";
    } else if ((word == "mute" || word == "unmute") && arg.empty()) {
        command.kind = Command::Kind::Mute;
        command.on = word == "mute";
    } else if (word == "quit" && arg.empty()) {
        command.kind = Command::Kind::Quit;
    } else if ((word == "help" || word == "?") && arg.empty()) {
        command.kind = Command::Kind::Help;
    } else {
        parsed.error = "unknown command \"" + line + "\" (" + COMMAND_HELP + ")";
        return parsed;
    }
    parsed.command = command;
    return parsed;
}

ParsedScript parse_script(const std::string& text) {
    ParsedScript script;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        ParsedLine parsed = parse_command(line);
        if (!parsed.error.empty()) {
            script.error = "line " + std::to_string(number) + ": " + parsed.error;
            // Drops the commands read so far, so a script with an error never comes back half
            // filled.
            script.commands.clear();
            return script;
        }
        if (parsed.command) {
            // A number above 0 also tells Host::execute that a command came from a script; typed
            // commands keep 0.
            parsed.command->line = number;
            script.commands.push_back(*parsed.command);
        }
    }
    return script;
}
