/*
 * Formats an exit status by reading its 32 bits as signed: 5 gives "5", 0xFFFFFFFF gives "-1
 * (0xFFFFFFFF)".
 */
#include "exit_status.h"

#include <cstdio>

std::string exit_status_text(std::uint32_t code) {
    const auto value = static_cast<std::int32_t>(code);
    char text[48];
    if (value < 0)
        std::snprintf(text, sizeof text, "%ld (0x%08lX)", static_cast<long>(value), static_cast<unsigned long>(code));
    else
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return text;
}
