#include "log_file.h"

#include <cstdio>

#include "win_text.h"

namespace {

// Readable, and movable by the wrapper itself, while an editor has it open.
HANDLE open_for_adding(const std::wstring& path) {
    // OPEN_ALWAYS keeps existing content but leaves the position at the start, so both callers
    // seek to the end before writing.
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The rotation's moves, as Windows makes them. The paths are the log's, in
// the ANSI code page the rotation was given them in.
class WindowsLogFiles : public LogFiles {
public:
    bool exists(const std::string& path) override {
        return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool move_replacing(const std::string& from, const std::string& to) override {
        return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
};

}  // namespace

LogFile::LogFile(std::wstring path, std::uint64_t limit)
    : path_(std::move(path)), rotation_(ansi(path_), limit), limit_(limit) {}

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
    // Each start of the service is a new process: a log still held open
    // since the last one keeps the one note that run wrote.
    if (size_ > limit_) rotation_.resume_stretch();
    return 0;
}

void LogFile::write_line(const std::string& text) {
    const std::string stamp = local_time_text(true) + " ";
    const std::string line = stamp + text + "\r\n";
    std::lock_guard<std::mutex> lock(mutex_);
    if (size_ > 0 && size_ + line.size() > limit_) {
        // Our own handle goes first: only another program's can hold the log.
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        WindowsLogFiles files;
        const RotationResult rotated = rotation_.rotate(files);
        reopen();
        const std::string note = rotated.note.empty() ? "" : stamp + rotated.note + "\r\n";
        // The fresh log says where its earlier lines went, when the note and
        // the line fit the limit together; the held one says it grows on.
        if (!note.empty() && (rotated.outcome == Rotated::held || note.size() + line.size() <= limit_)) add(note);
    }
    add(line);
}

void LogFile::add(const std::string& bytes) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) size_ += written;
}

void LogFile::reopen() {
    file_ = open_for_adding(path_);
    size_ = 0;
    LARGE_INTEGER end;
    if (file_ != INVALID_HANDLE_VALUE && SetFilePointerEx(file_, LARGE_INTEGER{}, &end, FILE_END))
        size_ = static_cast<std::uint64_t>(end.QuadPart);
}
