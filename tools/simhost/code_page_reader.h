// Reads one character of a text in one of the simulator's code pages, with
// the C library's own converter (iconv), into UTF-8 for display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "code_pages.h"

struct PageChar {
    std::size_t bytes;  // how many bytes of the text it takes: 1, or 2 for a double-byte pair
    std::string utf8;   // the character, or empty when the page defines none there
};

// The character that starts `bytes` (not empty) in `page`. In a double-byte
// page a lead byte and the byte after it are one character when the page
// defines the pair, whatever that second byte is (a '^' included); a lead
// byte at the end of the text, or before a byte it makes no pair with, takes
// one byte and is undefined. A byte the page leaves undefined takes one
// byte. Control characters come back as they are: showing them is the
// caller's choice.
PageChar read_page_char(const CodePage& page, std::string_view bytes);
