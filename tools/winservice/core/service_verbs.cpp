/*
 * Reads the words after the program's name into a Command, and holds the usage text. The first
 * word is looked up in VERBS, whose Takes value selects the branch that checks the other
 * arguments. A mistake lands in error, an installer's verb without its flag in refusal; a caller
 * has to look at both before it acts on verb, which can be set even then. With no arguments the
 * Command keeps its default verb, help.
 */
#include "service_verbs.h"

#include "server_name.h"

namespace {

// The shape of what follows a verb; parse_command has one case for each. The installer's verbs
// count as nothing, and their flag is checked inside that case.
enum class Takes { nothing, name, name_and_settings, name_and_count };

struct VerbWord {
    const wchar_t* word;
    Verb verb;
    Takes takes;
};

// A new verb needs a row here and its own line in usage_text. An installer's verb must be in
// installer_verb as well: without that, parse_command would accept the bare word and reject the
// flag.
const VerbWord VERBS[] = {
    {L"add", Verb::add, Takes::name_and_settings},
    {L"start", Verb::start, Takes::name},
    {L"stop", Verb::stop, Takes::name},
    {L"restart", Verb::restart, Takes::name},
    {L"remove", Verb::remove, Takes::name},
    {L"status", Verb::status, Takes::nothing},
    {L"show", Verb::show, Takes::name},
    {L"log", Verb::log, Takes::name_and_count},
    {L"stop-all", Verb::stop_all, Takes::nothing},
    {L"start-all", Verb::start_all, Takes::nothing},
    {L"remove-all", Verb::remove_all, Takes::nothing},
    {L"migrate", Verb::migrate, Takes::nothing},
    {L"set-rights", Verb::set_rights, Takes::nothing},
};

// Messages are bytes and echo what was typed, so a character outside printable ASCII, a tab or
// line break included, becomes '?'.
std::string printable(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}

bool count_of(const std::wstring& text, unsigned& value) {
    // Six digits are enough for LOG_LINES_MAX and keep the sum at 999999 or less. Leading zeros
    // count too: "0000040" is refused for its length.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value >= 1 && value <= LOG_LINES_MAX;
}

// The server's name at args[1]; false (and the error set) when missing or no name.
bool read_name(const std::vector<std::wstring>& args, const std::string& usage, Command& command) {
    if (args.size() < 2) {
        command.error = "missing the server's name: " + usage;
        return false;
    }
    if (!valid_server_name(args[1])) {
        command.error = "\"" + printable(args[1]) + "\" is no server name: " + SERVER_NAME_RULE;
        return false;
    }
    command.name = args[1];
    return true;
}

}  // namespace

// parse_command uses this to tell the verbs that need INSTALLER_FLAG from status, which shares
// Takes::nothing with them.
bool installer_verb(Verb verb) {
    return verb == Verb::stop_all || verb == Verb::start_all || verb == Verb::remove_all || verb == Verb::migrate ||
           verb == Verb::set_rights;
}

