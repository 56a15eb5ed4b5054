// The command line of vistrelle-service.exe as the service: what its
// registration gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The log is moved aside once a line would take it past this many bytes.
constexpr std::uint64_t LOG_LIMIT_DEFAULT = 1024 * 1024;
// The largest limit --log-size takes (1 GiB).
constexpr std::uint64_t LOG_LIMIT_MAX = 1024ULL * 1024 * 1024;

struct ServiceOptions {
    // --log-size BYTES
    std::uint64_t log_limit = LOG_LIMIT_DEFAULT;
    // --server NAME: the server in %ProgramData%\Vistrelle\NAME.
    std::wstring server;
    // Empty when the command line was understood; else says what is wrong.
    std::string error;
};

// Reads the arguments after the program's name: "--server NAME" (a
// valid_server_name), then "--log-size BYTES" (digits only, 1 to
// LOG_LIMIT_MAX) or nothing.
ServiceOptions parse_service_options(const std::vector<std::wstring>& args);
