// The Windows service's rules that do not need Windows: SHA-1 and the
// service SID made with it, the rights asked for each path as SDDL, the
// restart delay, the log's rotation over files that can be held open, what
// `add` does with a folder that is there, what an upgrade starts and moves
// to the new rights, and the texts `log` and `status` are made of. The
// Win32 layer that makes the calls runs under Wine (tools/wine/run-msi-test).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "clock_text.h"
#include "folder_rights.h"
#include "log_rotation.h"
#include "log_tail.h"
#include "restart_delay.h"
#include "server_rules.h"
#include "service_sid.h"
#include "sha1.h"

namespace {

// Hashes exactly size() bytes, so the empty string goes in as a length of 0 and is hashed like any
// other message. The digests in the table are in lower case because the hex text is compared as it
// is.
std::string sha1_of(const std::string& text) {
    return sha1_hex(sha1(text.data(), text.size()));
}

// SHA-1 ends a message with a byte 0x80 and an 8-byte length, which must fit in the last 64-byte
// block. 55 + 1 + 8 = 64 still fits; 56 bytes spill into another block. 119 is 64 + 55, the same
// edge after a full block. A change to the padding shows up in these rows first.
TEST(Sha1, MatchesTheStandardsVectors) {
    struct Case {
        std::string message;
        const char* digest;
        const char* why;
    };
    const Case cases[] = {
        // FIPS 180-2, appendix A: one block, two blocks, a million 'a'.
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "one block"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "56 bytes: the length goes into a second block"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f", "many blocks"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "nothing at all"},
        // The edges of the padding, from sha1sum.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a", "the longest rest that fits one block"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5", "one byte short of a block"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d", "exactly a block"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56", "a block and the longest rest"},
    };
    for (const Case& c : cases) EXPECT_EQ(sha1_of(c.message), c.digest) << c.why;
}

// The SID is S-1-5-80 followed by the 20 bytes of the digest as five 32-bit numbers, each read
// with its lowest byte first. The second group, 22 99 64 ec, is 0xec649922 = 3966015778. Reading
// the groups in the order they are printed would give a SID that Windows never assigns to the
// service.
TEST(ServiceSid, IsWhatWindowsDerivesFromTheName) {
    // printf 'VISTRELLE-ONE' | iconv -t UTF-16LE | sha1sum gives
    // 74ba6c30 229964ec 1c7785aa f178981b 208c434f; each group read as a
    // little-endian number: 0x306cba74 = 812431988, ...
    EXPECT_EQ(service_sid("vistrelle-one"), "S-1-5-80-812431988-3966015778-2860873500-462977265-1329826848");
    EXPECT_EQ(service_sid("VISTRELLE-ONE"), service_sid("vistrelle-one")) << "Windows upper-cases the name first";
    // A SID Windows itself shows: NT SERVICE\TrustedInstaller.
    EXPECT_EQ(service_sid("TrustedInstaller"),
              "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
    // The rights on a server's folder name only its own SID, so two servers are kept apart only as
    // long as their names give different SIDs.
    EXPECT_NE(service_sid("vistrelle-one"), service_sid("vistrelle-two"));
}

// Whole strings are compared, so the order of the entries and the spelling of the masks count too.
// "O:BAD:P" reads as owner BA (Administrators) and then a protected list, D:P, which takes nothing
// from the parent folder. OICI passes an entry on to files and folders below; OIIO passes it on to
// files only and does not apply it to the folder itself. OW limits what an owner gets without
// being granted it: with 0x20000 alone, the owner of a file can read its rights but not rewrite
// them.
TEST(FolderRights, OnlyAdministratorsSystemAndTheOneServerGetIn) {
    const std::string sid = service_sid("vistrelle-one");
    // Written by hand from winnt.h: FILE_ALL_ACCESS 0x1F01FF; read
    // (FILE_GENERIC_READ) 0x120089; read and run 0x1200A9; on a folder, read
    // and add files 0x1200AB; modify 0x1301BF (no FILE_DELETE_CHILD 0x40);
    // READ_CONTROL 0x20000.
    struct Case {
        // What the function under test returned.
        std::string asked;
        // The text written out by hand. It is not built from the header's constants, so a wrong
        // constant cannot agree with itself.
        std::string sddl;
        const char* why;
    };
    // A server's folder needs two entries for the same SID: 0x1200ab without flags holds for the
    // folder alone, and 0x1301bf with OIIO holds only for the files made in it. The single files
    // carry no inheritance flags, since nothing lies below them.
    const Case cases[] = {
        {servers_root_sddl(), "O:BAD:P(A;OICI;0x1f01ff;;;BA)(A;OICI;0x1f01ff;;;SY)",
         "%ProgramData%\\Vistrelle: no one but Administrators and SYSTEM makes anything there"},
        {install_folder_sddl(),
         "O:BAD:P(A;OICI;0x1f01ff;;;BA)(A;OICI;0x1f01ff;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;SU)",
         "the programs: users and services run them, only Administrators and SYSTEM change them"},
        {server_folder_sddl(sid),
         "O:BAD:P(A;OICI;0x1f01ff;;;BA)(A;OICI;0x1f01ff;;;SY)(A;;0x1200ab;;;" + sid + ")(A;OIIO;0x1301bf;;;" + sid +
             ")(A;OIIO;0x20000;;;OW)",
         "a server's folder: its service makes files there and changes those; their owner cannot widen their rights"},
        {settings_file_sddl(sid), "O:BAD:P(A;;0x1f01ff;;;BA)(A;;0x1f01ff;;;SY)(A;;0x120089;;;" + sid + ")",
         "orvandel.tovek: the one server reads its password"},
        {server_file_sddl(sid),
         "O:BAD:P(A;;0x1f01ff;;;BA)(A;;0x1f01ff;;;SY)(A;;0x1301bf;;;" + sid + ")(A;;0x20000;;;OW)",
         "a log or the state file from before the folder had these rights"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.asked, c.sddl) << c.why;

    // Who never appears, whatever the path: LocalService as a whole, Users
    // beyond the programs, Authenticated Users, Everyone, and the .zip's way
    // of adding to what a folder inherits.
    for (const std::string& sddl :
         {servers_root_sddl(), server_folder_sddl(sid), settings_file_sddl(sid), server_file_sddl(sid)}) {
        // The semicolon and the bracket tie each match to the last field of an entry, the one that
        // says who it is for, so the same letters elsewhere in the string do not count.
        // install_folder_sddl is left out of this loop because it grants BU and SU on purpose.
        for (const char* nobody : {";LS)", ";BU)", ";AU)", ";WD)", ";SU)"})
            EXPECT_EQ(sddl.find(nobody), std::string::npos) << sddl << " names " << nobody;
        EXPECT_EQ(sddl.compare(0, 7, "O:BAD:P"), 0) << "owned by Administrators, protected: " << sddl;
    }
    // 0x4 is the right to add folders and 0x40 the right to delete children. 0x1200ab ends in 0xab
    // = 1010 1011, which has neither bit; the 0x2 in it is what lets the service add files.
    EXPECT_EQ(FOLDER_ADD_FILES & 0x44u, 0u) << "no folders in it, and no deleting the settings file from it";
    // 0x2 is the right to write data; 0x120089 ends in 0x89 = 1000 1001, which lacks it.
    EXPECT_EQ(FILE_READ & 0x2u, 0u) << "reading must not let the service write the settings file";
    EXPECT_EQ(server_folder_sddl(sid).find(service_sid("vistrelle-two")), std::string::npos);
}

// Checks the list that pairs names with rights, where the test above checks the rights themselves.
// A file that the wrapper starts to keep in a server's folder has to be added to server_paths and
// to the names below. Collecting them in a set leaves the order of the list free.
TEST(FolderRights, EveryPathOfAServerIsAsked) {
    const std::string sid = service_sid("vistrelle-one");
    std::set<std::string> names;
    for (const ServerPathRights& p : server_paths(sid)) {
        names.insert(p.name);
        // Any kind other than folder and settings is expected to get the rights of a log or state
        // file.
        const std::string wanted = p.kind == ServerPath::folder     ? server_folder_sddl(sid)
                                   : p.kind == ServerPath::settings ? settings_file_sddl(sid)
                                                                    : server_file_sddl(sid);
        EXPECT_EQ(p.sddl, wanted) << p.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"", "orvandel.tovek", "vistrelle.log", "vistrelle.log.1", "vistrelle.log.2",
                                            "vistrelle.log.3", "vistrelle.state"}));
}

// The delay doubles from 5 s with each failure in a row: the sixth gives 5 * 32 = 160, and the
// seventh would give 320 and is cut to 300.
TEST(RestartDelay, GrowsToFiveMinutesAndStartsAfreshAfterAGoodLink) {
    const std::int64_t expected[] = {5, 10, 20, 40, 80, 160, 300, 300};
    for (unsigned n = 1; n <= 8; ++n) EXPECT_EQ(restart_delay_s(n), expected[n - 1]) << n;
    // A count of zero is answered like the first failure, not with no wait at all.
    EXPECT_EQ(restart_delay_s(0), 5);
    EXPECT_EQ(restart_delay_s(4000000000u), 300) << "no overflow however long it fails";

    struct Step {
        // How long the ended run had its link. -1 counts as a failing run, just as 59 does; from
        // 60 on the count begins again.
        std::int64_t linked_for_s;
        std::int64_t wait_s;
        const char* why;
    };
    // The rows are one history and depend on their order, because each wait follows from the runs
    // before it. After the link of 60 s the wait is 5 and not 0: that run ended too, and it counts
    // as the first failure of a new row.
    const Step steps[] = {
        {-1, 5, "the first failing run"},
        {-1, 10, "the second in a row"},
        {59, 20, "linked for less than a minute: still failing"},
        {-1, 40, ""},
        {-1, 80, ""},
        {-1, 160, ""},
        {-1, 300, "the longest wait"},
        {-1, 300, "and no longer"},
        {60, 5, "a link of a minute: a working server, counted afresh"},
        {-1, 10, "the next failure after it"},
        {3600, 5, "a long link"},
    };
    RestartBackoff backoff;
    for (const Step& s : steps) EXPECT_EQ(backoff.run_ended(s.linked_for_s), s.wait_s) << s.why;
    // Far more failures than a 64-bit number can be doubled for, so a delay worked out by an
    // unbounded shift would show here.
    for (int i = 0; i < 200; ++i) backoff.run_ended(-1);
    EXPECT_EQ(backoff.run_ended(-1), 300) << "a count that never wraps back to short waits";
}

// A folder in memory: files by name, each with its content, some held open
// by another program so that they cannot be moved.
struct MemoryFiles : LogFiles {
    std::map<std::string, std::string> files;
    // Paths that can be neither moved nor replaced, as with a file that another program has open
    // on Windows.
    std::set<std::string> held;
    // Each attempt in order, the refused ones included, so that a test can check the sequence and
    // not just the final files.
    std::vector<std::string> moves;
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    bool move_replacing(const std::string& from, const std::string& to) override {
        moves.push_back(from + " -> " + to);
        // Runs before any operator[], which would create an empty entry for a missing source. A
        // refused move therefore leaves the folder unchanged, and that is what lets the tests
        // compare it with an earlier copy.
        if (!files.count(from) || held.count(from) || held.count(to)) return false;
        files[to] = files[from];
        files.erase(from);
        return true;
    }
};

// Four files become three: "three" is replaced by "two" when L.2 moves to L.3, and "now" ends in
// L.1. L itself is gone afterwards, so whoever writes the log has to begin a new one.
TEST(LogRotation, MovesTheLogFirstAndShiftsTheOldOnesAfter) {
    MemoryFiles fs;
    fs.files = {{"L", "now"}, {"L.1", "one"}, {"L.2", "two"}, {"L.3", "three"}};
    // The limit serves only for the text of the note here: the log holds three bytes and is
    // rotated all the same. Deciding when the limit is reached is up to the caller of rotate.
    LogRotation rotation("L", 1000);
    const RotationResult r = rotation.rotate(fs);
    EXPECT_EQ(r.outcome, Rotated::moved);
    EXPECT_EQ(r.note, "vistrelle-service: the log reached 1000 bytes; its earlier lines are in L.1");
    EXPECT_EQ(fs.files, (std::map<std::string, std::string>{{"L.1", "now"}, {"L.2", "one"}, {"L.3", "two"}}));
    EXPECT_EQ(fs.moves, (std::vector<std::string>{"L -> L.moving", "L.2 -> L.3", "L.1 -> L.2", "L.moving -> L.1"}))
        << "the current log first; the oldest goes only once that worked";
}

// The first move, of the log itself, fails and ends the rotation before an old log is touched.
// Shifting the old logs first would drop one of them on each of the five tries.
TEST(LogRotation, ALogHeldOpenLosesNoOldLog) {
    MemoryFiles fs;
    fs.files = {{"C:\\s\\vistrelle.log", "now"}, {"C:\\s\\vistrelle.log.1", "one"},
                {"C:\\s\\vistrelle.log.2", "two"}, {"C:\\s\\vistrelle.log.3", "three"}};
    const auto before = fs.files;
    fs.held = {"C:\\s\\vistrelle.log"};
    LogRotation rotation("C:\\s\\vistrelle.log", 1000);
    // Each line past the limit tries again: one note for the whole stretch.
    std::vector<std::string> notes;
    for (int line = 0; line < 5; ++line) {
        const RotationResult r = rotation.rotate(fs);
        EXPECT_EQ(r.outcome, Rotated::held);
        if (!r.note.empty()) notes.push_back(r.note);
    }
    EXPECT_EQ(fs.files, before) << "every old log is still there";
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "vistrelle-service: the log cannot be moved aside (another program holds it open); it grows "
                        "past 1000 bytes until it can, and no old log is lost");
    // Let go: the move works, and a later stretch gets its own note.
    fs.held.clear();
    // Only this rotation, whose first move worked, gives up the oldest log, "three".
    EXPECT_EQ(rotation.rotate(fs).outcome, Rotated::moved);
    EXPECT_EQ(fs.files.at("C:\\s\\vistrelle.log.1"), "now");
    EXPECT_EQ(fs.files.at("C:\\s\\vistrelle.log.3"), "two");
    // The rotation took the log away, so there has to be a new one before it can be held again.
    // The success above also closed the first stretch, which is why the next refusal brings a note
    // and the one after it does not.
    fs.files["C:\\s\\vistrelle.log"] = "later";
    fs.held = {"C:\\s\\vistrelle.log"};
    EXPECT_FALSE(rotation.rotate(fs).note.empty()) << "a new stretch, a new note";
    EXPECT_TRUE(rotation.rotate(fs).note.empty());
}

