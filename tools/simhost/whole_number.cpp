/*
 * Builds a count digit by digit in `value`, checking the limit last.
 */
#include "whole_number.h"

#include <cctype>

bool whole_number(const std::string& text, long long max, long long& value) {
    // Twelve digits at most, so `value` cannot overflow below.
    if (text.empty() || text.size() > 12) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}
