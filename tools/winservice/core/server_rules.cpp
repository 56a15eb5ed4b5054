/*
 * Turns facts gathered beforehand into decisions about a server's folder, upgrade and migration,
 * without calling the system itself. The decide functions test their conditions in order and
 * return at the first that applies, so the order also settles which reason the operator reads. The
 * helpers for names and reports follow fixed text forms: is_aside_name has to accept what
 * aside_name builds. No state is kept between calls.
 */
#include "server_rules.h"

#include <sstream>

FolderDecision decide_server_folder(const PathFacts& folder, const PathFacts& settings, const FolderHistory& history) {
    if (!folder.exists) return {FolderAction::make, ""};
    // Renaming a link renames the link itself; nothing behind it is touched.
    if (folder.reparse) return {FolderAction::move_aside, "it is a link to another place"};
    if (!folder.folder) return {FolderAction::move_aside, "it is a file, not a folder"};
    // Where rights are not kept, the record is the only evidence. Where they are, this test never
    // applies and the owner and rights below decide, even for a folder with no record.
    if (!history.rights_kept && !history.recorded_as_made)
        return {FolderAction::move_aside, "vistrelle-service has no record of making it"};
    if (history.rights_kept && !folder.owner_admins) return {FolderAction::move_aside, "it is not owned by Administrators"};
    if (history.rights_kept && !folder.rights_as_made)
        return {FolderAction::move_aside, "its rights are not the ones vistrelle-service sets"};
    if (settings.exists) {
        if (settings.reparse || settings.folder)
            return {FolderAction::refuse, "its orvandel.tovek is a link or a folder, not a plain file"};
        // A second name of the file elsewhere would let whoever made it read
        // the password written here.
        if (settings.links > 1) return {FolderAction::refuse, "its orvandel.tovek has more than one name (hard links)"};
        if (history.rights_kept && (!settings.owner_admins || !settings.rights_as_made))
            return {FolderAction::move_aside, "its orvandel.tovek has an owner or rights vistrelle-service did not set"};
    }
    // Also reached when the folder holds no settings file, since the checks on that file are then
    // skipped.
    return {FolderAction::take_back, "made by vistrelle-service, kept by remove"};
}

FolderDecision decide_servers_root(const PathFacts& root) {
    if (!root.exists) return {FolderAction::make, ""};
    if (root.reparse) return {FolderAction::move_aside, "it is a link to another place"};
    if (!root.folder) return {FolderAction::move_aside, "it is a file, not a folder"};
    return {FolderAction::take_back, "its owner and rights are set again"};
}

// The link count matters for files only; a folder passes whatever its count is.
bool may_set_rights(const PathFacts& path) {
    return path.exists && !path.reparse && (path.folder || path.links == 1);
}

std::string aside_name(const std::string& name, const std::string& now) {
    std::string stamp;
    for (char c : now)
        if (c >= '0' && c <= '9') stamp += c;
    // "2025-03-01 11:00:00" leaves 14 digits, 20250301110000, which become 20250301-110000. Any
    // other number of digits gets no dash, and is_aside_name then does not recognise the name.
    if (stamp.size() == 14) stamp.insert(8, "-");
    return name + ".old-" + stamp;
}

bool is_aside_name(const std::string& name) {
    const std::size_t at = name.rfind(".old-");
    if (at == std::string::npos || at == 0) return false;
    const std::string stamp = name.substr(at + 5);
    if (stamp.size() != 15 || stamp[8] != '-') return false;
    for (std::size_t i = 0; i < stamp.size(); ++i)
        if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
    return true;
}

UpgradeDecision decide_upgrade_start(const UpgradeFacts& facts) {
    // Stopped by the operator: it stays stopped.
    if (!facts.boot_start) return {false, ""};
    if (facts.running) return {false, ""};
    // Tested before the checker's result, so that an unedited file is reported as the example and
    // not by its errors.
    if (facts.still_example) return {false, "its orvandel.tovek is still the example"};
    if (!facts.check_clean)
        return {false, "its orvandel.tovek has errors: " +
                           (facts.check_error.empty() ? std::string("it cannot be read") : facts.check_error)};
    return {true, ""};
}

MigratePlan plan_migration(const MigrateFacts& facts) {
    if (facts.own_sid && facts.rights_as_made) return {false, false, false, false};
    // A server without its own SID comes from the older wrapper, which
    // registered every server to start at boot: the start type becomes what
    // the operator last did, as far as the upgrade saw it.
    const bool older = !facts.own_sid;
    // A server that has its own SID but not the right owner and rights gets change_start_type
    // false: boot_start is filled in from ran, but the plan asks for no new start type.
    return {true, facts.ran, older, facts.ran};
}

std::string first_check_error(const std::string& report) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 23, "vistrelle-check: cannot") == 0) return line;
        const std::size_t error = line.find(": error: ");
        if (error == std::string::npos) continue;
        // "FILE:N: error: MESSAGE" as the add-on names a line: "FILE line N: MESSAGE".
        const std::string where = line.substr(0, error);
        const std::string message = line.substr(error + 9);
        const std::size_t colon = where.rfind(':');
        const std::string number = colon == std::string::npos ? "" : where.substr(colon + 1);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            return where.substr(0, colon) + " line " + number + ": " + message;
        return where + ": " + message;
    }
    return "";
}

bool upgrade_under_way(unsigned long long since, unsigned long long now) {
    // Comparing first keeps the unsigned subtraction from wrapping when the mark lies in the
    // future. The division drops fractions, so 599.9 s still counts as under way and 600 s does
    // not.
    return now >= since && (now - since) / 10000000ULL < UPGRADE_MARK_LIFE_S;
}
