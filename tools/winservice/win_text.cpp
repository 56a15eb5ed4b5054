/*
 * Converts text between UTF-16 and the ANSI code page, words times and system errors, and prints
 * lines for the operator. `say` is where these meet: it adds the line to the file set by
 * also_say_into, if there is one, then writes it to the console or to a redirected stream.
 */
#include "win_text.h"

#include <cstdio>
#include <iostream>

std::string local_time_text(bool with_milliseconds) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    // The date and time take 19 characters and the null; the buffer is used again for the
    // milliseconds, such as ".007".
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    std::string out = text;
    if (with_milliseconds) {
        std::snprintf(text, sizeof text, ".%03u", t.wMilliseconds);
        out += text;
    }
    return out;
}

std::string error_text(DWORD error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `text`, hence the cast and the LocalFree. FORMAT_MESSAGE_IGNORE_INSERTS is needed as no
    // arguments are passed for a "%1" in a message.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A number the system has no text for gives just "error N". The texts end in a line break,
    // which is cut: 5 gives "error 5 (Access is denied.)" on an English system.
    std::wstring why = n ? std::wstring(text, n) : L"";
    if (text) LocalFree(text);
    while (!why.empty() && (why.back() == L'\r' || why.back() == L'\n' || why.back() == L' ')) why.pop_back();
    return "error " + std::to_string(error) + (why.empty() ? "" : " (" + ansi(why) + ")");
}

std::string ansi(const std::wstring& text) {
    // The conversion treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return "";
    // The first call measures, the second fills. With the length given, no null is counted. A
    // character the code page lacks is replaced, so the result may not convert back.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return L"";
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

namespace {

// Empty until also_say_into sets it, and empty means no file.
std::wstring said_into;

void add_to_said_file(const std::wstring& line) {
    if (said_into.empty()) return;
    // With FILE_APPEND_DATA alone each write lands at the end of the file, without a seek. Opening
    // and closing it for each line lets other programs add lines in between.
    HANDLE file = CreateFileW(said_into.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string bytes = local_time_text(true) + " " + ansi(line) + "\r\n";
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

void also_say_into(const std::wstring& path) {
    said_into = path;
}

void say(const std::wstring& line, bool to_error) {
    // First, so that the line is in the file even if the output below cannot be written.
    add_to_said_file(line);
    // What the checker wrote through the C++ streams comes first.
    std::cout.flush();
    std::cerr.flush();
    HANDLE out = GetStdHandle(to_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const std::wstring text = line + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only for a console, which tells it from a file or pipe; the handle
    // is null when the process has no such output.
    if (out != INVALID_HANDLE_VALUE && out && GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    // Redirected: bytes in the console's code page, as cmd's own lines are.
    const UINT page = GetConsoleOutputCP() ? GetConsoleOutputCP() : CP_ACP;
    const int size = WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0) return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), to_error ? stderr : stdout);
    std::fflush(to_error ? stderr : stdout);
}
