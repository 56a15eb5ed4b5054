// One run of vistrelle.exe: started in its folder inside a job object, its
// standard output and standard error read line by line into the log, and
// ended at once on demand. Windows only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

class AddonProcess {
public:
    AddonProcess() = default;
    // Ends the program and everything it started, if still running.
    ~AddonProcess();
    AddonProcess(const AddonProcess&) = delete;
    AddonProcess& operator=(const AddonProcess&) = delete;

    // Each line the program prints, on the thread that reads them.
    using LineSink = std::function<void(const std::string&)>;

    // Starts `program` with `folder` as its working directory; every line it
    // prints on either stream goes to `sink`, which must outlive the run. 0,
    // or the Windows error that kept it from starting (nothing is left
    // running then).
    DWORD start(const std::wstring& program, const std::wstring& folder, LineSink sink);
    // Signalled when the program has ended.
    HANDLE handle() const { return process_; }
    DWORD id() const { return id_; }
    // Ends the program and every process in its job at once, without
    // waiting.
    void kill();
    // Once the program has ended: reads what it left in the pipe, ends
    // whatever it started, and returns its exit status.
    DWORD collect();

private:
    void close_all();

    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;
    HANDLE output_ = nullptr;
    DWORD id_ = 0;
    LineSink sink_;
    std::thread reader_;
};