// Whether a stretch was noted is kept in the LogRotation object and is lost when the wrapper ends.
// resume_stretch restores it and must be called before the first rotate; otherwise every start of
// the service with a held log would write the note again.
TEST(LogRotation, ALogStillHeldAtTheNextStartOfTheServiceGetsNoSecondNote) {
    MemoryFiles fs;
    fs.files = {{"L", "grown past the limit"}, {"L.1", "one"}};
    fs.held = {"L"};
    // A new run of the wrapper that finds its log past the limit.
    LogRotation rotation("L", 10);
    rotation.resume_stretch();
    for (int line = 0; line < 3; ++line) {
        const RotationResult r = rotation.rotate(fs);
        EXPECT_EQ(r.outcome, Rotated::held);
        EXPECT_EQ(r.note, "") << "the earlier run noted this stretch";
    }
    fs.held.clear();
    // A successful move ends a resumed stretch just as it ends one begun in the same run.
    const RotationResult moved = rotation.rotate(fs);
    EXPECT_EQ(moved.outcome, Rotated::moved);
    EXPECT_EQ(fs.files.at("L.1"), "grown past the limit");
    EXPECT_EQ(fs.files.at("L.2"), "one");
    fs.files["L"] = "later";
    fs.held = {"L"};
    EXPECT_NE(rotation.rotate(fs).note, "") << "a new stretch, a new note";
}

