/*
 * Runs the checker's own run_check on a server's settings file from inside that folder, and reads
 * the host and port out of such a file for display. The current directory belongs to the whole
 * process, so relative paths on other threads resolve in `folder` while the check runs.
 */
#include "settings_gate.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "check_command.h"
#include "settings_check.h"

int check_settings_in(const std::wstring& folder, std::string* report) {
    // In its folder, the report names the file as the operator knows it,
    // whatever letters the folder's path holds.
    std::wstring before(MAX_PATH, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(before.size()), &before[0]);
    // A path too long for the buffer gives the size it needs, at least MAX_PATH, and a failure
    // gives 0; both leave `before` empty, and then the directory is not put back.
    before.resize(n < before.size() ? n : 0);
    if (!SetCurrentDirectoryW(folder.c_str())) return CHECK_UNREADABLE;
    std::ostringstream kept;
    const int status = report ? run_check({SETTINGS_FILE_NAME}, kept, kept)
                              : run_check({SETTINGS_FILE_NAME}, std::cout, std::cerr);
    if (report) *report = kept.str();
    std::cout.flush();
    std::cerr.flush();
    if (!before.empty()) SetCurrentDirectoryW(before.c_str());
    return status;
}

std::string settings_target(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return "";
    const SettingsCheck check = check_settings(in);
    const SettingSlot* host = find_slot("host");
    const SettingSlot* port = find_slot("port");
    if (!host || !port) return "";
    return value_of(check.settings, *host) + ":" + value_of(check.settings, *port);
}
