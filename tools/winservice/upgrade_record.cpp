/*
 * Keeps three kinds of record in the registry: the upgrade mark, the IDs of folders made, and the
 * own-SID marks on services. The upgrade mark reports its write error; the other two drop theirs,
 * and their readers then answer false, just as for a record that was never made. Folders are
 * compared by file ID, so a renamed folder still matches and a path alone proves nothing.
 */
#include "upgrade_record.h"

#include <cstring>

#include "server_rules.h"

namespace {

// UTC in units of 100 ns, so a change of time zone or daylight saving does not move the mark. The
// cast comes before the shift, or the high half would be lost: high 1 and low 2 give 4294967298.
ULONGLONG now_filetime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

DWORD write_upgrade_mark(const std::vector<std::wstring>& running) {
    HKEY key = nullptr;
    // Option 0 makes the key outlive a reboot. A key already there is opened, and its values are
    // overwritten.
    LSTATUS error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, UPGRADE_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return static_cast<DWORD>(error);
    const ULONGLONG since = now_filetime();
    error = RegSetValueExW(key, L"Since", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&since), sizeof since);
    std::wstring names;
    // A REG_MULTI_SZ ends each name with a null and the list with one more: "a" and "bc" take 6
    // characters, 12 bytes. An empty name would end the list early for the reader.
    for (const std::wstring& name : running) names += name + L'\0';
    names += L'\0';
    if (error == ERROR_SUCCESS)
        error = RegSetValueExW(key, L"Running", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(names.data()),
                               static_cast<DWORD>(names.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return static_cast<DWORD>(error);
}

// `running` can be filled even when the answer is false, as for a mark that is too old, so look at
// the result first.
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
        // The registry does not make sure that the stored text ends in a null; the extra character
        // does, so the search below finds an end. If the value has grown since it was measured,
        // the second query fails and no name is taken.
        std::wstring names(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"Running", nullptr, &type, reinterpret_cast<BYTE*>(&names[0]), &bytes) ==
            ERROR_SUCCESS) {
            // For "a" and "bc", `at` goes 0, 2, 5, and the null at 5 ends the list.
            for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
                const std::size_t end = names.find(L'\0', at);
                running.push_back(names.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    RegCloseKey(key);
    return have && upgrade_under_way(since, now_filetime());
}

void delete_upgrade_mark() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, UPGRADE_KEY);
}

namespace {

// Volume serial number and file index: the same folder whatever its name.
bool file_id(const std::wstring& path, BYTE id[12]) {
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT gives a
    // junction's own ID, not that of the folder it points to.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!ok) return false;
    const DWORD words[3] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    // Lowest byte first: 0x1234ABCD is kept as CD AB 34 12. Another order would no longer match
    // the records already stored.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) id[4 * i + j] = static_cast<BYTE>(words[i] >> (8 * j));
    return true;
}

const wchar_t* const OWN_SID_VALUE = L"VistrelleOwnSid";

// The mark sits in the service's own key, so it goes when the service's registration is deleted.
std::wstring service_key(const std::wstring& service) {
    return L"SYSTEM\\CurrentControlSet\\Services\\" + service;
}

}  // namespace

void record_made_folder(const std::wstring& name, const std::wstring& folder) {
    BYTE id[12];
    if (!file_id(folder, id)) return;
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, FOLDERS_KEY, name.c_str(), REG_BINARY, id, sizeof id);
}

bool recorded_as_made(const std::wstring& name, const std::wstring& folder) {
    BYTE id[12];
    BYTE kept[12];
    DWORD size = sizeof kept;
    DWORD type = 0;
    if (!file_id(folder, id)) return false;
    // `size` comes back as the bytes stored; a shorter value would leave part of `kept` unset, so
    // it is checked before the comparison.
    return RegGetValueW(HKEY_LOCAL_MACHINE, FOLDERS_KEY, name.c_str(), RRF_RT_REG_BINARY, &type, kept, &size) ==
               ERROR_SUCCESS &&
           size == sizeof kept && std::memcmp(id, kept, sizeof id) == 0;
}

void mark_own_sid(const std::wstring& service) {
    const DWORD one = 1;
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, service_key(service).c_str(), OWN_SID_VALUE, REG_DWORD, &one, sizeof one);
}

bool marked_own_sid(const std::wstring& service) {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_LOCAL_MACHINE, service_key(service).c_str(), OWN_SID_VALUE, RRF_RT_REG_DWORD, nullptr,
                        &value, &size) == ERROR_SUCCESS &&
           value == 1;
}
