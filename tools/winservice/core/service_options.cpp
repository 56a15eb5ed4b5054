/*
 * Turns the service's argument list into a ServiceOptions by position: the server's name first,
 * then an optional log limit. The first thing wrong ends the reading with a message in error, so a
 * caller looks at error before it uses the other fields.
 */
#include "service_options.h"

#include "server_name.h"

namespace {

// Digits only, 1 to LOG_LIMIT_MAX; false for anything else (signs, blanks).
bool byte_count(const std::wstring& text, std::uint64_t& value) {
    // Ten digits hold LOG_LIMIT_MAX (1073741824), and even 9999999999 is far inside 64 bits, so
    // the sum below cannot overflow.
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value >= 1 && value <= LOG_LIMIT_MAX;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

ServiceOptions parse_service_options(const std::vector<std::wstring>& args) {
    ServiceOptions options;
    if (args.size() < 2 || args[0] != L"--server") {
        options.error = "the service runs one server: --server NAME";
        return options;
    }
    if (!valid_server_name(args[1])) {
        options.error = "--server wants a server name, " + std::string(SERVER_NAME_RULE) + ", not \"" +
                        narrow(args[1]) + "\"";
        return options;
    }
    options.server = args[1];
    const std::size_t next = 2;
    if (args.size() == next + 2 && args[next] == L"--log-size") {
        // byte_count writes straight into log_limit, so a refused "12x" leaves 12 there instead of
        // the default.
        if (!byte_count(args[next + 1], options.log_limit))
            options.error = "--log-size wants a number of bytes, 1 to " + std::to_string(LOG_LIMIT_MAX) + ", not \"" +
                            narrow(args[next + 1]) + "\"";
    } else if (args.size() != next) {
        std::string given;
        for (const std::wstring& arg : args) given += (given.empty() ? "" : " ") + narrow(arg);
        options.error = "unknown arguments \"" + given + "\" (known: --server NAME, --log-size BYTES)";
    }
    return options;
}
