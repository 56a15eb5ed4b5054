// Chat lines go out in IS_MST, whose Msg holds 63 characters and a zero byte.
#pragma once

#include <initializer_list>

#include "chat_texts.h"
#include "packets.h"
#include "settings.h"

// A zero-filled IS_MST record with its Size and Type set and Msg empty.
IS_MST make_chat_record();

// A zero-filled IS_MST record with its Size and Type set and `line` in Msg:
// the head, then the line's setting, if any.
IS_MST make_chat_line(const ChatLine& line, const Settings& settings);

// Writes `parts` one after another into Msg as plain bytes, cut after the
// 63rd character and zero-terminated; bytes after the zero are left as they
// were.
void write_chat_text(IS_MST& mst, std::initializer_list<const char*> parts);

// Writes `line` into Msg of a record that is sent again and again: the head
// followed by the line's setting, both as plain bytes (a "%" means nothing),
// cut after the 63rd character and zero-terminated. Bytes after the zero are
// left as they were, so they may hold the tail of a longer line sent before.
void rewrite_chat_line(IS_MST& mst, const ChatLine& line, const Settings& settings);
