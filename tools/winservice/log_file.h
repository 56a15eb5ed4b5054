// vistrelle.log: every line with the date and time it was written, moved
// aside as the core's LogRotation says when it grows past a limit. Windows
// only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "log_rotation.h"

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
    // note that it was (when the note and the line fit the limit together);
    // a log that cannot be moved gets the rotation's note once and grows on.
    // Safe from several threads; a failed write is dropped, as the add-on
    // must run on regardless.
    void write_line(const std::string& text);

private:
    void add(const std::string& bytes);
    void reopen();

    std::wstring path_;
    LogRotation rotation_;
    std::uint64_t limit_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::uint64_t size_ = 0;
    std::mutex mutex_;
};
