// Settings texts saved as UTF-8 and the bytes the simulator must get for
// them. The expected bytes are written by hand from the code-page charts
// (1252 Western, 1253 Greek, 1251 Cyrillic, 932 Japanese, 1250 Central
// European), never from a converter's output.
#pragma once

struct ConversionCase {
    const char* why;
    const char* utf8;      // the value as an editor saves it
    const char* expected;  // the value as the simulator must get it
};

// "^E" (1250), "^G" (1253), "^C" (1251), "^J" (932) and "^L" (1252) are the
// simulator's page escapes; a text starts in 1252.
inline constexpr ConversionCase CONVERTED_TEXTS[] = {
    {"Spanish: every letter is in 1252, no escape", "\xC2\xA1" "Bienvenidos a Espa\xC3\xB1" "a!",
     "\xA1" "Bienvenidos a Espa\xF1" "a!"},
    {"Portuguese", "Aten\xC3\xA7\xC3\xA3o: n\xC3\xA3o", "Aten\xE7\xE3o: n\xE3o"},
    {"the euro sign is 0x80 of 1252", "\xE2\x82\xAC" "5", "\x80" "5"},
    {"Polish: 1250, the first page with \"\xC5\x81\"", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "^E\xA3\xF3" "d\x9F"},
    {"Czech: the escape comes at the first letter 1252 lacks",
     "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
     "P^E\xF8\xED" "li\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
    {"Greek: 1253", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
     "^G\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1"},
    {"Cyrillic: 1251", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "^C\xCF\xF0\xE8\xE2\xE5\xF2"},
    {"Japanese hiragana: two bytes each in 932",
     "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
     "^J\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD"},
    {"katakana whose second byte is a caret stays one character", "\xE3\x82\xBF" "1", "^J\x83^1"},
    {"the page stays while it has the letters: \"\xC3\xBC\" is in 1250 too",
     "\xC5\x81\xC3\xB3" "d\xC5\xBA Z\xC3\xBCrich", "^E\xA3\xF3" "d\x9F Z\xFCrich"},
    {"a mixed line switches three times",
     "Z\xC3\xBCrich \xC5\x81\xC3\xB3" "d\xC5\xBA \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 Espa\xC3\xB1" "a",
     "Z\xFCrich ^E\xA3\xF3" "d\x9F ^G\xC1\xE8\xDE\xED\xE1 Espa^L\xF1" "a"},
    {"already single bytes of 1252 stay", "Espa\xF1" "a \x80", "Espa\xF1" "a \x80"},
    {"colour codes and carets stay", "^1Rojo ^7y ^^ se\xC3\xB1" "al ^x", "^1Rojo ^7y ^^ se\xF1" "al ^x"},
    {"an escape the operator wrote sets the page", "^C\xD0\x9F\xD1\x80\xD0\xB8 \xC3\xA9",
     "^C\xCF\xF0\xE8 ^L\xE9"},
    {"the operator's own 1250 escape is not repeated", "^E\xC5\x9B\xC4\x87", "^E\x9C\xE6"},
    {"a doubled caret does not start an escape", "^^E\xC5\x81", "^^E^E\xA3"},
    {"a caret before a letter that needs an escape is written as \"^^\", so the escape stays one",
     "^\xC5\x81", "^^^E\xA3"},
    {"a caret before a letter of the current page stays alone", "^\xC3\xB1", "^\xF1"},
    {"932 has no yen sign of its own (its 0x5C is a backslash): 1252's comes in",
     "\xE3\x81\xAA\xC2\xA5", "^J\x82\xC8^L\xA5"},
};

// Texts that no page can take, and the column (in characters) of the first
// character refused.
struct RefusedCase {
    const char* why;
    const char* utf8;
    int column;
};

inline constexpr RefusedCase REFUSED_TEXTS[] = {
    {"an emoji is in no code page", "Hola \xF0\x9F\x98\x80", 6},
    {"a C1 control character is shown by no page", "a\xC2\x85", 2},
    {"columns count characters, not bytes", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xF0\x9F\x9A\x97", 6},
};
