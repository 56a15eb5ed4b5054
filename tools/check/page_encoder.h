// Writing characters in the simulator's code pages with the platform's own
// converter: glibc's iconv on Linux, WideCharToMultiByte on Windows. Both
// know every page the simulator switches to, so no table of ours can drift
// from what Windows, and so the simulator, shows.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "code_pages.h"

class PageEncoder {
public:
    PageEncoder();
    ~PageEncoder();
    PageEncoder(const PageEncoder&) = delete;
    PageEncoder& operator=(const PageEncoder&) = delete;

    // Appends `character`, one well-formed UTF-8 character, written in
    // `page` (an element of CODE_PAGES), to `out` and returns true. Returns
    // false and leaves `out` as it was when the page lacks the character: a
    // look-alike ("best fit") or a replacement character is never taken.
    bool encode(std::string_view character, const CodePage& page, std::string& out);

private:
    // One converter per page each way, opened when first needed (iconv only):
    // what a page writes is read back before it is taken.
    std::array<void*, std::size(CODE_PAGES)> converters_{};
    std::array<void*, std::size(CODE_PAGES)> decoders_{};
};
