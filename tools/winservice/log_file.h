// vistrelle.log: every line with the date and time it was written, moved
// aside to vistrelle.log.1 (and older ones one further) when it grows past
// a limit. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

// Old logs kept: vistrelle.log.1 (the newest) to vistrelle.log.3.
constexpr int LOG_OLD_KEPT = 3;

class LogFile {
public:
    // `path` is the log's full path; `limit` its size in bytes before it is
    // moved aside.
    LogFile(std::wstring path, std::uint64_t limit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the log to add to it. 0, or the Windows error that prevents it.
    DWORD open();
    // Adds "YYYY-MM-DD hh:mm:ss.mmm " (local time), `text` and CR LF. When
    // the log already holds something and the line would take it past the
    // limit, the log is moved aside first, and the new log begins with a
    // note that it was (when the note and the line fit the limit together).
    // Safe from several threads; a failed write is dropped, as the add-on
    // must run on regardless.
    void write_line(const std::string& text);

private:
    // Moves the log aside; whether it was moved.
    bool rotate();
    void add(const std::string& bytes);
    std::wstring old_path(int n) const;

    std::wstring path_;
    std::uint64_t limit_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::uint64_t size_ = 0;
    std::mutex mutex_;
};