// L goes to L.moving and L.2 to L.3, but L.1 can neither move on nor be replaced, so the rotation
// stops halfway with the newest old lines in L.moving. The outcome is still moved, because the
// name L is free for a new log.
TEST(LogRotation, AnOldLogHeldOpenKeepsTheMovedOneUnderItsOwnName) {
    MemoryFiles fs;
    fs.files = {{"L", "now"}, {"L.1", "one"}, {"L.2", "two"}};
    fs.held = {"L.1"};
    LogRotation rotation("L", 1000);
    RotationResult r = rotation.rotate(fs);
    EXPECT_EQ(r.outcome, Rotated::moved) << "the current log did move: a fresh one begins";
    EXPECT_EQ(r.note, "vistrelle-service: the log reached 1000 bytes; its earlier lines are in L.moving until the "
                      "old logs can be moved on");
    EXPECT_EQ(fs.files.at("L.moving"), "now");
    EXPECT_EQ(fs.files.at("L.1"), "one");
    EXPECT_EQ(fs.files.at("L.3"), "two");
    // The next rotation, with .1 still held: the moved log is not overwritten.
    fs.files["L"] = "newer";
    // L.moving is still occupied by "now". Moving L there would replace those lines, so the
    // rotation reports held and leaves L to grow.
    r = rotation.rotate(fs);
    EXPECT_EQ(r.outcome, Rotated::held);
    EXPECT_EQ(fs.files.at("L.moving"), "now");
    EXPECT_EQ(fs.files.at("L"), "newer");
    // Let go: first the moved log takes its place, then the current one.
    fs.held.clear();
    // One call does two rounds. First L.1 "one" goes to L.2 and L.moving "now" to L.1; then "one"
    // goes on to L.3 in place of "two", "now" to L.2, and "newer" through L.moving to L.1.
    r = rotation.rotate(fs);
    EXPECT_EQ(r.outcome, Rotated::moved);
    EXPECT_EQ(fs.files, (std::map<std::string, std::string>{{"L.1", "newer"}, {"L.2", "now"}, {"L.3", "one"}}));
}

