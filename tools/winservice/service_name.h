// The name under which install-service.cmd registers the service of one
// server's folder.
#pragma once

#include <string>

// At most this many characters: the service manager refuses longer names.
constexpr std::size_t SERVICE_NAME_MAX = 256;

// "vistrelle-" followed by the last part of `folder` (a path, with '\' or '/'
// between its parts), each run of characters other than ASCII letters,
// digits, '-', '_' and '.' made one '-', cut to SERVICE_NAME_MAX: typed
// without quotes in `sc` commands, the same in every code page, and one
// service per folder. A folder whose name keeps nothing gives "vistrelle".
std::string service_name_for_folder(const std::wstring& folder);
