// How the log shows the add-on's exit status.
#pragma once

#include <cstdint>
#include <string>

// The status as %ERRORLEVEL% shows it: a signed number ("0", "-1"). A
// negative one is followed by its hexadecimal form, the way Windows' own
// messages name a crash ("-1073741819 (0xC0000005)").
std::string exit_status_text(std::uint32_t code);
