/*
 * Words a settings refusal once, then gives it to both the error stream and the service manager.
 */
#include "settings_refusal.h"

#include <cstdio>

#include "service_notify.h"
#include "track_lights_setting.h"

int refuse_settings(const SettingsReport& read, std::ostream& err) {
    char line[SETTING_FAULT_TEXT_SIZE];
    setting_fault_line(read, line, sizeof line);
    err << line << std::endl;
    // The status shows the sentence without the console's leading "*".
    char status[SETTING_FAULT_TEXT_SIZE + 8];
    // "STATUS=" takes 7 of the 8 extra bytes, so even a sentence that fills `line` is not cut.
    std::snprintf(status, sizeof status, "STATUS=%s", line[0] == '*' ? line + 1 : line);
    notify_service(status);
    return EXIT_SETTINGS_REFUSED;
}