Command parse_command(const std::vector<std::wstring>& args) {
    Command command;
    if (args.empty()) return command;
    const auto help_word = [](const std::wstring& a) { return a == L"--help" || a == L"-h" || a == L"/?"; };
    // Only a lone help word is caught here. One after another word is looked for once the verb is
    // known, so "foo --help" is an unknown command.
    if (args.size() == 1 && help_word(args[0])) return command;
    // The service's own command line (service_options.h reads the rest).
    if (args[0] == L"--server") {
        // Returned before any help word is looked for, so "--server -h" still goes to the
        // service's own parser.
        command.verb = Verb::service;
        return command;
    }
    const VerbWord* found = nullptr;
    for (const VerbWord& v : VERBS)
        if (args[0] == v.word) found = &v;
    if (!found) {
        command.error = "unknown command \"" + printable(args[0]) + "\"";
        return command;
    }
    // "add --help" asks for the usage: read as a name, it would make a
    // server called "--help" (and "stop -h" would stop one called "-h").
    for (std::size_t i = 1; i < args.size(); ++i)
        if (help_word(args[i])) return command;
    // Up to here verb was still help, which is what the return for a help word hands back. From
    // now on it names the verb, even if an error follows.
    command.verb = found->verb;
    const std::string word = printable(args[0]);
    switch (found->takes) {
    case Takes::nothing:
        if (installer_verb(found->verb)) {
            // "stop-all" alone is a refusal, because the line was understood; "stop-all x" is an
            // error; "stop-all --installer" sets neither and may run.
            if (args.size() == 1) {
                command.refusal = "Not done: " + word + " is the installer's, run when Vistrelle is installed, "
                                  "upgraded or removed; it is not for typing by hand.";
            } else if (args.size() != 2 || args[1] != L"--installer") {
                command.error = word + " takes nothing more than " + INSTALLER_FLAG;
            }
        } else if (args.size() != 1) {
            command.error = word + " takes nothing more: vistrelle-service " + word;
        }
        break;
    case Takes::name:
        // read_name goes first so that its own message stays: when it fails, the count is not
        // looked at. "start one two" passes it and fails on the count.
        if (read_name(args, "vistrelle-service " + word + " NAME", command) && args.size() != 2)
            command.error = word + " takes one server name: vistrelle-service " + word + " NAME";
        break;
    case Takes::name_and_settings: {
        const std::string usage = "vistrelle-service add NAME [--settings PATH]";
        if (!read_name(args, usage, command)) break;
        // An empty path falls through to the usage error, since four arguments are not two either.
        if (args.size() == 4 && args[2] == L"--settings" && !args[3].empty()) {
            command.settings = args[3];
        } else if (args.size() != 2) {
            command.error = "add takes a server name, and --settings PATH or nothing: " + usage;
        }
        break;
    }
    case Takes::name_and_count: {
        const std::string usage = "vistrelle-service log NAME [LINES]";
        if (!read_name(args, usage, command)) break;
        // Without a third argument, lines keeps LOG_LINES_DEFAULT.
        if (args.size() == 3) {
            if (!count_of(args[2], command.lines))
                command.error = "log wants a number of lines, 1 to " + std::to_string(LOG_LINES_MAX) + ", not \"" +
                                printable(args[2]) + "\"";
        } else if (args.size() != 2) {
            command.error = "log takes a server name and a number of lines: " + usage;
        }
        break;
    }
    }
    // A name may have been stored before a later argument failed. Clearing it means "start one
    // two" returns no server to act on; verb stays set.
    if (!command.error.empty()) command.name.clear();
    return command;
}

// Written by hand: the 40 for log has to follow LOG_LINES_DEFAULT, and the exit status line the
// EXIT_ constants.
std::string usage_text() {
    return "usage, in a Command Prompt opened as administrator:\n"
           "  vistrelle-service add NAME [--settings PATH]\n"
           "                                  a server in %ProgramData%\\Vistrelle\\NAME (orvandel.tovek from PATH,\n"
           "                                  or the example) and its service vistrelle-NAME; it does not start yet\n"
           "  vistrelle-service start NAME    checks its orvandel.tovek, starts it, and starts it at every boot\n"
           "  vistrelle-service stop NAME     stops it; it no longer starts at boot\n"
           "  vistrelle-service restart NAME  checks its orvandel.tovek, then stops it and starts it again\n"
           "  vistrelle-service remove NAME   stops it and removes its service; its folder stays\n"
           "  vistrelle-service status        one line per server: linked, failing and why, stopped\n"
           "  vistrelle-service log NAME [N]  the last N lines (40) of its vistrelle.log\n"
           "  vistrelle-service show NAME     its service's account and start, and who may use its files\n"
           "  vistrelle-service --help        this text\n"
           "the installer's own (refused without --installer):\n"
           "  vistrelle-service stop-all --installer     before an upgrade: every server stopped\n"
           "  vistrelle-service start-all --installer    after it: the servers that start at boot started\n"
           "  vistrelle-service remove-all --installer   on removal: every server's service removed\n"
           "  vistrelle-service migrate --installer      servers of an older version moved to the new rights\n"
           "  vistrelle-service set-rights --installer   the rights of %ProgramData%\\Vistrelle and the program's folder\n"
           "exit status: 0 done, 1 refused (nothing changed), 2 a command line it cannot read, 3 Windows refused\n";
}
