#include "code_page_reader.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

constexpr std::size_t PAGE_COUNT = sizeof CODE_PAGES / sizeof CODE_PAGES[0];

// One converter per page, all opened on first use and kept for the run:
// opening one costs far more than converting a character.
class Converters {
public:
    Converters() {
        for (std::size_t i = 0; i < PAGE_COUNT; ++i) {
            handles_[i] = ::iconv_open("UTF-8", CODE_PAGES[i].iconv_name);
            // Without the C library's converter modules every text would be
            // wrong: say so rather than draw stand-ins.
            if (handles_[i] == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error(std::string("iconv cannot read code page ") + CODE_PAGES[i].iconv_name +
                                         " (are the C library's gconv modules installed?)");
        }
    }
    ~Converters() {
        for (iconv_t handle : handles_) ::iconv_close(handle);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    iconv_t of(const CodePage& page) const { return handles_[static_cast<std::size_t>(&page - CODE_PAGES)]; }

private:
    iconv_t handles_[PAGE_COUNT] = {};
};

const Converters& converters() {
    static const Converters all;
    return all;
}

enum class Outcome { Character, Undefined, Incomplete };

// Converts exactly `count` bytes; a character only when all of them make one.
Outcome convert(iconv_t handle, std::string_view bytes, std::size_t count, std::string& utf8) {
    char in[2] = {bytes[0], count > 1 ? bytes[1] : '\0'};
    char out[8];
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = count;
    std::size_t out_left = sizeof out;
    ::iconv(handle, nullptr, nullptr, nullptr, nullptr);  // a fresh start, whatever came before
    const std::size_t done = ::iconv(handle, &in_at, &in_left, &out_at, &out_left);
    if (done == static_cast<std::size_t>(-1)) return errno == EINVAL ? Outcome::Incomplete : Outcome::Undefined;
    if (in_left != 0 || out_at == out) return Outcome::Undefined;
    utf8.assign(out, static_cast<std::size_t>(out_at - out));
    return Outcome::Character;
}

}  // namespace

PageChar read_page_char(const CodePage& page, std::string_view bytes) {
    const iconv_t handle = converters().of(page);
    PageChar got{1, ""};
    const Outcome alone = convert(handle, bytes, 1, got.utf8);
    if (alone == Outcome::Incomplete && page.double_byte && bytes.size() > 1) {
        if (convert(handle, bytes, 2, got.utf8) == Outcome::Character) got.bytes = 2;
    }
    return got;
}
