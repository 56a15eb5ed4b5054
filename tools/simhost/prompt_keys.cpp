#include "prompt_keys.h"

#include <cstring>

// Both the normal and the application cursor-key forms, and the several
// forms of Home, End and Delete that terminals send.
const EditingKey EDITING_KEYS[] = {
    {"\x1b[A", "ed-prev-history"},      {"\x1bOA", "ed-prev-history"},
    {"\x1b[B", "ed-next-history"},      {"\x1bOB", "ed-next-history"},
    {"\x1b[C", "ed-next-char"},         {"\x1bOC", "ed-next-char"},
    {"\x1b[D", "ed-prev-char"},         {"\x1bOD", "ed-prev-char"},
    {"\x1b[H", "ed-move-to-beg"},       {"\x1bOH", "ed-move-to-beg"},
    {"\x1b[1~", "ed-move-to-beg"},      {"\x1b[7~", "ed-move-to-beg"},
    {"\x1b[F", "ed-move-to-end"},       {"\x1bOF", "ed-move-to-end"},
    {"\x1b[4~", "ed-move-to-end"},      {"\x1b[8~", "ed-move-to-end"},
    {"\x1b[3~", "ed-delete-next-char"},
    {"\x1b[1;5D", "ed-prev-word"},      {"\x1b[1;5C", "em-next-word"},
    {"\x1b" "b", "ed-prev-word"},       {"\x1b" "f", "em-next-word"},
    {"\x1b" "d", "em-delete-next-word"},
};
const std::size_t EDITING_KEY_COUNT = sizeof EDITING_KEYS / sizeof EDITING_KEYS[0];

namespace {

constexpr char ESC = '\x1b';
constexpr char CTRL_C = '\x03';
constexpr std::size_t LONGEST_SEQUENCE = 32;

// Control keys the editor acts on: Ctrl-A B D E F H, Tab, Enter, Ctrl-K N P
// U W and Backspace. Ctrl-L and Ctrl-V are left out on purpose: one clears
// the view, the other would insert the next control byte as text.
bool editing_control(unsigned char c) {
    switch (c) {
    case 0x01: case 0x02: case 0x04: case 0x05: case 0x06: case 0x08: case 0x09:
    case 0x0A: case 0x0B: case 0x0D: case 0x0E: case 0x10: case 0x15: case 0x17: case 0x7F:
        return true;
    default:
        return false;
    }
}

bool known_sequence(const std::string& key) {
    for (std::size_t i = 0; i < EDITING_KEY_COUNT; ++i)
        if (key == EDITING_KEYS[i].bytes) return true;
    return false;
}

}  // namespace

void KeyFilter::take(const std::string& key) {
    for (unsigned char c : key) ready_.push_back(static_cast<wchar_t>(c));
}

// ESC [ parameters intermediates final, ESC O final, or ESC and one
// character (the Alt form of a key).
void KeyFilter::take_escape(std::size_t& at, bool at_end) {
    const std::size_t start = at;
    std::size_t i = at + 1;
    if (i == held_.size()) {
        if (at_end) at = held_.size() + 1;  // wait for the rest
        else at = i;                        // a lone Escape: dropped
        return;
    }
    const char kind = held_[i++];
    if (kind == '[') {
        while (i < held_.size() && i - start < LONGEST_SEQUENCE) {
            const auto c = static_cast<unsigned char>(held_[i]);
            if (c >= 0x40 && c <= 0x7E) {
                ++i;
                const std::string key = held_.substr(start, i - start);
                if (known_sequence(key)) take(key);
                at = i;
                return;
            }
            if (c < 0x20 || c > 0x3F) {
                at = i;  // broken off by a byte that cannot be inside: dropped so far
                return;
            }
            ++i;
        }
        if (i - start >= LONGEST_SEQUENCE) at = i;
        else at = at_end ? held_.size() + 1 : i;
        return;
    }
    if (kind == 'O') {
        if (i == held_.size()) {
            at = at_end ? held_.size() + 1 : i;
            return;
        }
        ++i;
    } else if (kind == ESC || static_cast<unsigned char>(kind) < 0x20 || static_cast<unsigned char>(kind) >= 0x7F) {
        at = start + 1;  // the Escape stood alone; what follows is a key of its own
        return;
    }
    const std::string key = held_.substr(start, i - start);
    if (known_sequence(key)) take(key);
    at = i;
}

void KeyFilter::take_utf8(std::size_t& at, bool at_end) {
    const auto lead = static_cast<unsigned char>(held_[at]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    if (length == 0) {
        ++at;  // not a lead byte
        return;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k == held_.size()) {
            at = at_end ? held_.size() + 1 : at + k;
            return;
        }
        const auto c = static_cast<unsigned char>(held_[at + k]);
        if ((c & 0xC0) != 0x80) {
            at += k;
            return;
        }
        code = (code << 6) | (c & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool invalid = code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
    if (!overlong && !invalid) ready_.push_back(static_cast<wchar_t>(code));
    at += length;
}

void KeyFilter::feed(const char* bytes, std::size_t count, long long now_ms) {
    if (count == 0) return;
    held_.append(bytes, count);
    held_since_ = now_ms;
    std::size_t at = 0;
    while (at < held_.size()) {
        const auto c = static_cast<unsigned char>(held_[at]);
        std::size_t next = at;
        if (c == ESC) {
            take_escape(next, true);
        } else if (c >= 0x80) {
            take_utf8(next, true);
        } else {
            if (c == CTRL_C) interrupted_ = true;
            else if (c >= 0x20 && c != 0x7F) ready_.push_back(static_cast<wchar_t>(c));
            else if (editing_control(c)) ready_.push_back(static_cast<wchar_t>(c));
            next = at + 1;
        }
        if (next > held_.size()) break;  // incomplete: keep it for the next read
        at = next;
    }
    held_.erase(0, at);
}

void KeyFilter::expire(long long now_ms) {
    if (held_.empty() || now_ms - held_since_ < ESCAPE_WAIT_MS) return;
    // What is held is only ever the start of one key: cut it as complete.
    std::size_t at = 0;
    while (at < held_.size()) {
        std::size_t next = at;
        const auto c = static_cast<unsigned char>(held_[at]);
        if (c == ESC) take_escape(next, false);
        else take_utf8(next, false);
        at = next > at ? next : at + 1;
    }
    held_.clear();
}
