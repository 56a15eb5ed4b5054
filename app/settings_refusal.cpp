#include "settings_refusal.h"

#include <cstdio>

#include "service_notify.h"
#include "setting_words.h"

int report_settings(const SettingsReport& read, std::ostream& err) {
    char line[SETTING_FAULT_TEXT_SIZE];
    const int kept = read.lookalike_count < LOOKALIKES_KEPT ? read.lookalike_count : LOOKALIKES_KEPT;
    for (int i = 0; i < kept; ++i) {
        lookalike_line(read.lookalikes[i], line, sizeof line);
        err << line << std::endl;
    }
    unkept_lookalikes_line(read, line, sizeof line);
    if (line[0] != '\0') err << line << std::endl;
    if (read.fault == SettingFault::none) return 0;
    setting_fault_line(read, line, sizeof line);
    err << line << std::endl;
    // The status shows the sentence without the console's leading "*".
    char status[SETTING_FAULT_TEXT_SIZE + 8];
    std::snprintf(status, sizeof status, "STATUS=%s", line[0] == '*' ? line + 1 : line);
    notify_service(status);
    return EXIT_SETTINGS_REFUSED;
}
