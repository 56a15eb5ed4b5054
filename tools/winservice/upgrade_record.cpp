#include "upgrade_record.h"

namespace {

ULONGLONG now_filetime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

DWORD write_upgrade_mark(const std::vector<std::wstring>& running) {
    HKEY key = nullptr;
    LSTATUS error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, UPGRADE_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return static_cast<DWORD>(error);
    const ULONGLONG since = now_filetime();
    error = RegSetValueExW(key, L"Since", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&since), sizeof since);
    std::wstring names;
    for (const std::wstring& name : running) names += name + L'\0';
    names += L'\0';
    if (error == ERROR_SUCCESS)
        error = RegSetValueExW(key, L"Running", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(names.data()),
                               static_cast<DWORD>(names.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return static_cast<DWORD>(error);
}

bool read_upgrade_mark(std::vector<std::wstring>& running) {
    running.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UPGRADE_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ULONGLONG since = 0;
    DWORD size = sizeof since;
    DWORD type = 0;
    const bool have = RegQueryValueExW(key, L"Since", nullptr, &type, reinterpret_cast<BYTE*>(&since), &size) ==
                          ERROR_SUCCESS && type == REG_QWORD;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, L"Running", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_MULTI_SZ &&
        bytes > 0) {
        std::wstring names(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"Running", nullptr, &type, reinterpret_cast<BYTE*>(&names[0]), &bytes) ==
            ERROR_SUCCESS) {
            for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
                const std::size_t end = names.find(L'\0', at);
                running.push_back(names.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    RegCloseKey(key);
    const ULONGLONG now = now_filetime();
    // FILETIME counts 100 ns.
    return have && now >= since && (now - since) / 10000000ULL < UPGRADE_MARK_LIFE_S;
}

void delete_upgrade_mark() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, UPGRADE_KEY);
}
