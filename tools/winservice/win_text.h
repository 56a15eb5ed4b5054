// Texts between the wrapper and Windows: the system's words for an error,
// the ANSI code page of the log, and lines on the operator's console.
// Windows only.
#pragma once

#include <windows.h>

#include <string>

// The local time, "YYYY-MM-DD hh:mm:ss" as the state file holds it, or with
// ".mmm" after the seconds as the logs stamp their lines.
std::string local_time_text(bool with_milliseconds = false);
// "error N (the system's text)", on one line.
std::string error_text(DWORD error);
// `text` in the system's ANSI code page, as the add-on's own lines are.
std::string ansi(const std::wstring& text);
// `text` read in the system's ANSI code page.
std::wstring widen(const std::string& text);
// `line` and a line end on standard output (`to_error`: standard error):
// as UTF-16 on a console, so any folder's name shows as it is, else in the
// console's code page.
void say(const std::wstring& line, bool to_error = false);
// From now on every line `say` shows is also added, after the local time
// as vistrelle.log has it, to the file at `path` (the installer's log: no
// installer keeps what its programs print). A line that cannot be added
// is shown all the same.
void also_say_into(const std::wstring& path);
