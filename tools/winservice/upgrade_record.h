// The mark of an upgrade under way, kept under HKEY_LOCAL_MACHINE where only
// administrators can write: when stop-all began, and which servers ran
// then. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

constexpr const wchar_t* UPGRADE_KEY = L"SOFTWARE\\Vistrelle\\Upgrade";
// A mark younger than this is an upgrade under way; an older one was left
// by an upgrade that broke off, and a removal removes the servers after all.
constexpr ULONGLONG UPGRADE_MARK_LIFE_S = 600;

// Writes the mark: now, and the servers that ran. 0, or the Windows error.
DWORD write_upgrade_mark(const std::vector<std::wstring>& running);
// Whether a mark younger than UPGRADE_MARK_LIFE_S is there; `running` gets
// the servers it names.
bool read_upgrade_mark(std::vector<std::wstring>& running);
void delete_upgrade_mark();
