// The wrapper's records, kept under HKEY_LOCAL_MACHINE where only
// administrators can write: the mark of an upgrade under way (when stop-all
// began, and which servers ran then), the file ID of each server folder it
// made, and which services it gave their own SID. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

constexpr const wchar_t* UPGRADE_KEY = L"SOFTWARE\\Vistrelle\\Upgrade";

// Writes the mark: now, and the servers that ran. 0, or the Windows error.
DWORD write_upgrade_mark(const std::vector<std::wstring>& running);
// Whether a mark of an upgrade under way (upgrade_under_way) is there; `running` gets
// the servers it names.
bool read_upgrade_mark(std::vector<std::wstring>& running);
void delete_upgrade_mark();

// The folder of the server `name` as `add` made it, by its file ID.
constexpr const wchar_t* FOLDERS_KEY = L"SOFTWARE\\Vistrelle\\Folders";
void record_made_folder(const std::wstring& name, const std::wstring& folder);
// Whether `folder` is the one recorded for `name`.
bool recorded_as_made(const std::wstring& name, const std::wstring& folder);

// A value in the service's own key: this wrapper registered it, with its own
// service SID asked for.
void mark_own_sid(const std::wstring& service);
bool marked_own_sid(const std::wstring& service);
