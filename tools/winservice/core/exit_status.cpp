/*
 * Turns a process's exit code into log text and into the choice between restart and stop; the log
 * line asks the same function for that choice, so its wording follows the rule.
 */
#include "exit_status.h"

#include <cstdio>

std::string exit_status_text(std::uint32_t code) {
    const auto value = static_cast<std::int32_t>(code);
    char text[48];
    // The hexadecimal is printed from the unsigned code: a negative value widened to a 64-bit long
    // would show sixteen digits.
    if (value < 0)
        std::snprintf(text, sizeof text, "%ld (0x%08lX)", static_cast<long>(value), static_cast<unsigned long>(code));
    else
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return text;
}

AfterEnd after_end(std::uint32_t code) {
    return code == ADDON_SETTINGS_REFUSED ? AfterEnd::stop_service : AfterEnd::restart;
}

std::string end_line(std::uint32_t code, long long delay_s) {
    const std::string ended = "vistrelle.exe ended with status " + exit_status_text(code);
    if (after_end(code) == AfterEnd::restart) return ended + "; starting it again in " + std::to_string(delay_s) + " s";
    return ended + ": orvandel.tovek holds a value it cannot use (its line above says which); not starting it "
                   "again, the service stops: correct the file, then start the service again";
}