// Each set of facts is a copy of a good one with a single fact changed, so a failing row points to
// the rule that broke.
TEST(ServerFolder, AddAdoptsNothingItDidNotMake) {
    const PathFacts none{};
    PathFacts ours;
    ours.exists = ours.folder = ours.owner_admins = ours.rights_as_made = true;
    PathFacts settings = ours;
    settings.folder = false;
    PathFacts link = ours;
    link.reparse = true;
    PathFacts users = ours;
    users.owner_admins = false;
    PathFacts widened = ours;
    widened.rights_as_made = false;
    PathFacts file = ours;
    file.folder = false;
    PathFacts two_names = settings;
    two_names.links = 2;
    PathFacts settings_link = settings;
    settings_link.reparse = true;
    PathFacts settings_users = settings;
    settings_users.owner_admins = false;

    struct Case {
        PathFacts folder;
        PathFacts settings;
        FolderAction action;
        const char* why;
    };
    // The folder is judged together with its settings file. A settings file that is a link or has
    // a second name gives refuse, even in a folder that is in order; one with the wrong owner has
    // the whole folder moved aside.
    const Case cases[] = {
        {none, none, FolderAction::make, "nothing there"},
        {ours, settings, FolderAction::take_back, "kept by remove: taken back as it is"},
        {ours, none, FolderAction::take_back, "the wrapper's folder without settings: the example is copied in"},
        {link, none, FolderAction::move_aside, "a junction is never followed"},
        {users, settings, FolderAction::move_aside, "a user made it beforehand"},
        {widened, settings, FolderAction::move_aside, "someone changed who may use it"},
        {file, none, FolderAction::move_aside, "a file of that name"},
        {ours, two_names, FolderAction::refuse, "a hard link: its other name would show the password"},
        {ours, settings_link, FolderAction::refuse, "a link in place of the settings file"},
        {ours, settings_users, FolderAction::move_aside, "a settings file the wrapper did not set up"},
    };
    // The first value says whether the system keeps the rights it is given, the second whether
    // there is a record that the wrapper made the folder.
    const FolderHistory windows{true, false};
    for (const Case& c : cases)
        EXPECT_EQ(decide_server_folder(c.folder, c.settings, windows).action, c.action) << c.why;
    EXPECT_EQ(decide_server_folder(users, settings, windows).why, "it is not owned by Administrators");
    EXPECT_EQ(decide_server_folder(ours, settings, FolderHistory{true, true}).action, FolderAction::take_back)
        << "where rights are kept, they decide";
    EXPECT_EQ(decide_server_folder(users, settings, FolderHistory{true, true}).action, FolderAction::move_aside)
        << "a record does not outweigh an owner who is not Administrators";

    // A system that reads back rights of its own (Wine): only the record of
    // the folder's file ID tells that the wrapper made it.
    const FolderHistory wine_made{false, true};
    const FolderHistory wine_unknown{false, false};
    // Where rights are not kept, the wrong owner of both folder and settings file is overlooked,
    // as long as the record vouches for the folder. Without the record the same facts lead to
    // move_aside.
    EXPECT_EQ(decide_server_folder(users, settings_users, wine_made).action, FolderAction::take_back);
    EXPECT_EQ(decide_server_folder(users, settings_users, wine_unknown).action, FolderAction::move_aside);
    EXPECT_EQ(decide_server_folder(link, none, wine_made).action, FolderAction::move_aside) << "never a link";
    EXPECT_EQ(decide_server_folder(ours, two_names, wine_made).action, FolderAction::refuse) << "never a hard link";
    EXPECT_EQ(decide_server_folder(none, none, wine_unknown).action, FolderAction::make);

    // The root above the servers is judged more mildly than a server's folder: a wrong owner is
    // put right in place. A link or a plain file cannot be mended that way and is moved aside.
    EXPECT_EQ(decide_servers_root(none).action, FolderAction::make);
    EXPECT_EQ(decide_servers_root(users).action, FolderAction::take_back) << "a folder anyone made: its rights mended";
    EXPECT_EQ(decide_servers_root(link).action, FolderAction::move_aside);
    EXPECT_EQ(decide_servers_root(file).action, FolderAction::move_aside);

    // What migrate sets the rights of, in a folder of the older wrapper's.
    EXPECT_TRUE(may_set_rights(ours));
    EXPECT_TRUE(may_set_rights(settings));
    EXPECT_FALSE(may_set_rights(two_names)) << "a hard link: SYSTEM would give away the file it names";
    EXPECT_FALSE(may_set_rights(settings_link)) << "a link is never followed";
    EXPECT_FALSE(may_set_rights(link));
    EXPECT_FALSE(may_set_rights(none)) << "nothing there";

    // The time is the clock text without its dashes and colons, and with a dash for the space.
    EXPECT_EQ(aside_name("one", "2027-01-04 19:05:09"), "one.old-20270104-190509");
    EXPECT_TRUE(is_aside_name("one.old-20270104-190509"));
    // Near misses that must still pass as servers: no suffix, a suffix cut short, an x where the
    // dash belongs, and a suffix with no server name before it.
    for (const char* server : {"one", "one.old", "one.old-2027", "one.old-20270104x190509", ".old-20270104-190509"})
        EXPECT_FALSE(is_aside_name(server)) << server;
}

