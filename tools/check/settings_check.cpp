/*
 * Reads a settings file through the add-on's own reader and turns what would go wrong with it into
 * a list of findings for the operator. check_settings fills the values and the reader's report
 * first; a short-lived Checker then looks at both through a reference and appends to the same
 * result, and the list is sorted by line last. Some checks rest on the report (lines read, a long
 * line, named settings), the others on the values, fetched through the slot table by value_of.
 * Messages quote values through quoted, so that odd bytes show as escapes.
 */
#include "settings_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chat_room.h"
#include "settings_convert.h"
#include "named_settings.h"
#include "quoting.h"
#include "setting_words.h"
#include "utf8.h"

namespace {

// Tab to carriage return are the codes 9 to 13; with the space they make up what strtol skips
// before a number in the "C" locale, which check_port relies on.
bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes from 0x80 up do not count: they may be letters of a code page or parts of a UTF-8
// character. A tab does count.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Three words come out as "a, b and c", two as "a and b"; a single word stands alone and an empty
// list gives an empty string.
std::string join(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Holds references, not copies, so the result and the file name must outlive it. The checks read
// the report and the values and share no other state, so their order in run decides just the order
// of findings on the same line, which the stable sort keeps.
class Checker {
public:
    Checker(SettingsCheck& result, const std::string& file_name) : r_(result), file_name_(file_name) {}

    void run() {
        check_long_line();
        check_short_file();
        check_host();
        check_port();
        check_placeholder_password();
        check_named_settings();
        for (const SettingSlot& slot : SETTING_SLOTS) {
            check_chat_room(slot);
            check_bytes(slot);
        }
    }

private:
    void add(Severity severity, Problem problem, int line, const std::string& setting, std::string message) {
        r_.findings.push_back({severity, problem, line, setting, std::move(message)});
    }

    std::string value(const char* name) const { return value_of(r_.settings, *find_slot(name)); }

    // Names of the settings on lines after `line`.
    static std::vector<std::string> settings_after(int line) {
        std::vector<std::string> names;
        for (const SettingSlot& slot : SETTING_SLOTS) {
            if (slot.line > line) names.push_back(slot.name);
        }
        return names;
    }

    void check_long_line() {
        const int line = r_.read.long_line;
        if (line == 0) return;
        std::string message = "the line has 100 or more characters; the add-on keeps its first " +
                              std::to_string(SETTING_MAX_LEN);
        // The long line may belong to no slot; the message then names no setting.
        for (const SettingSlot& slot : SETTING_SLOTS) {
            if (slot.line == line) message += std::string(" as ") + slot.name;
        }
        const auto emptied = settings_after(line);
        if (emptied.empty()) {
            message += " and reads nothing after it";
        } else {
            message += " and leaves every later setting empty: " + join(emptied);
        }
        add(Severity::error, Problem::long_line, line, "", message);
    }

    void check_short_file() {
        const int lines = r_.read.lines_read;
        // Reading stops at a long line, so a low line count says nothing about the file's length
        // then, and check_long_line has already listed the emptied settings.
        if (r_.read.long_line != 0 || lines >= SETTINGS_LINES) return;
        std::string message = lines == 0 ? std::string("the file is empty")
                                         : "the file has only " + plural(lines, "line") + " of " +
                                               std::to_string(SETTINGS_LINES);
        message += "; these settings are left empty: " + join(settings_after(lines));
        add(Severity::warning, Problem::short_file, 0, "", message);
    }

    void check_host() {
        // The name must be one in SETTING_SLOTS, because find_slot returns null for others and the
        // result is used at once; renaming a slot means changing these literals too.
        const SettingSlot& slot = *find_slot("host");
        const std::string host = value_of(r_.settings, slot);
        // This return must come before front() and back() below, which are undefined on an empty
        // string.
        if (host.empty()) {
            add(Severity::error, Problem::host_empty, slot.line, slot.name,
                "host is empty: the add-on has no simulator to connect to");
            return;
        }
        // A host that is a single blank is its own first and last character and so is reported as
        // having blanks at both ends.
        const bool before = is_blank(static_cast<unsigned char>(host.front()));
        const bool after = is_blank(static_cast<unsigned char>(host.back()));
        if (before || after) {
            add(Severity::error, Problem::host_blanks, slot.line, slot.name,
                std::string("host ") + quoted(host) + " has blanks " +
                    (before && after ? "at both ends" : before ? "at its start" : "at its end") +
                    "; they are part of the value and go into the name lookup, which does not "
                    "find such a name (only a dotted address with blanks after it still connects, "
                    "read by the dotted-address fallback)");
        }
    }

    // Sets two readings side by side: port_number gives the port the add-on would use, strtol the
    // number as written. For " 29999x" the number is 29999 and `end` stops at "x", so there is one
    // finding, port_skipped, naming both the blank and the "x".
    void check_port() {
        const SettingSlot& slot = *find_slot("port");
        const std::string text = value_of(r_.settings, slot);
        const unsigned port = port_number(text.c_str());
        // The add-on converts as strtol does; here its end pointer shows what
        // the conversion skipped and its full value whether 16 bits hold it.
        char* end = nullptr;
        // Base 10 makes "0x10" read as 0 with "x10" left over, which gives both port_zero and
        // port_skipped. `end` points into `text`, which must stay unchanged while it is used.
        const long number = std::strtol(text.c_str(), &end, 10);
        const bool has_digits = end != text.c_str();
        // Blanks alone end up here too. Past this return the text holds at least one digit, so
        // front() below is allowed.
        if (!has_digits) {
            add(Severity::error, Problem::port_zero, slot.line, slot.name,
                (text.empty() ? std::string("port is empty")
                              : "port " + quoted(text) + " does not begin with a number") +
                    ": the add-on would connect to port 0");
            return;
        }
        // A number too large for a long comes back as the type's limit, which is out of this range
        // as well. 65536 is reported here and not as port 0, because the zero test applies to
        // numbers in range.
        if (number < 0 || number > 65535) {
            add(Severity::error, Problem::port_range, slot.line, slot.name,
                "port " + quoted(text) + " does not fit 16 bits: the add-on would connect to port " +
                    std::to_string(port));
        } else if (port == 0) {
            add(Severity::error, Problem::port_zero, slot.line, slot.name,
                "port " + quoted(text) + " is 0: the add-on cannot connect to it");
        }
        const bool lead = is_blank(static_cast<unsigned char>(text.front()));
        const bool trail = *end != '\0';
        if (lead || trail) {
            std::string skipped;
            if (lead) skipped = "blanks before the number";
            if (lead && trail) skipped += " and ";
            if (trail) skipped += quoted(end) + " after it";
            add(Severity::warning, Problem::port_skipped, slot.line, slot.name,
                "port " + quoted(text) + " is read as " + std::to_string(port) + "; the conversion skips " +
                    skipped);
        }
    }

    void check_placeholder_password() {
        const SettingSlot& slot = *find_slot("admin_password");
        // The whole value is compared, so the placeholder with a blank after it does not match.
        // Quoting it gives nothing away, as it is the example's text; check_bytes keeps the
        // password's own characters out of its messages.
        if (value_of(r_.settings, slot) != EXAMPLE_ADMIN_PASSWORD) return;
        add(Severity::warning, Problem::placeholder_password, slot.line, slot.name,
            std::string("admin_password is still ") + quoted(EXAMPLE_ADMIN_PASSWORD) +
                ", the example's placeholder: write the server's own admin password on line " +
                std::to_string(slot.line) + " (the simulator closes the link on a wrong one)");
    }

    // The add-on's own words for a refusal (describe_setting_fault) and for
    // a line that looks like a mistyped name (describe_lookalike), so that
    // the checker and the add-on say the same.
    void check_named_settings() {
        // One buffer serves all the sentences below: add takes the message as a std::string, so
        // each is copied before the next overwrites it.
        char sentence[SETTING_FAULT_TEXT_SIZE];
        // The count can exceed what the array holds, so the loop stops at LOOKALIKES_KEPT; the
        // sentence after the loop speaks for the rest and is empty when there is none.
        const int kept = r_.read.lookalike_count < LOOKALIKES_KEPT ? r_.read.lookalike_count : LOOKALIKES_KEPT;
        for (int i = 0; i < kept; ++i) {
            const Lookalike& seen = r_.read.lookalikes[i];
            describe_lookalike(seen, sentence, sizeof sentence);
            add(Severity::warning, Problem::lookalike, seen.line, NAMED_SETTINGS[seen.setting].name, sentence);
        }
        describe_unkept_lookalikes(r_.read, sentence, sizeof sentence);
        if (sentence[0] != '\0') add(Severity::warning, Problem::lookalike, 0, "", sentence);
        // Lookalikes are reported before this return because they are notes that a file without a
        // fault can have too. fault_setting is used as an index only after it.
        if (r_.read.fault == SettingFault::none) return;
        describe_setting_fault(r_.read, sentence, sizeof sentence);
        const char* name = NAMED_SETTINGS[r_.read.fault_setting].name;
        // light_from is what remains when neither name matches, so a further named setting needs
        // its own branch here or it is reported as light_from.
        const Problem problem = std::strcmp(name, TRACK_LIGHTS_NAME) == 0     ? Problem::track_lights
                                : std::strcmp(name, REACTION_TIMES_NAME) == 0 ? Problem::reaction_times
                                                                              : Problem::light_from;
        add(Severity::error, problem, r_.read.fault_line, name,
            std::string(sentence) + " (the add-on ends with exit status 78 before it connects)");
    }

    void check_chat_room(const SettingSlot& slot) {
        const std::string text = value_of(r_.settings, slot);
        // One finding per room, naming every line that leaves it.
        std::vector<std::size_t> rooms_done;
        for (const ChatLine& line : chat_lines_with_a_setting()) {
            if (line.setting != slot.field) continue;
            const std::size_t room = chat_room(line);
            // A text exactly as long as the room fits. With 30 bytes and room for 28, substr(28)
            // below yields the two bytes that are lost. The length is in bytes because the
            // simulator shows each byte as a character.
            if (text.size() <= room) continue;
            bool done = false;
            for (std::size_t r : rooms_done) done = done || r == room;
            if (done) continue;
            rooms_done.push_back(room);
            std::vector<std::string> wheres;
            // A second pass over the chat lines gathers those with this same room, so rooms of 28,
            // 28 and 20 make two findings for a text of 30, the first naming two lines.
            for (const ChatLine& other : chat_lines_with_a_setting()) {
                if (other.setting == slot.field && chat_room(other) == room) wheres.push_back(other.where);
            }
            add(Severity::warning, Problem::chat_cut, slot.line, slot.name,
                std::string(slot.name) + " has " + plural(text.size(), "character") + " but " + join(wheres) +
                    (wheres.size() == 1 ? " leaves" : " leave") + " room for " + std::to_string(room) +
                    ": the chat shows it without " + quoted(text.substr(room)));
        }
    }

    void check_bytes(const SettingSlot& slot) {
        const std::string text = value_of(r_.settings, slot);
        const bool secret = std::strcmp(slot.name, "admin_password") == 0;
        std::vector<std::string> letters;
        std::size_t controls = 0;
        // Decided once for the whole value: when it is not UTF-8, high bytes are taken as code
        // page letters and pass without a finding.
        const bool utf8 = saved_as_utf8(text);
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // A length of 0 sends the byte on to the control test. Each pass moves `i` by at least
            // one byte, so the loop ends.
            if (const std::size_t n = utf8 ? utf8_length(text, i) : 0) {
                letters.push_back(text.substr(i, n));
                i += n;
                continue;
            }
            if (is_control(c)) ++controls;
            ++i;
        }
        // A zero byte ends the value for the add-on; the reader still copied
        // what followed it into the field, so it shows as bytes after the end.
        const char* field = r_.settings.*(slot.field);
        const std::size_t len = std::strlen(field);
        bool zero_byte = false;
        // Starts past the first zero byte: for "ab", a zero byte and "cd", `len` is 2 and index 3
        // holds "c". This needs the unused rest of a field to be zero, and a zero byte with
        // nothing behind it goes unnoticed.
        for (std::size_t i = len + 1; i < sizeof(SettingText); ++i) zero_byte = zero_byte || field[i] != '\0';

        if (!letters.empty()) {
            std::string message = std::string(slot.name) + " holds " + plural(letters.size(), "character") +
                                  " saved as UTF-8";
            // The password's characters must not reach the console, so for it the message gives
            // just their number; the same holds for control characters below.
            if (!secret) {
                std::vector<std::string> shown;
                for (const std::string& l : letters) shown.push_back(l + " (" + hex_bytes(l) + ")");
                message += " (" + join(shown) + ")";
            }
            message += ": the simulator shows every byte as a character of its own, so each such "
                       "character comes out as two to four wrong ones; ";
            // The hint follows what conversion does: convert_settings_file passes over settings
            // that are not shown to players, so naming the command for those would not help.
            if (shown_to_players(slot)) {
                message += "\"vistrelle-check --convert " + file_name_ + " -o NEW_FILE\" writes the texts in "
                           "the simulator's code pages";
            } else {
                message += "write it with ASCII letters only (conversion leaves " + std::string(slot.name) +
                           " as written, because it is not shown to players)";
            }
            add(Severity::warning, Problem::utf8, slot.line, slot.name, message);
        }
        if (controls > 0 || zero_byte) {
            std::string message = std::string(slot.name) + " holds ";
            if (controls > 0) {
                message += plural(controls, "control character");
                if (!secret) message += " (" + quoted(text) + ")";
            }
            if (controls > 0 && zero_byte) message += " and ";
            if (zero_byte) message += "a zero byte, which ends the value: everything after it is lost";
            add(Severity::warning, Problem::control, slot.line, slot.name, message);
        }
    }

    SettingsCheck& r_;
    const std::string& file_name_;
};

}  // namespace

int SettingsCheck::count(Severity severity) const {
    int n = 0;
    for (const Finding& f : findings) n += f.severity == severity;
    return n;
}

SettingsCheck check_settings(std::istream& in, const std::string& file_name) {
    SettingsCheck result;
    result.settings = read_settings(in, &result.read);
    // The values and the report must be filled before this, and sorting must wait until it has
    // returned.
    Checker(result, file_name).run();
    // In file order, as an editor shows them; file-wide findings first.
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return result;
}

// Compares names exactly, upper and lower case included, and returns a pointer into the table
// itself, or null for an unknown name.
const SettingSlot* find_slot(const std::string& name) {
    for (const SettingSlot& slot : SETTING_SLOTS) {
        if (name == slot.name) return &slot;
    }
    return nullptr;
}

std::string quoted(const std::string& value) {
    std::string text;
    quote_bytes(value.data(), value.size(), QuoteRule::every_byte, [&text](char c) { text += c; });
    return text;
}

std::string value_of(const Settings& settings, const SettingSlot& slot) {
    // Building the string from a char pointer stops at the first zero byte, so the field must hold
    // one; check_bytes looks at the field directly to see what lies behind it.
    return std::string(settings.*(slot.field));
}
