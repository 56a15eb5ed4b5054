// Whether a word written in a settings file was most likely meant as a
// setting's name: a dash or a blank for the underscore, a letter missing,
// added, changed or two swapped, a no-break space or another invisible
// character that is no blank. Case never counts (a name is read in any case).
#pragma once

#include <cstddef>

// Whether `word` (`length` bytes, as written) looks like `name` (lower case,
// ASCII): folded (ASCII letters to lower case, "-", space and tab to "_",
// no-break spaces in UTF-8 or Latin-1, zero-width and narrow no-break spaces
// and byte-order marks dropped), it begins with a letter and is at most one
// edit from `name`: one byte changed, added or removed, or two neighbours
// swapped. A word equal to `name` once folded looks like it too. Only a word
// that folds to at most 40 bytes is looked at: one that folds to 41 or more
// looks like no name, however near (every name is far shorter). `name` is
// zero-terminated; of `word` no byte past `length` is read.
bool looks_like_name(const char* word, std::size_t length, const char* name);

// Whether the `a_length` bytes at `a` are at most one such edit from the
// `b_length` bytes at `b`. Reads no byte past either length: neither text
// needs a zero byte after it, and either may be empty.
bool within_one_edit(const char* a, std::size_t a_length, const char* b, std::size_t b_length);
