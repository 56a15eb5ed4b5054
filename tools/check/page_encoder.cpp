#include "page_encoder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// The longest character of any of the pages: two bytes.
constexpr std::size_t MAX_ENCODED = 4;

}  // namespace

#ifdef _WIN32

PageEncoder::PageEncoder() = default;
PageEncoder::~PageEncoder() = default;

bool PageEncoder::encode(std::string_view character, const CodePage& page, std::string& out) {
    wchar_t wide[2];  // a character beyond the first plane takes a surrogate pair
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                          static_cast<int>(character.size()), wide, 2);
    if (units <= 0) return false;
    char bytes[MAX_ENCODED];
    BOOL used_default = FALSE;
    // WC_NO_BEST_FIT_CHARS: "ł" must not come out as "l", nor "€" as "E".
    const int n = WideCharToMultiByte(page.number, WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, nullptr,
                                      &used_default);
    if (n <= 0 || used_default) return false;
    out.append(bytes, static_cast<std::size_t>(n));
    return true;
}

#else

namespace {

const auto NOT_OPENED = reinterpret_cast<void*>(0);
const auto CANNOT_OPEN = reinterpret_cast<void*>(-1);  // iconv_open's own failure value

}  // namespace

PageEncoder::PageEncoder() { converters_.fill(NOT_OPENED); }

PageEncoder::~PageEncoder() {
    for (void* cd : converters_) {
        if (cd != NOT_OPENED && cd != CANNOT_OPEN) iconv_close(static_cast<iconv_t>(cd));
    }
}

bool PageEncoder::encode(std::string_view character, const CodePage& page, std::string& out) {
    void*& cd = converters_[static_cast<std::size_t>(&page - CODE_PAGES)];
    // No "//TRANSLIT": a character the page lacks fails instead of becoming
    // a look-alike.
    if (cd == NOT_OPENED) cd = iconv_open(page.iconv_name, "UTF-8");
    if (cd == CANNOT_OPEN) return false;
    const auto converter = static_cast<iconv_t>(cd);
    char in_bytes[MAX_ENCODED];
    if (character.size() > sizeof in_bytes) return false;
    character.copy(in_bytes, character.size());
    char bytes[MAX_ENCODED];
    char* in = in_bytes;
    std::size_t in_left = character.size();
    char* to = bytes;
    std::size_t to_left = sizeof bytes;
    const std::size_t result = iconv(converter, &in, &in_left, &to, &to_left);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // A count of irreversible conversions above 0 means a substitute was written.
    if (result == static_cast<std::size_t>(-1) || result != 0 || in_left != 0) return false;
    out.append(bytes, sizeof bytes - to_left);
    return true;
}

#endif
