// The wrapper's decisions about a server's folder and its service that do
// not depend on how Windows is asked: whether `add` takes a folder that is
// there, what an upgrade starts again and what it moves to the new rights,
// and which of the checker's lines says why a file was refused. Plain C++,
// unit-tested on Linux; the Win32 layer gathers the facts and makes the
// calls.
#pragma once

#include <string>

// What the Win32 layer found at a path, without following a link.
struct PathFacts {
    bool exists = false;
    bool folder = false;          // a folder, not a file
    bool reparse = false;         // a junction, a symbolic link or another reparse point
    unsigned links = 1;           // hard links of a file
    bool owner_admins = false;    // owned by BUILTIN\Administrators
    bool rights_as_made = false;  // the access list the wrapper sets, protected, entry for entry
};

enum class FolderAction {
    make,        // nothing there: a fresh folder
    take_back,   // the wrapper's own, kept by `remove`: taken as it is
    move_aside,  // someone else's: renamed NAME.old-DATE, a fresh one made
    refuse,      // the wrapper's own folder holds a file it cannot trust: nothing done
};

struct FolderDecision {
    FolderAction action;
    std::string why;  // for the operator; "" for make
};

// What the wrapper knows of the system and of its own earlier work.
struct FolderHistory {
    // The system keeps owners and access lists as they were set (Windows
    // does; Wine reads back its own whatever was set): only then do they
    // tell who made a folder.
    bool rights_kept = true;
    // The folder is the one the wrapper recorded as made (its file ID, in a
    // record only administrators can write).
    bool recorded_as_made = false;
};

// What `add` does with the server's folder `folder` and the settings file in
// it, `settings`. Where the system keeps rights, the owner and rights tell
// whether the wrapper made it; where it does not, only the wrapper's record.
FolderDecision decide_server_folder(const PathFacts& folder, const PathFacts& settings, const FolderHistory& history);

// %ProgramData%\Vistrelle: a folder there (anyone's: it is given the
// wrapper's owner and rights) is kept; anything else is moved aside.
FolderDecision decide_servers_root(const PathFacts& root);

// "NAME.old-YYYYMMDD-hhmmss" for `now` as "YYYY-MM-DD hh:mm:ss".
std::string aside_name(const std::string& name, const std::string& now);
// Whether a folder's name is one aside_name made: no server of its own.
bool is_aside_name(const std::string& name);

// Whether the wrapper may set the owner and rights of a path it found in a
// server's folder (migrate): never through a link, nor of a file with a
// second name elsewhere, which any LocalService service could have made in
// the older wrapper's folders to have SYSTEM give it someone else's file.
bool may_set_rights(const PathFacts& path);

// What start-all knows of one server after the new files are in place.
struct UpgradeFacts {
    bool boot_start = false;       // the service starts at boot (the operator's last word was start)
    bool running = false;          // it runs already (migrate started it again)
    bool still_example = false;    // its orvandel.tovek is the example's, unedited
    bool check_clean = false;      // the checker found no error
    std::string check_error;       // else its first error line (first_check_error)
};

struct UpgradeDecision {
    bool start;
    std::string why;  // when not started and it starts at boot: for its line and its state; else ""
};

UpgradeDecision decide_upgrade_start(const UpgradeFacts& facts);

// What migrate knows of one server.
struct MigrateFacts {
    bool own_sid = false;         // its service SID type is unrestricted
    bool rights_as_made = false;  // its folder and settings file have the new owner and rights
    bool ran = false;             // it ran when the upgrade began (stop-all's record), or runs now
};

struct MigratePlan {
    bool needed;      // stop it, set its SID type, rewrite its owner and rights
    bool boot_start;  // the start type it gets: the older wrapper made every server start at boot
    bool change_start_type;
    bool start_again;
};

MigratePlan plan_migration(const MigrateFacts& facts);

// The mark stop-all leaves for the removal of the older version within an
// upgrade: younger than this, the removal keeps the services; older, it was
// left by an upgrade that broke off, and a removal removes them after all.
constexpr unsigned long long UPGRADE_MARK_LIFE_S = 600;
// Whether a mark made at `since` is an upgrade under way at `now` (both
// Windows FILETIMEs, 100 ns since 1601). A mark from the future (a clock set
// back) is none.
bool upgrade_under_way(unsigned long long since, unsigned long long now);

// The first line of the checker's report that names an error, as the
// add-on names a settings line: "FILE:N: error: MESSAGE" becomes "FILE line
// N: MESSAGE"; "vistrelle-check: cannot read ..." stays. "" when none.
std::string first_check_error(const std::string& report);
