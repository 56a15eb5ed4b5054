// Rewriting a settings file saved as UTF-8 in the simulator's code pages.
//
// The add-on takes the file byte for byte and the simulator shows each byte
// in the code page current in the text: page 1252 first, another after a
// caret escape such as "^E". So every UTF-8 character of a text players see
// is written as the bytes of a page that has it, with the page's escape in
// front when the page changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "page_encoder.h"
#include "settings.h"

// A character that none of the simulator's pages has.
struct Unconvertible {
    int line;               // in the file, from 1
    int column;             // in characters, as an editor counts them, from 1
    std::string character;  // its UTF-8 bytes
};

struct ConvertedFile {
    std::string bytes;                  // the whole file, converted
    int characters = 0;                 // UTF-8 characters rewritten
    int lines = 0;                      // lines that changed
    std::vector<Unconvertible> refused; // when not empty, `bytes` is not to be written
};

// Whether players see the setting, in chat or on a button. The host, the port
// and the admin password are not shown: the name lookup and the simulator
// take them byte for byte, so conversion leaves them as written.
bool shown_to_players(const SettingSlot& slot);

// Rewrites `text`, the value of one setting on file line `line`, starting in
// page 1252. Carets, colour codes and single bytes stay as written (a lone
// caret right before an inserted escape becomes "^^", so that the two do not
// pair); an escape
// the operator wrote ("^C") changes the page the following characters are
// looked up in, and "^^" is a caret, not the start of an escape. A character
// the current page lacks goes out in the first page of CODE_PAGES that has
// it, behind that page's escape; a character no page has, or a C1 control
// character, is added to `refused` and left out. Counts rewritten characters
// in `*characters`.
std::string convert_text(std::string_view text, int line, PageEncoder& encoder, std::vector<Unconvertible>& refused,
                         int* characters = nullptr);

// Converts the values of the shown settings in `file`, the bytes of a
// settings file, that are saved as UTF-8 (see saved_as_utf8). Every other
// byte stays: ignored lines, lines past the last setting, the other
// settings, values already in code pages, LF and CR LF line ends. So a
// second conversion leaves a converted file alone, unless a converted text's
// bytes from 0x80 up happen to form UTF-8 (1250's "Ĺ" before "€": C5 80).
ConvertedFile convert_settings_file(std::string_view file, PageEncoder& encoder);
