#include "addon_process.h"

#include <vector>

#include "line_assembler.h"

namespace {

// A job that ends every process in it when its last handle closes: the
// wrapper ending for any reason, even killed, ends the add-on with it.
HANDLE make_job() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

void read_lines(HANDLE output, const AddonProcess::LineSink* sink) {
    LineAssembler lines([sink](const std::string& line) { (*sink)(line); });
    char chunk[4096];
    DWORD got = 0;
    // Ends when every writer has closed the pipe, or on an error.
    while (ReadFile(output, chunk, sizeof chunk, &got, nullptr) && got > 0) lines.feed(chunk, got);
    lines.finish();
}

}  // namespace

AddonProcess::~AddonProcess() {
    kill();
    close_all();
}

DWORD AddonProcess::start(const std::wstring& program, const std::wstring& folder, LineSink sink) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&output_, &write_end, &inherit, 0)) return GetLastError();
    // Only the write end goes to the program.
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    // Nothing to read: the add-on gets the empty device as its input.
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring command_line = L"\"" + program + L"\"";
    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    writable.push_back(L'\0');
    PROCESS_INFORMATION started = {};
    // Suspended until it is in the job, so that nothing it starts escapes.
    const BOOL ok = CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &started);
    const DWORD error = ok ? 0 : GetLastError();
    // The program holds its own copies now; the pipe ends when it and
    // whatever it started have closed theirs.
    CloseHandle(write_end);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!ok) {
        close_all();
        return error;
    }
    process_ = started.hProcess;
    id_ = started.dwProcessId;
    job_ = make_job();
    // Without a job (a system that refuses nested jobs), stopping still ends
    // the program itself.
    if (job_ && !AssignProcessToJobObject(job_, process_)) {
        CloseHandle(job_);
        job_ = nullptr;
    }
    sink_ = std::move(sink);
    reader_ = std::thread(read_lines, output_, &sink_);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return 0;
}

void AddonProcess::kill() {
    if (job_) TerminateJobObject(job_, 1);
    if (process_) TerminateProcess(process_, 1);
}

DWORD AddonProcess::collect() {
    DWORD status = 0;
    if (process_) GetExitCodeProcess(process_, &status);
    // Whatever the program started would keep the pipe open.
    if (job_) TerminateJobObject(job_, 1);
    if (reader_.joinable()) reader_.join();
    close_all();
    return status;
}

void AddonProcess::close_all() {
    if (reader_.joinable()) {
        // The reader ends once the pipe has no writer left.
        if (job_) TerminateJobObject(job_, 1);
        reader_.join();
    }
    if (output_) CloseHandle(output_);
    if (job_) CloseHandle(job_);
    if (process_) CloseHandle(process_);
    output_ = job_ = process_ = nullptr;
    id_ = 0;
}
