// The stand-in's commands, typed at its prompt or read from a script file,
// one a line. Blank lines and lines starting with # are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lights_expectation.h"
#include "screen_expectation.h"

// The name that `view` and `shifti` take for the host's own screen
// (connection 0); no player may join under it.
inline const char* const HOST_NAME = "host";

// The names Tab offers for a command's first argument.
enum class NamesOffered {
    None,            // no name, or a new one (join)
    Players,         // a player who has joined
    PlayersAndHost,  // a player who has joined, or HOST_NAME
};

// One command as the prompt's help, Tab and --help show it.
struct CommandWord {
    const char* word;
    const char* arguments;  // as shown: "NAME TEXT"; empty when it takes none
    const char* help;       // one line, for --help
    bool scripts_only;      // means nothing at the prompt: neither its help nor Tab offers it
    NamesOffered names;     // what Tab completes right after the word
};

// Every command, in the order help and --help list them. parse_command reads
// the words itself; PromptCompletion.OffersExactlyTheCommandsThePromptRuns
// holds the two together.
inline constexpr CommandWord COMMAND_WORDS[] = {
    {"join", "NAME [admin]", "a new connection with player name NAME (admin: an admin's)", false, NamesOffered::None},
    // The add-on learns of it only by asking for every connection (TINY_NCN).
    {"present", "NAME [admin]", "a connection there before the add-on came: no IS_NCN now", false,
     NamesOffered::None},
    {"leave", "NAME", "NAME's connection leaves the server (IS_CNL)", false, NamesOffered::Players},
    {"say", "NAME TEXT", "NAME types TEXT in chat (the rest of the line)", false, NamesOffered::Players},
    // BYTES: \xNN escapes and \\ for one backslash, or hex:5E4C216C757A.
    {"sayraw", "START BYTES", "TextStart START, Msg exactly BYTES (\\xNN, or hex:5E4C)", false, NamesOffered::None},
    // Shift+I clears the add-on's buttons from that screen, or asks for them back.
    {"shifti", "NAME", "NAME presses Shift+I (host: the host)", false, NamesOffered::PlayersAndHost},
    {"view", "NAME", "show NAME's screen here and in pictures (host: the host's)", false, NamesOffered::PlayersAndHost},
    // A joined player takes a car onto the track (IS_NPL), or leaves it (IS_PLL).
    {"drive", "NAME", "NAME goes on the track with a new PLID (IS_NPL)", false, NamesOffered::Players},
    {"spectate", "NAME", "NAME leaves the track (IS_PLL)", false, NamesOffered::Players},
    // IS_CSC at the session clock: the car starts moving, or stops.
    {"go", "NAME", "NAME's car moves off (IS_CSC CSC_START)", false, NamesOffered::Players},
    {"halt", "NAME", "NAME's car stops (IS_CSC CSC_STOP)", false, NamesOffered::Players},
    {"wait", "MS", "(scripts) go on MS milliseconds later", true, NamesOffered::None},
    // Timed to the add-on's start light: SEC seconds after its last lamp turns red or green.
    {"at", "LAMP[+SEC] CMD", "(scripts) CMD SEC seconds after the light's LAMP, red or green, is lit", true,
     NamesOffered::None},
    // The track's start lights, a chat or a button at this moment; a mismatch fails the run.
    {"expect", "lights|chat|button ...", "(scripts) fail unless the lights, a chat or a button show it", true,
     NamesOffered::None},
    {"snapshot", "FILE", "write the screen shown as SVG (FILE.png: also a PNG)", false, NamesOffered::None},
    {"keepalive", "", "send a keep-alive now", false, NamesOffered::None},
    {"carinfo", "on|off", "filler car-information packets every second", false, NamesOffered::None},
    // A link gone dark: the add-on gives up after its silence limit.
    {"mute", "", "send nothing, keep-alives included; the link stays open", false, NamesOffered::None},
    {"unmute", "", "send again, first a version reply held back meanwhile", false, NamesOffered::None},
    {"quit", "", "end the run", false, NamesOffered::None},
    {"help", "", "the commands on one line (also ?)", false, NamesOffered::None},
};

struct Command {
    enum class Kind {
        Join, Present, Leave, Say, SayRaw, ShiftI, View, Drive, Spectate, Go, Halt, Wait, Expect, Snapshot, Keepalive,
        CarInfo, Mute, Quit, Help
    };
    // A script line `at red+SEC COMMAND` runs COMMAND SEC seconds after the
    // last lamp of the add-on's start light turned red (`at green+SEC`: green).
    enum class Moment { Now, Red, Green };
    Kind kind = Kind::Help;
    std::string name;           // Join, Present, Leave, Say, ShiftI, View, Drive, Spectate, Go, Halt
    std::string text;           // Say: the typed text; SayRaw: the Msg bytes; Snapshot: the file
    std::uint8_t text_start = 0;  // SayRaw
    long long ms = 0;           // Wait
    bool on = false;            // CarInfo; Mute: true for mute, false for unmute; Join, Present: an admin
    LightsExpectation lights;   // Expect, when `screen` holds nothing
    std::optional<ScreenExpectation> screen;  // Expect: a chat or a button
    Moment at = Moment::Now;    // when a script runs it: now, or timed to the light
    long long after_ms = 0;     // with Red or Green: this long after the lamp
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

// "say NAME TEXT": the word and its arguments as help shows them.
std::string with_arguments(const CommandWord& command);

// What `help` prints, and an unknown command's error names: the commands the
// prompt runs, but help itself, with their arguments, on one line.
extern const std::string COMMAND_HELP;
