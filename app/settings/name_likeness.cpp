#include "name_likeness.h"

#include <cstring>

namespace {

// The longest word looked at, in bytes once folded; a longer one is no name
// mistyped (every name is far shorter).
constexpr std::size_t FOLDED_MAX = 40;

// The bytes of an invisible character at `word[i]` that is no ASCII blank,
// or 0: the UTF-8 no-break space (C2 A0), narrow no-break space (E2 80 AF),
// zero-width space (E2 80 8B), byte-order mark (EF BB BF), and the Latin-1
// no-break space (A0 alone).
std::size_t invisible_at(const unsigned char* word, std::size_t i, std::size_t length) {
    static const unsigned char* const sequences[] = {
        reinterpret_cast<const unsigned char*>("\xC2\xA0"),
        reinterpret_cast<const unsigned char*>("\xE2\x80\xAF"),
        reinterpret_cast<const unsigned char*>("\xE2\x80\x8B"),
        reinterpret_cast<const unsigned char*>("\xEF\xBB\xBF"),
    };
    for (const unsigned char* s : sequences) {
        const std::size_t n = std::strlen(reinterpret_cast<const char*>(s));
        if (i + n <= length && std::memcmp(word + i, s, n) == 0) return n;
    }
    return word[i] == 0xA0 ? 1 : 0;
}

}  // namespace

bool within_one_edit(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
    if (a_length > b_length) return within_one_edit(b, b_length, a, a_length);
    if (b_length - a_length > 1) return false;
    std::size_t i = 0;
    while (i < a_length && a[i] == b[i]) ++i;
    if (i == a_length) return true;  // equal, or `b` has one byte more at its end
    const auto same_from = [&](std::size_t from_a, std::size_t from_b) {
        return std::memcmp(a + from_a, b + from_b, a_length - from_a) == 0;
    };
    if (a_length < b_length) return same_from(i, i + 1);  // one byte added in `b`
    // Equal lengths: a swap needs a neighbour within both texts.
    const bool swapped = i + 1 < a_length && a[i] == b[i + 1] && a[i + 1] == b[i];
    return same_from(i + 1, i + 1) || (swapped && same_from(i + 2, i + 2));
}

bool looks_like_name(const char* word, std::size_t length, const char* name) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word);
    char folded[FOLDED_MAX];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;) {
        if (const std::size_t skip = invisible_at(bytes, i, length)) {
            i += skip;
            continue;
        }
        if (n == FOLDED_MAX) return false;
        char c = static_cast<char>(bytes[i++]);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '-' || c == ' ' || c == '\t') c = '_';
        folded[n++] = c;
    }
    // A comment mark or other sign in front keeps a line a note: "# light_from = admins".
    if (n == 0 || folded[0] < 'a' || folded[0] > 'z') return false;
    return within_one_edit(folded, n, name, std::strlen(name));
}
