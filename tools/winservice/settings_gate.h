// The settings check before a server is started: the same check, with the
// same report, as vistrelle-check's. Windows only.
#pragma once

#include <string>

// Checks `folder`\orvandel.tovek as `vistrelle-check orvandel.tovek` run in
// `folder` does, printing its report. CHECK_CLEAN, CHECK_ERRORS or
// CHECK_UNREADABLE (check_command.h).
// `report` (not null) gets the report instead of the console.
int check_settings_in(const std::wstring& folder, std::string* report = nullptr);

// "HOST:PORT" of the settings file at `path`, as the add-on reads them, or
// "" when it cannot be read.
std::string settings_target(const std::wstring& path);
