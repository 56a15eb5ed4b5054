/*
 * Finds the servers of this machine from two sources and merges them into one list of names.
 * Folders under servers_root() give the first part. Services whose command line is this program
 * with --server NAME give the second, so a server whose folder is gone can still be listed. Names
 * are compared without regard to case, as Windows compares file and service names.
 */
#include "server_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "server_name.h"
#include "server_rules.h"
#include "win_text.h"
#include "service_registry.h"

namespace {

// Ordinal comparison is independent of the user's language. A failed call returns 0, which is not
// CSTR_EQUAL, so it counts as different.
bool same_text_ignoring_case(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The servers of the services this program runs with --server NAME. Some
// service managers (Wine's) list no services; the folders name those.
void add_registered(std::vector<std::wstring>& names) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_CONNECT);
    // Without the manager the list stays as the folders made it.
    if (!manager) return;
    std::vector<BYTE> buffer(64 * 1024);
    DWORD needed = 0;
    DWORD count = 0;
    DWORD resume = 0;
    const std::wstring program = L"\"" + own_program() + L"\" --server ";
    for (;;) {
        const BOOL ok = EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                                              buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count,
                                              &resume, nullptr);
        // ERROR_MORE_DATA still fills the buffer with the entries that fit. They are handled
        // below, and `resume` makes the next call go on after them.
        if (!ok && GetLastError() != ERROR_MORE_DATA) break;
        const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            const std::wstring service = services[i].lpServiceName;
            const std::wstring prefix = server_service_name(L"");
            if (service.size() <= prefix.size() || !same_text_ignoring_case(service.substr(0, prefix.size()), prefix))
                continue;
            const std::wstring name = service.substr(prefix.size());
            const ServiceFacts facts = ask_service(service);
            // The whole command line must match: a service with the right prefix that runs another
            // program, or this one from another folder, is left out.
            if (facts.command_line.size() == program.size() + name.size() &&
                same_text_ignoring_case(facts.command_line, program + name))
                names.push_back(name);
        }
        if (ok) break;
    }
    CloseServiceHandle(manager);
}

}  // namespace

std::wstring servers_root() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return L"C:\\ProgramData\\Vistrelle";
    return std::wstring(path) + L"\\Vistrelle";
}

std::wstring server_folder(const std::wstring& name) {
    return servers_root() + L"\\" + name;
}

std::vector<std::wstring> known_servers() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((servers_root() + L"\\*").c_str(), &found);
    // A missing root only skips the folders; the registered services are still asked.
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // A folder add moved aside is no server of its own.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && valid_server_name(found.cFileName) &&
                !is_aside_name(ansi(found.cFileName)))
                names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    add_registered(names);
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> once;
    for (const std::wstring& name : names)
        if (once.empty() || !same_text_ignoring_case(once.back(), name)) once.push_back(name);
    return once;
}
