// The simulator's code pages and the caret escapes of its texts. A text
// starts in page 1252; a caret and one of the ten page letters switches the
// page for the rest of the text, and shows nothing. A caret and one of the
// escaped-character letters shows a character that means something in chat.
#pragma once

#include <cstddef>

struct CodePage {
    char escape;             // the letter after the caret: ^L, ^G, ...
    unsigned number;         // the Windows code page number
    const char* iconv_name;  // the same page for glibc's iconv
    bool double_byte;        // lead bytes start two-byte characters
};

// In the order in which a converter looks for a page that has a character.
inline constexpr CodePage CODE_PAGES[] = {
    {'L', 1252, "CP1252", false},  // Western European: a text starts here
    {'G', 1253, "CP1253", false},  // Greek
    {'C', 1251, "CP1251", false},  // Cyrillic
    {'J', 932, "CP932", true},     // Japanese
    {'E', 1250, "CP1250", false},  // Central European
    {'T', 1254, "CP1254", false},  // Turkish
    {'B', 1257, "CP1257", false},  // Baltic
    {'H', 950, "CP950", true},     // Traditional Chinese
    {'S', 936, "CP936", true},     // Simplified Chinese
    {'K', 949, "CP949", true},     // Korean
};

// The page every text starts in.
inline constexpr const CodePage& FIRST_CODE_PAGE = CODE_PAGES[0];

// The page that `^letter` switches to, or nullptr when `letter` names none.
inline const CodePage* code_page_of_escape(char letter) {
    for (const CodePage& page : CODE_PAGES) {
        if (page.escape == letter) return &page;
    }
    return nullptr;
}

struct EscapedChar {
    char letter;  // after the caret
    char shown;   // what the players see
};

// Characters that chat or the simulator's commands would take otherwise.
inline constexpr EscapedChar ESCAPED_CHARS[] = {
    {'v', '|'}, {'a', '*'}, {'c', ':'}, {'d', '\\'}, {'s', '/'}, {'q', '?'},
    {'t', '"'}, {'l', '<'}, {'r', '>'}, {'h', '#'}, {'^', '^'},
};

// What `^letter` shows, or '\0' when the pair is no escaped character.
inline char escaped_char(char letter) {
    for (const EscapedChar& e : ESCAPED_CHARS) {
        if (e.letter == letter) return e.shown;
    }
    return '\0';
}
