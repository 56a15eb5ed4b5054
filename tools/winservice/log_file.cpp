#include "log_file.h"

#include <cstdio>

namespace {

// Readable, and movable by the wrapper itself, while an editor has it open.
HANDLE open_for_adding(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string time_stamp() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

}  // namespace

LogFile::LogFile(std::wstring path, std::uint64_t limit) : path_(std::move(path)), limit_(limit) {}

LogFile::~LogFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

DWORD LogFile::open() {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = open_for_adding(path_);
    if (file_ == INVALID_HANDLE_VALUE) return GetLastError();
    LARGE_INTEGER end;
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, &end, FILE_END)) return GetLastError();
    size_ = static_cast<std::uint64_t>(end.QuadPart);
    return 0;
}

void LogFile::write_line(const std::string& text) {
    const std::string stamp = time_stamp();
    const std::string line = stamp + text + "\r\n";
    std::lock_guard<std::mutex> lock(mutex_);
    if (size_ > 0 && size_ + line.size() > limit_ && rotate()) {
        // The new log says where its earlier lines went, when the note and
        // the line fit the limit together.
        const std::string note = stamp + "vistrelle-service: the log reached " + std::to_string(limit_) +
                                 " bytes; its earlier lines are in vistrelle.log.1\r\n";
        if (note.size() + line.size() <= limit_) add(note);
    }
    add(line);
}

void LogFile::add(const std::string& bytes) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) size_ += written;
}

std::wstring LogFile::old_path(int n) const {
    return path_ + L"." + std::to_wstring(n);
}

bool LogFile::rotate() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    DeleteFileW(old_path(LOG_OLD_KEPT).c_str());
    for (int n = LOG_OLD_KEPT - 1; n >= 1; --n) MoveFileExW(old_path(n).c_str(), old_path(n + 1).c_str(), 0);
    const bool moved = MoveFileExW(path_.c_str(), old_path(1).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    // When the move failed (the file locked by some other program), the
    // lines go on into the same file and the move is tried again next line.
    file_ = open_for_adding(path_);
    size_ = 0;
    LARGE_INTEGER end;
    if (file_ != INVALID_HANDLE_VALUE && SetFilePointerEx(file_, LARGE_INTEGER{}, &end, FILE_END))
        size_ = static_cast<std::uint64_t>(end.QuadPart);
    return moved;
}
