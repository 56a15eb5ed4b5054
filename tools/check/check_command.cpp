#include "check_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "file_mode.h"
#include "named_settings.h"
#include "settings_check.h"
#include "settings_convert.h"
#include "utf8.h"
#include "version.h"

namespace {

constexpr const char* USAGE =
    "usage: vistrelle-check [FILE]\n"
    "       vistrelle-check --convert FILE [-o OUT]\n"
    "       vistrelle-check --help | --version\n"
    "Checks a settings file the way the add-on reads it (default: ./orvandel.tovek).\n"
    "--convert writes FILE with the UTF-8 characters of its texts in the simulator's\n"
    "code pages, to standard output or to OUT (never to FILE itself).\n"
    "--version prints the program's name and version.\n"
    "Exit status: 0 no error, 1 errors found, 2 the file cannot be read.\n";

// The value column: the admin password is never shown, only whether it is set.
std::string shown_value(const Settings& settings, const SettingSlot& slot) {
    const std::string value = value_of(settings, slot);
    if (std::strcmp(slot.name, "admin_password") == 0) {
        if (value.empty()) return "not set (empty)";
        std::string text = "set, " + std::to_string(value.size()) + " character" + (value.size() == 1 ? "" : "s");
        if (value.size() > ADMIN_PASSWORD_SENT) {
            text += " (only the first " + std::to_string(ADMIN_PASSWORD_SENT) + " are sent)";
        }
        return text;
    }
    if (value.empty()) return "(empty)";
    std::string text = quoted(value);
    if (std::strcmp(slot.name, "port") == 0) text += " -> port " + std::to_string(port_number(value.c_str()));
    return text;
}

// The track_lights row: what the line says and what it does.
std::string shown_track_lights(const SettingsCheck& check) {
    const TrackLights& lights = check.settings.track_lights;
    switch (lights.mode) {
    case TrackLightsMode::off:
        break;
    case TrackLightsMode::main:
        return "main: the track's main start lights follow !luz (the add-on identifies with InSim version 8)";
    case TrackLightsMode::layout:
        return "layout " + std::to_string(lights.group) + ": the layout's start lights of group " +
               std::to_string(lights.group) + " follow !luz";
    }
    return check.read.track_lights_line != 0 ? "off: the track's start lights are left alone"
                                             : "off (no track_lights line): the track's start lights are left alone";
}

// The light_from row: who may start the light.
std::string shown_light_from(const SettingsCheck& check) {
    if (check.settings.light_from == LightFrom::admins) {
        return "admins: only the server's admins and the host may start the light with !luz; the other "
               "commands stay open to everyone";
    }
    return check.read.light_from_line != 0 ? "anyone: every player may start the light with !luz"
                                           : "anyone (no light_from line): every player may start the light with !luz";
}

// The reaction_times row: what the drivers see after each light.
std::string shown_reaction_times(const SettingsCheck& check) {
    if (check.settings.reaction_times == ReactionTimes::on) {
        return "on: after each light the chat names every jump start and each driver's reaction time "
               "(the add-on identifies with InSim version 8)";
    }
    return check.read.reaction_times_line != 0 ? "off: no reaction times after the light"
                                               : "off (no reaction_times line): no reaction times after the light";
}

// What each named setting does, in the order of NAMED_SETTINGS.
std::string (*const SHOWN_NAMED[])(const SettingsCheck&) = {shown_track_lights, shown_light_from,
                                                            shown_reaction_times};
static_assert(sizeof SHOWN_NAMED / sizeof SHOWN_NAMED[0] == NAMED_SETTING_COUNT, "a row for every named setting");

// The row of the named setting `row` of NAMED_SETTINGS: its line ("--"
// when none sets it) and what it does. A refused file runs nothing, so
// every named row then says so.
void print_named_row(const SettingsCheck& check, std::size_t row, std::ostream& out) {
    const NamedSetting& setting = NAMED_SETTINGS[row];
    const bool refused = check.read.fault != SettingFault::none;
    const bool this_one = refused && check.read.fault_setting == row;
    const int line = this_one ? check.read.fault_line : check.read.*(setting.line);
    std::string shown;
    if (this_one) {
        shown = "refused: the add-on does not start (see below)";
    } else if (refused) {
        shown = "not used: the add-on does not start (see below)";
    } else {
        shown = SHOWN_NAMED[row](check);
    }
    out << "  line " << std::setw(2) << (line != 0 ? std::to_string(line) : "--") << "  " << std::left
        << std::setw(20) << setting.name << std::right << shown << "\n";
}

void print_finding(const std::string& path, const Finding& f, std::ostream& out) {
    out << path;
    if (f.line != 0) out << ":" << f.line;
    out << (f.severity == Severity::error ? ": error: " : ": warning: ") << f.message << "\n";
}

void print_count(const SettingsCheck& check, std::ostream& out) {
    const int errors = check.count(Severity::error);
    const int warnings = check.count(Severity::warning);
    out << (errors == 0 ? std::string("no") : std::to_string(errors)) << (errors == 1 ? " error, " : " errors, ")
        << (warnings == 0 ? std::string("no") : std::to_string(warnings)) << (warnings == 1 ? " warning" : " warnings")
        << "\n";
}

void print_report(const std::string& path, const SettingsCheck& check, std::ostream& out) {
    out << "Settings file " << path << ": ";
    if (check.read.long_line != 0) {
        out << "reading stops at line " << check.read.long_line << "\n";
    } else {
        out << check.read.lines_read << " of " << SETTINGS_LINES << " lines read\n";
    }
    for (const SettingSlot& slot : SETTING_SLOTS) {
        out << "  line " << std::setw(2) << slot.line << "  " << std::left << std::setw(20) << slot.name
            << std::right << shown_value(check.settings, slot) << "\n";
    }
    for (std::size_t row = 0; row < NAMED_SETTING_COUNT; ++row) print_named_row(check, row, out);
    for (const Finding& f : check.findings) print_finding(path, f, out);
    print_count(check, out);
}

// What the command line asks for.
struct CheckRequest {
    bool convert = false;
    std::string file = SETTINGS_FILE_NAME;
    std::string output;  // empty: standard output
};

// `[FILE]` or `--convert FILE [-o OUT]`, options in any order. False for
// anything else, an empty name included.
bool parse_request(const std::vector<std::string>& args, CheckRequest& request) {
    bool file_given = false;
    bool output_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--convert" || arg == "-o") {
            if (i + 1 == args.size() || args[i + 1].empty()) return false;
            if (arg == "--convert") {
                if (request.convert || file_given) return false;
                request.convert = true;
                file_given = true;
                request.file = args[++i];
            } else {
                if (output_given) return false;
                output_given = true;
                request.output = args[++i];
            }
        } else if (arg.empty() || arg[0] == '-' || file_given) {
            return false;
        } else {
            file_given = true;
            request.file = arg;
        }
    }
    return !output_given || request.convert;
}