TEST(Upgrade, StartsWhatStartsAtBootAndSaysWhyNot) {
    struct Case {
        UpgradeFacts facts;
        bool start;
        std::string why;
        const char* reason;
    };
    // The values go by position, so a member added to or moved in UpgradeFacts changes what they
    // mean. The two that are true are boot_start and check_clean; the other cases switch one of
    // the facts from here.
    UpgradeFacts boot_clean{true, false, false, true, ""};
    UpgradeFacts stopped = boot_clean;
    stopped.boot_start = false;
    UpgradeFacts example = boot_clean;
    example.still_example = true;
    UpgradeFacts errors = boot_clean;
    errors.check_clean = false;
    errors.check_error = "orvandel.tovek line 3: port \"x\" is no number";
    // Not clean and yet without an error text: this is how a settings file that could not be read
    // differs from one with a refused line.
    UpgradeFacts unreadable = errors;
    unreadable.check_error = "";
    UpgradeFacts running = boot_clean;
    running.running = true;
    const Case cases[] = {
        {boot_clean, true, "", "it ran before, its settings check clean"},
        {stopped, false, "", "the operator stopped it: it stays stopped, nothing to explain"},
        {example, false, "its orvandel.tovek is still the example", "an example never goes live"},
        {errors, false, "its orvandel.tovek has errors: orvandel.tovek line 3: port \"x\" is no number",
         "the refused settings line"},
        {unreadable, false, "its orvandel.tovek has errors: it cannot be read", "no line to name"},
        {running, false, "", "started again already by migrate"},
    };
    for (const Case& c : cases) {
        const UpgradeDecision d = decide_upgrade_start(c.facts);
        EXPECT_EQ(d.start, c.start) << c.reason;
        EXPECT_EQ(d.why, c.why) << c.reason;
    }
}

