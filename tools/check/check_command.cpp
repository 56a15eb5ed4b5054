#include "check_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>

#include "settings_check.h"

namespace {

constexpr const char* USAGE =
    "usage: vistrelle-check [FILE]\n"
    "Checks a settings file the way the add-on reads it (default: ./orvandel.tovek).\n"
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
    for (const Finding& f : check.findings) {
        out << path;
        if (f.line != 0) out << ":" << f.line;
        out << (f.severity == Severity::error ? ": error: " : ": warning: ") << f.message << "\n";
    }
    const int errors = check.count(Severity::error);
    const int warnings = check.count(Severity::warning);
    out << (errors == 0 ? std::string("no") : std::to_string(errors)) << (errors == 1 ? " error, " : " errors, ")
        << (warnings == 0 ? std::string("no") : std::to_string(warnings)) << (warnings == 1 ? " warning" : " warnings")
        << "\n";
}

}  // namespace

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        out << USAGE;
        return CHECK_CLEAN;
    }
    if (args.size() > 1 || (args.size() == 1 && args[0].empty())) {
        err << USAGE;
        return CHECK_UNREADABLE;
    }
    const std::string path = args.empty() ? SETTINGS_FILE_NAME : args[0];

    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        err << "vistrelle-check: cannot read " << path << ": it is a directory\n";
        return CHECK_UNREADABLE;
    }
    // Opened as the add-on opens it: bytes unchanged, line ends left to the reader.
    errno = 0;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        err << "vistrelle-check: cannot read " << path << ": "
            << (errno != 0 ? std::strerror(errno) : "cannot open") << "\n";
        return CHECK_UNREADABLE;
    }
    const SettingsCheck check = check_settings(in);
    if (in.bad()) {
        err << "vistrelle-check: cannot read " << path << ": read error\n";
        return CHECK_UNREADABLE;
    }
    print_report(path, check, out);
    return check.count(Severity::error) == 0 ? CHECK_CLEAN : CHECK_ERRORS;
}