// Reads `path` as the add-on opens it: bytes unchanged, line ends left to the
// reader. Says why on `err` when it cannot.
bool read_whole_file(const std::string& path, std::string& bytes, std::ostream& err) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        err << "vistrelle-check: cannot read " << path << ": it is a directory\n";
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        err << "vistrelle-check: cannot read " << path << ": " << (errno != 0 ? std::strerror(errno) : "cannot open")
            << "\n";
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) {
        err << "vistrelle-check: cannot read " << path << ": read error\n";
        return false;
    }
    bytes = whole.str();
    return true;
}

// Whether `output` names the file `input`, by another name or a link too.
bool same_file(const std::string& input, const std::string& output) {
    std::error_code failed;
    const bool same = std::filesystem::equivalent(input, output, failed);
    return (!failed && same) || std::filesystem::path(input).lexically_normal() ==
                                    std::filesystem::path(output).lexically_normal();
}

// Writes `bytes` to `path` with the mode of the file `mode_of`, whole or not
// at all: a file cut short by a full disk is removed again. The mode is
// given while the file is still empty, before any byte of it is written.
bool write_whole_file(const std::string& path, const std::string& bytes, const std::string& mode_of,
                      std::ostream& err) {
    errno = 0;
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (file.is_open()) {
        if (const std::error_code failed = give_mode_of(mode_of, path)) {
            err << "vistrelle-check: cannot give " << path << " the mode of " << mode_of << ": " << failed.message()
                << "; nothing written\n";
            file.close();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (file) return true;
    }
    err << "vistrelle-check: cannot write " << path << ": " << (errno != 0 ? std::strerror(errno) : "write error")
        << "\n";
    std::error_code ignored;
    if (file.is_open() || std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return false;
}

// Bytes of a converted text can look like UTF-8 by chance (page 1250's "Ĺ"
// before a byte from 0x80 to 0xBF); every UTF-8 character of a shown text has
// been converted, so such a finding would be false.
void drop_converted_utf8(SettingsCheck& check) {
    auto& findings = check.findings;
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [](const Finding& f) {
                                      const SettingSlot* slot = find_slot(f.setting);
                                      return f.problem == Problem::utf8 && slot != nullptr && shown_to_players(*slot);
                                  }),
                   findings.end());
}

