/*
 * Turns the words of a command line into a Command: the first word is looked up in a fixed table,
 * which also says whether a server name has to follow. When the arguments do not fit, the verb
 * stays set and `error` is filled, so a caller has to look at `error` before it acts on `verb` or
 * `name`. The usage text is kept apart from the table, so a new verb does not appear in it by
 * itself.
 */
#include "service_verbs.h"

#include "server_name.h"

namespace {

struct VerbWord {
    const wchar_t* word;
    Verb verb;
    bool takes_name;
};

// Words match exactly and by case: "Stop" is no verb and is left to the service's own options.
const VerbWord VERBS[] = {
    {L"install", Verb::install, false},     {L"uninstall", Verb::uninstall, false},
    {L"add", Verb::add, true},              {L"start", Verb::start, true},
    {L"stop", Verb::stop, true},            {L"remove", Verb::remove, true},
    {L"status", Verb::status, false},       {L"show", Verb::show, true},
    {L"stop-all", Verb::stop_all, false},   {L"start-all", Verb::start_all, false},
    {L"remove-all", Verb::remove_all, false},
};

// One '?' for each wchar_t outside printable ASCII, so an error stays on one line whatever was
// typed: a tab in a name shows as '?'.
std::string printable(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

Command parse_command(const std::vector<std::wstring>& args) {
    Command command;
    if (args.empty()) return command;
    const VerbWord* found = nullptr;
    for (const VerbWord& v : VERBS)
        if (args[0] == v.word) found = &v;
    if (!found) return command;
    command.verb = found->verb;
    // Only a word equal to one in the table gets here, and those are ASCII, so nothing is
    // replaced.
    const std::string word = printable(args[0]);
    if (found->takes_name) {
        if (args.size() != 2) {
            command.error = word + " takes one server name: vistrelle-service " + word + " NAME";
        } else if (!valid_server_name(args[1])) {
            command.error = "\"" + printable(args[1]) + "\" is no server name: " + SERVER_NAME_RULE;
        } else {
            command.name = args[1];
        }
    } else if (args.size() != 1) {
        command.error = word + " takes nothing more: vistrelle-service " + word;
    }
    return command;
}

std::string usage_text() {
    return "usage, as administrator:\n"
           "  vistrelle-service add NAME      a server in %ProgramData%\\Vistrelle\\NAME and its service vistrelle-NAME\n"
           "  vistrelle-service start NAME    checks its orvandel.tovek, then starts it\n"
           "  vistrelle-service stop NAME     stops it\n"
           "  vistrelle-service remove NAME   stops it and removes its service; its folder stays\n"
           "  vistrelle-service status        one line per server\n"
           "  vistrelle-service install       the service of this program's own folder\n"
           "  vistrelle-service uninstall     removes that service; the folder's files stay\n";
}