// Migration keeps the state the operator left: a server that was running is started again, and a
// stopped one stays stopped and no longer starts at boot.
TEST(Upgrade, MovesOlderServersToTheirOwnSidKeepingWhatTheOperatorDid) {
    struct Case {
        MigrateFacts facts;
        bool needed;
        bool boot_start;
        bool change_start_type;
        bool start_again;
        const char* why;
    };
    const Case cases[] = {
        {{false, false, true}, true, true, true, true, "an older server that ran: boot start, started again"},
        {{false, false, false}, true, false, true, false,
         "an older server the operator had stopped: the older wrapper left it to start at boot; no longer"},
        {{true, true, true}, false, false, false, false, "a server of this wrapper: nothing to do"},
        {{true, false, false}, true, false, false, false,
         "this wrapper's, its rights changed by hand: rights mended, its start type kept"},
    };
    for (const Case& c : cases) {
        const MigratePlan p = plan_migration(c.facts);
        EXPECT_EQ(p.needed, c.needed) << c.why;
        // A plan that is not needed says nothing through its other fields, so they are not
        // compared.
        if (!p.needed) continue;
        EXPECT_EQ(p.change_start_type, c.change_start_type) << c.why;
        // boot_start has a meaning only together with a change of the start type. In the last row
        // its value is therefore a filler that is never compared.
        if (p.change_start_type) {
            EXPECT_EQ(p.boot_start, c.boot_start) << c.why;
        }
        EXPECT_EQ(p.start_again, c.start_again) << c.why;
    }
}