// --convert: the converted file goes to `out` or to the output file, every
// message to `err`, so that a converted file on standard output holds
// nothing else.
int run_conversion(const CheckRequest& request, std::ostream& out, std::ostream& err) {
    if (!request.output.empty() && same_file(request.file, request.output)) {
        err << "vistrelle-check: -o " << request.output << " names the file being converted; give another name, "
            << "the original is never overwritten\n";
        return CHECK_UNREADABLE;
    }
    std::string bytes;
    if (!read_whole_file(request.file, bytes, err)) return CHECK_UNREADABLE;
    PageEncoder encoder;
    const ConvertedFile converted = convert_settings_file(bytes, encoder);
    for (const Unconvertible& u : converted.refused) {
        err << request.file << ":" << u.line << ":" << u.column << ": error: ";
        // A C1 control character written to a terminal would act, not show.
        if (static_cast<unsigned char>(u.character[0]) == 0xC2) {
            err << "the control character " << hex_bytes(u.character);
        } else {
            err << "\"" << u.character << "\" (" << hex_bytes(u.character) << ")";
        }
        err << " is in none of the simulator's code pages\n";
    }
    if (!converted.refused.empty()) {
        err << "vistrelle-check: nothing written\n";
        return CHECK_ERRORS;
    }
    // The result is checked as any file would be: conversion may make a
    // line longer (escapes) or shorter (one byte for two to four). Its
    // findings are reported, but the file is written all the same: an error
    // may stand in the original already (a host not filled in yet), and the
    // original stays as it was.
    const std::string shown_name = request.output.empty() ? "(converted " + request.file + ")" : request.output;
    std::istringstream again(converted.bytes);
    SettingsCheck check = check_settings(again, shown_name);
    drop_converted_utf8(check);
    for (const Finding& f : check.findings) print_finding(shown_name, f, err);
    if (request.output.empty()) {
        out.write(converted.bytes.data(), static_cast<std::streamsize>(converted.bytes.size()));
        out.flush();
        if (!out) {
            err << "vistrelle-check: cannot write the converted file to standard output\n";
            return CHECK_UNREADABLE;
        }
    } else if (!write_whole_file(request.output, converted.bytes, request.file, err)) {
        return CHECK_UNREADABLE;
    }
    err << "vistrelle-check: " << converted.characters << (converted.characters == 1 ? " character" : " characters")
        << " converted on " << converted.lines << (converted.lines == 1 ? " line" : " lines") << ", written to "
        << (request.output.empty() ? "standard output" : request.output) << "; ";
    print_count(check, err);
    return check.count(Severity::error) == 0 ? CHECK_CLEAN : CHECK_ERRORS;
}

}  // namespace

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        out << USAGE;
        return CHECK_CLEAN;
    }
    if (args.size() == 1 && args[0] == "--version") {
        print_version_line(out, "vistrelle-check");
        return CHECK_CLEAN;
    }
    CheckRequest request;
    if (!parse_request(args, request)) {
        err << USAGE;
        return CHECK_UNREADABLE;
    }
    if (request.convert) return run_conversion(request, out, err);
    const std::string& path = request.file;
    std::string bytes;
    if (!read_whole_file(path, bytes, err)) return CHECK_UNREADABLE;
    std::istringstream in(bytes);
    SettingsCheck check = check_settings(in, path);
    // About the file rather than its bytes: first, with the other file-wide findings.
    if (auto mode = check_file_mode(path)) check.findings.insert(check.findings.begin(), *mode);
    print_report(path, check, out);
    return check.count(Severity::error) == 0 ? CHECK_CLEAN : CHECK_ERRORS;
}

bool writes_file_to_standard_output(const std::vector<std::string>& args) {
    CheckRequest request;
    return parse_request(args, request) && request.convert && request.output.empty();
}
