/*
 * Turns the command line into a HostConfig and builds the help text that main prints. The words
 * are read in one pass from left to right, each branch checking its value and storing it. What
 * depends on several options together, such as the port for a started add-on or the connection
 * limit, is settled only after the pass, so the order of the options does not matter there. The
 * first bad word ends the parse with an error text.
 */
#include "options.h"

#include "commands.h"
#include "whole_number.h"

namespace {

// Both lists' help starts in this column, after a blank at least.
constexpr std::size_t HELP_COLUMN = 24;

// Written by hand, unlike the command list below it: a new option needs a row here as well as a
// branch in parse_options, and the defaults named here must follow those in the code.
const char* const OPTIONS =
    "usage: simhost [options]\n"
    "Plays the simulator's side of the InSim link on 127.0.0.1 and shows what the\n"
    "players would see.\n"
    "  --port N              listen on port N (default 29999; 0: any free port)\n"
    "  --run PROGRAM         start the add-on in a temporary directory ...\n"
    "  --settings FILE       ... with a copy of FILE pointed at the stand-in\n"
    "  --script FILE         run a timeline, then exit 0 only if all went well\n"
    "  --snapshot MS:FILE    picture of the screen shown MS ms after the connection\n"
    "                        (and FILE.png beside it when rsvg-convert is installed)\n"
    "  --version TEXT        Version text of the version reply (default 0.7F)\n"
    "  --insim-version N     InSim version of the version reply whatever was asked\n"
    "                        (default: the one asked for, 6 for 0, up to 10)\n"
    "  --size-units N        what a Size byte counts: 1 byte (default) or 4, a\n"
    "                        simulator that answers version 10 in units of 4\n"
    "  --keepalive SEC       a keep-alive every SEC seconds (default 30; 0: none)\n"
    "  --carinfo             filler car-information packets every second\n"
    "  --say-layout LAYOUT   how `say` lays out Msg (default \"{name} : ^L{text}\",\n"
    "                        as the simulator does; \"^8{text}\" the old layout)\n"
    "  --admin PASSWORD      refuse an identification with another admin password:\n"
    "                        close the link without a version reply (default: any)\n"
    "  --connect-limit SEC   give up when the add-on has not connected by then\n"
    "                        (default 30 with --run, 60 with --script, else never)\n"
    "  --view / --no-view    the live terminal view (default: when on a terminal)\n";

std::string usage_text() {
    std::string usage = std::string(OPTIONS) + "Commands, at the prompt or one a line in a script:\n";
    for (const CommandWord& command : COMMAND_WORDS) {
        std::string row = "  " + with_arguments(command);
        // Pads to the column, or by one blank when the row is too long: 10 characters grow to 24,
        // 30 grow to 31.
        row.resize(HELP_COLUMN > row.size() + 1 ? HELP_COLUMN : row.size() + 1, ' ');
        usage += row + command.help + "\n";
    }
    return usage;
}

}  // namespace

const std::string USAGE = usage_text();

// Expects the arguments without the program's name. When `error` is set, `config` holds only what
// was read before the bad word and lacks the defaults set at the end.
ParsedOptions parse_options(const std::vector<std::string>& args, bool stdout_is_terminal) {
    ParsedOptions parsed;
    HostConfig& config = parsed.config;
    bool port_given = false;
    // -1 means neither view option was given; otherwise the last one wins, as 0 or 1.
    int view = -1;
    auto fail = [&parsed](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        const std::string value = has_value ? args[i + 1] : "";
        long long number = 0;
        if (arg == "-h" || arg == "--help") {
            // Parsing goes on, so a later word can still set `error`; main looks at `help` first.
            parsed.help = true;
        } else if (arg == "--view" || arg == "--no-view") {
            view = arg == "--view";
        } else if (arg == "--carinfo") {
            config.stand_in.car_info = true;
        } else if (!has_value) {
            // Options without a value must be tested above this line, or they would fail as the
            // last word. Below it a next word exists, and it is taken as the value even if it
            // begins with "--".
            return fail("unknown option or missing value: " + arg);
        } else if (arg == "--port") {
            if (!whole_number(value, 65535, number)) return fail("--port wants 0 to 65535");
            config.port = static_cast<std::uint16_t>(number);
            // Kept apart from the number, since an explicit 29999 looks the same as the default.
            port_given = true;
            // Steps over the value, which the loop would otherwise read as an option.
            ++i;
        } else if (arg == "--run") {
            config.run_path = value;
            ++i;
        } else if (arg == "--settings") {
            config.settings_path = value;
            ++i;
        } else if (arg == "--script") {
            config.script_path = value;
            ++i;
        } else if (arg == "--snapshot") {
            const std::size_t colon = value.find(':');
            // The first colon splits, so the file name may hold more: "1500:a:b.svg" is 1500 ms
            // and "a:b.svg". The time may be 24 hours at most.
            if (colon == std::string::npos || !whole_number(value.substr(0, colon), 24LL * 3600 * 1000, number) ||
                colon + 1 == value.size())
                return fail("--snapshot wants MS:FILE");
            // Repeating the option adds a picture, where other options overwrite their earlier
            // value.
            config.snapshots.emplace_back(number, value.substr(colon + 1));
            ++i;
        } else if (arg == "--version") {
            config.stand_in.version = value;
            ++i;
        } else if (arg == "--insim-version") {
            if (!whole_number(value, 65535, number)) return fail("--insim-version wants 0 to 65535");
            config.stand_in.insim_version = static_cast<std::uint16_t>(number);
            ++i;
        } else if (arg == "--size-units") {
            if (value != "1" && value != "4") return fail("--size-units wants 1 or 4");
            config.stand_in.framing = value == "4" ? Framing::words : Framing::bytes;
            ++i;
        } else if (arg == "--keepalive") {
            if (!whole_number(value, 3600, number)) return fail("--keepalive wants seconds");
            config.stand_in.keepalive_every = number * 1000;
            ++i;
        } else if (arg == "--say-layout") {
            config.stand_in.say_layout = value;
            ++i;
        } else if (arg == "--admin") {
            // Admin is 16 bytes: a longer password could never arrive whole.
            if (value.size() > 16)
                return fail("--admin wants a password of 16 characters at most");
            config.stand_in.admin_password = value;
            ++i;
        } else if (arg == "--connect-limit") {
            if (!whole_number(value, 3600, number)) return fail("--connect-limit wants seconds");
            config.connect_limit = number * 1000;
            ++i;
        } else {
            return fail("unknown option " + arg);
        }
    }
    // An empty value counts as not given here.
    if (config.run_path.empty() != config.settings_path.empty())
        return fail("--run and --settings go together");
    // The add-on started here is pointed at whatever port we get.
    if (!config.run_path.empty() && !port_given) config.port = 0;
    // A script must end by itself even when no add-on ever comes.
    if (config.connect_limit == 0 && !config.run_path.empty()) config.connect_limit = 30000;
    // Comes after the --run default, so with both options the limit is 30 s, not 60. Zero stands
    // for "not given", so an explicit --connect-limit 0 gets these defaults too.
    if (config.connect_limit == 0 && !config.script_path.empty()) config.connect_limit = 60000;
    config.view = view >= 0 ? view == 1 : stdout_is_terminal;
    return parsed;
}
