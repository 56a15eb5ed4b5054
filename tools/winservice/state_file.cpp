/*
 * Keeps the state file by replacing it whole and reads files back as raw bytes; the reader also
 * serves to compare two files.
 */
#include "state_file.h"

#include "server_state.h"
#include "win_text.h"

namespace {

bool read_all(const std::wstring& path, std::string& bytes) {
    // Sharing read, write and delete lets the open succeed while another program holds the file
    // open for any of these.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char chunk[4096];
    DWORD got = 0;
    // The end of the file is a successful read of 0 bytes, a failure makes `ok` false: 5000 bytes
    // come as 4096, 904, then 0.
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return ok;
}

}  // namespace

void write_state_file(const std::wstring& folder, const std::string& text) {
    const std::wstring path = folder + L"\\" + widen(STATE_FILE_NAME);
    const std::wstring fresh = path + L".new";
    // Share mode 0 keeps others from opening the new file while it is written.
    HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too, so the old state file stays as it was.
    if (ok && written == text.size()) {
        MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    } else {
        DeleteFileW(fresh.c_str());
    }
}

bool read_state_file(const std::wstring& folder, std::string& text) {
    return read_all(folder + L"\\" + widen(STATE_FILE_NAME), text);
}

bool same_bytes(const std::wstring& a, const std::wstring& b) {
    std::string one;
    std::string other;
    return read_all(a, one) && read_all(b, other) && one == other;
}