TEST(Upgrade, OnlyAFreshMarkKeepsTheServicesThroughARemoval) {
    // Ten minutes are 6,000,000,000 of these units, more than 32 bits hold, so the arithmetic
    // needs the wide type.
    const unsigned long long second = 10000000ULL;  // FILETIME counts 100 ns
    const unsigned long long since = 133000000000000000ULL;
    struct Case {
        unsigned long long now;
        bool under_way;
        const char* why;
    };
    // The limit itself is outside: 599 s counts as under way, 600 s does not. In the last row now
    // lies before the mark, where an unsigned now - since gives a huge number and not a negative
    // one.
    const Case cases[] = {
        {since, true, "the removal right after stop-all"},
        {since + 599 * second, true, "within ten minutes"},
        {since + 600 * second, false, "an upgrade that broke off: the removal removes the services"},
        {since + 86400 * second, false, "a day later"},
        {since - second, false, "a mark from the future (the clock set back) is none"},
    };
    for (const Case& c : cases) EXPECT_EQ(upgrade_under_way(since, c.now), c.under_way) << c.why;
}

TEST(CheckReport, TheFirstErrorLineNamesTheRefusal) {
    EXPECT_EQ(first_check_error("orvandel.tovek:1: warning: x\r\norvandel.tovek:3: error: port \"x\" is no number\r\n"
                                "orvandel.tovek:4: error: y\r\n1 error\r\n"),
              "orvandel.tovek line 3: port \"x\" is no number")
        << "the first error, naming its line as the add-on does";
    EXPECT_EQ(first_check_error("orvandel.tovek: error: the file ends at line 20\n"),
              "orvandel.tovek: the file ends at line 20")
        << "an error of the whole file";
    // The checker's own complaint does not have the form of an error line and is handed on word
    // for word, so the reason is not lost.
    EXPECT_EQ(first_check_error("vistrelle-check: cannot read orvandel.tovek: No such file or directory\n"),
              "vistrelle-check: cannot read orvandel.tovek: No such file or directory");
    // An empty result means that no error was named, even though the summary line contains the
    // word "errors".
    EXPECT_EQ(first_check_error("orvandel.tovek:1: warning: x\nno errors, 1 warning\n"), "");
}

