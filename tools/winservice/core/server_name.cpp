/*
 * Tests a server name against a fixed ASCII set and the device names of Windows, and builds a
 * service name by adding a prefix, without testing the name again.
 */
#include "server_name.h"

const char* const SERVER_NAME_RULE =
    "1 to 64 letters (a-z, A-Z), digits, '-', '_' and '.', neither starting nor ending with '.', and no name "
    "Windows keeps for a device (CON, NUL, COM1, ...)";

namespace {

// Maps a-z only, so the result does not depend on the locale, as that of towupper does.
wchar_t upper(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, alone or before a '.': Windows
// opens the device instead of a folder of that name.
bool device_name(const std::wstring& name) {
    // Only the part before the first dot counts: "nul.txt" gives the stem NUL and is refused,
    // while "COM10" has five characters and passes.
    std::wstring stem;
    for (wchar_t c : name) {
        if (c == L'.') break;
        stem += upper(c);
    }
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

bool valid_server_name(const std::wstring& name) {
    if (name.empty() || name.size() > SERVER_NAME_MAX || name.front() == L'.' || name.back() == L'.') return false;
    if (device_name(name)) return false;
    for (wchar_t c : name) {
        const bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                          c == L'-' || c == L'_' || c == L'.';
        if (!kept) return false;
    }
    return true;
}

std::wstring server_service_name(const std::wstring& name) {
    return L"vistrelle-" + name;
}
