// The state file of a server's folder (server_state.h), written whole each
// time so that `status` never reads half of it. Windows only.
#pragma once

#include <windows.h>

#include <string>

// Writes `text` to `folder`\vistrelle.state through a new file moved over
// the old one. A failure is dropped: the service runs on without it.
void write_state_file(const std::wstring& folder, const std::string& text);
// The file's bytes, or false when there is none (or it cannot be read).
bool read_state_file(const std::wstring& folder, std::string& text);
// Whether the two files hold the same bytes (false when either is unreadable).
bool same_bytes(const std::wstring& a, const std::wstring& b);
