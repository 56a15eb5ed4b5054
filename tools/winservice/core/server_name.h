// The names of a server that the installed program runs: its folder under
// %ProgramData%\Vistrelle and its service. Plain C++.
#pragma once

#include <cstddef>
#include <string>

// The longest server name taken: its service's name stays far below what the
// service manager allows, and its folder's path short.
constexpr std::size_t SERVER_NAME_MAX = 64;

// What valid_server_name takes, as the refusal says it.
extern const char* const SERVER_NAME_RULE;

// 1 to SERVER_NAME_MAX ASCII letters, digits, '-', '_' and '.', neither
// starting nor ending with '.', and no device name (CON, NUL, COM1, ...): the
// same in every code page, typed without quotes in sc commands, and a folder
// name that Windows keeps as it is (it drops a last '.', and opens the device
// for CON).
bool valid_server_name(const std::wstring& name);

// "vistrelle-" and the name, as vistrelle@NAME is on Linux.
std::wstring server_service_name(const std::wstring& name);
