// Chat lines go out in IS_MST, whose Msg holds 63 characters and a zero byte.
#pragma once

#include "packets.h"

// Lines that both the start greeting and the welcome lines send.
constexpr const char* SEPARATOR_LINE = "/msg ^3>>^7-----------------------------------------^3<<";
constexpr const char* COMMANDS_LINE = "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0";

// Writes `head` followed by `value` into Msg, both as plain bytes (a "%" means
// nothing), cut after the 63rd character and zero-terminated. Bytes after the
// zero are left as they were.
void write_chat_line(IS_MST& mst, const char* head, const char* value = "");

// A zero-filled IS_MST record with its Size and Type set.
IS_MST make_chat_record();
