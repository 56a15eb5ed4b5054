/*
 * Words each finding into one shared buffer and prints it, keeping the first non-empty one for the
 * service manager's status. The order of the calls decides which that is, so a lookalike goes
 * before the fault.
 */
#include "settings_refusal.h"

#include <cstdio>
#include <cstring>

#include "service_notify.h"
#include "setting_words.h"

int report_settings(const SettingsReport& read, std::ostream& err) {
    if (!settings_refused(read)) return 0;
    char line[SETTING_FAULT_TEXT_SIZE];
    char first[SETTING_FAULT_TEXT_SIZE] = "";  // the line the service manager's status shows
    const auto say = [&] {
        if (line[0] == '\0') return;
        err << line << std::endl;
        // Both buffers have the same size, so copying the whole brings the closing zero along.
        if (first[0] == '\0') std::memcpy(first, line, sizeof first);
    };
    // The count can exceed the array: 6 counted still means only 4 entries to read.
    const int kept = read.lookalike_count < LOOKALIKES_KEPT ? read.lookalike_count : LOOKALIKES_KEPT;
    for (int i = 0; i < kept; ++i) {
        lookalike_line(read.lookalikes[i], line, sizeof line);
        say();
    }
    unkept_lookalikes_line(read, line, sizeof line);
    say();
    setting_fault_line(read, line, sizeof line);
    say();
    // The status shows the sentence without the console's leading "*".
    char status[SETTING_FAULT_TEXT_SIZE + 8];
    std::snprintf(status, sizeof status, "STATUS=%s", first[0] == '*' ? first + 1 : first);
    notify_service(status);
    return EXIT_SETTINGS_REFUSED;
}