// The tail is cut from the text as it is, with its line ends kept. An end of line closes a line
// and does not open an empty one after it, so "a\r\nb\r\nc\r\n" has three lines; text after the
// last end of line counts as one more.
TEST(LogTail, PrintsTheLastLines) {
    struct Case {
        std::string text;
        unsigned count;
        std::string tail;
        const char* why;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc\r\n", 2, "b\r\nc\r\n", "the last two"},
        {"a\r\nb\r\nc\r\n", 3, "a\r\nb\r\nc\r\n", "all of them"},
        {"a\r\nb\r\nc\r\n", 40, "a\r\nb\r\nc\r\n", "more asked than there are"},
        {"a\nb\nunfinished", 1, "unfinished", "a last line the service is still writing"},
        {"a\nb\nunfinished", 2, "b\nunfinished", ""},
        {"", 5, "", "an empty log"},
        {"\n\n", 1, "\n", "empty lines are lines"},
        {"only\n", 1, "only\n", "one line"},
    };
    for (const Case& c : cases) EXPECT_EQ(last_lines(c.text, c.count), c.tail) << c.why;
}

TEST(ClockText, ReadsAndWritesTheStateFilesTimes) {
    std::int64_t s = 0;
    // The result comes back through s and the return value only tells whether the text was a time,
    // so the test stops here if it fails and does not go on with an old number.
    ASSERT_TRUE(seconds_of("1970-01-01 00:00:00", s));
    EXPECT_EQ(s, 0);
    ASSERT_TRUE(seconds_of("2027-01-04 19:05:09", s));
    EXPECT_EQ(s, 1799089509) << "date -u -d '2027-01-04 19:05:09' +%s";
    EXPECT_EQ(clock_text_of(s + 300), "2027-01-04 19:10:09");
    // 951782400 is midnight at the start of 29 February 2000 in UTC, and 86399 s later is the last
    // second of that day. The year 2000 is a leap year because 400 divides it, although 100 does
    // too.
    EXPECT_EQ(clock_text_of(951782400 + 86399), "2000-02-29 23:59:59") << "a leap day";
    // The form has to match to the last character and the numbers have to be in range: month 13,
    // hour 25, a T for the space and a letter in the seconds are all refused.
    for (const char* bad : {"", "2027-01-04 19:05", "2027-13-04 19:05:09", "2027-01-04T19:05:09", "2027-01-04 25:00:00",
                            "2027-01-04 19:05:0x"})
        EXPECT_FALSE(seconds_of(bad, s)) << bad;
    // At most the two largest units are shown and the rest is dropped, not rounded: 7500 s is 2 h
    // 5 min, and the 5 s beyond 3 d 4 h disappear.
    EXPECT_EQ(span_text(45), "45 s");
    EXPECT_EQ(span_text(200), "3 min 20 s");
    EXPECT_EQ(span_text(7500), "2 h 5 min");
    EXPECT_EQ(span_text(3 * 86400 + 4 * 3600 + 5), "3 d 4 h");
    EXPECT_EQ(span_text(-5), "0 s") << "a clock set back";
}

}  // namespace
