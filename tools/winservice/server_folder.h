// Where the servers of the installed program live: one folder each under
// %ProgramData%\Vistrelle. Windows only.
#pragma once

#include <string>
#include <vector>

// %ProgramData%\Vistrelle, without a last '\'.
std::wstring servers_root();
// servers_root()\NAME.
std::wstring server_folder(const std::wstring& name);
// The names of the folders under servers_root() that are server names, and
// of the services vistrelle-NAME that run this program with --server NAME
// (a folder deleted by hand leaves its service behind), without repeats.
std::vector<std::wstring> known_servers();
