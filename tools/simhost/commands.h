// The stand-in's commands, typed at its prompt or read from a script file,
// one a line:
//   join NAME               a new connection with player name NAME
//   say NAME TEXT           NAME types TEXT in chat (the rest of the line)
//   sayraw START BYTES      a chat line with exactly these Msg bytes and
//                           TextStart START; BYTES is text with \xNN escapes
//                           (a doubled backslash is one), or hex:5E4C216C757A
//   wait MS                 (scripts) go on MS milliseconds later
//   snapshot FILE           write the screen as SVG (FILE.png: also a PNG)
//   keepalive               send a keep-alive now
//   carinfo on|off          filler car-information packets every second
//   mute / unmute           send nothing at all, keep-alives included, while
//                           the connection stays open (a link gone dark);
//                           unmute sends a version reply held back meanwhile
//   quit                    end the run
// Blank lines and lines starting with # are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Command {
    enum class Kind { Join, Say, SayRaw, Wait, Snapshot, Keepalive, CarInfo, Mute, Quit, Help };
    Kind kind = Kind::Help;
    std::string name;           // Join, Say
    std::string text;           // Say: the typed text; SayRaw: the Msg bytes; Snapshot: the file
    std::uint8_t text_start = 0;  // SayRaw
    long long ms = 0;           // Wait
    bool on = false;            // CarInfo; Mute: true for mute, false for unmute
    int line = 0;               // where it stands in a script
};

// One line: a command, nothing (blank or comment), or an error text.
struct ParsedLine {
    std::optional<Command> command;
    std::string error;
};
ParsedLine parse_command(const std::string& line);

// A whole script; the first error stops it, with its line number.
struct ParsedScript {
    std::vector<Command> commands;
    std::string error;
};
ParsedScript parse_script(const std::string& text);

// "\x5e" and "\\" escapes into bytes; nothing when an escape is broken.
std::optional<std::string> unescape_bytes(const std::string& text);

extern const char* const COMMAND_HELP;
