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

// Converts `text` whole with `cd` into `out` (at most `out_size` bytes);
// the length written, or 0 when the converter refused, substituted (a count
// of irreversible conversions above 0) or left something over.
std::size_t convert_whole(void* cd, std::string_view text, char* out, std::size_t out_size) {
    const auto converter = static_cast<iconv_t>(cd);
    char in_bytes[MAX_ENCODED];
    if (text.empty() || text.size() > sizeof in_bytes) return 0;
    text.copy(in_bytes, text.size());
    char* in = in_bytes;
    std::size_t in_left = text.size();
    char* to = out;
    std::size_t to_left = out_size;
    const std::size_t result = iconv(converter, &in, &in_left, &to, &to_left);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (result != 0 || in_left != 0) return 0;
    return out_size - to_left;
}

void close_all(std::array<void*, std::size(CODE_PAGES)>& converters) {
    for (void* cd : converters) {
        if (cd != NOT_OPENED && cd != CANNOT_OPEN) iconv_close(static_cast<iconv_t>(cd));
    }
}

}  // namespace

PageEncoder::PageEncoder() {
    converters_.fill(NOT_OPENED);
    decoders_.fill(NOT_OPENED);
}

PageEncoder::~PageEncoder() {
    close_all(converters_);
    close_all(decoders_);
}

bool PageEncoder::encode(std::string_view character, const CodePage& page, std::string& out) {
    const auto index = static_cast<std::size_t>(&page - CODE_PAGES);
    void*& to_page = converters_[index];
    void*& from_page = decoders_[index];
    // No "//TRANSLIT": a character the page lacks fails instead of becoming
    // a look-alike.
    if (to_page == NOT_OPENED) to_page = iconv_open(page.iconv_name, "UTF-8");
    if (from_page == NOT_OPENED) from_page = iconv_open("UTF-8", page.iconv_name);
    if (to_page == CANNOT_OPEN || from_page == CANNOT_OPEN) return false;
    char bytes[MAX_ENCODED];
    const std::size_t n = convert_whole(to_page, character, bytes, sizeof bytes);
    if (n == 0) return false;
    // Some of glibc's tables map a character one way only: 932 writes "¥" as
    // 0x5C, which the page reads back as "\". Windows, asked for no best fit,
    // refuses such a character; so is it refused here, the same everywhere.
    char back[MAX_ENCODED];
    const std::size_t m = convert_whole(from_page, std::string_view(bytes, n), back, sizeof back);
    if (std::string_view(back, m) != character) return false;
    out.append(bytes, n);
    return true;
}

#endif
