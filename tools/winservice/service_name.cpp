/*
 * Derives a service name from the last part of a path alone, replacing what kept_as_is rejects;
 * "D:\srv\My Server (2)\" gives "vistrelle-My-Server-2-".
 */
#include "service_name.h"

namespace {

bool kept_as_is(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'_' || c == L'.';
}

}  // namespace

std::string service_name_for_folder(const std::wstring& folder) {
    const std::string prefix = "vistrelle";
    // Separators at the end are skipped so that they do not hide the last part; a path that is
    // empty or all separators has none and gets the bare prefix.
    const std::size_t end = folder.find_last_not_of(L"\\/");
    if (end == std::wstring::npos) return prefix;
    const std::size_t slash = folder.find_last_of(L"\\/", end);
    const std::size_t begin = slash == std::wstring::npos ? 0 : slash + 1;

    std::string part;
    bool in_gap = false;
    for (std::size_t i = begin; i <= end; ++i) {
        const wchar_t c = folder[i];
        if (kept_as_is(c)) {
            part += static_cast<char>(c);
            in_gap = false;
        } else if (!in_gap) {
            part += '-';
            in_gap = true;
        }
    }
    // A name of nothing but other characters.
    if (part.empty() || part == "-") return prefix;
    std::string name = prefix + "-" + part;
    if (name.size() > SERVICE_NAME_MAX) name.resize(SERVICE_NAME_MAX);
    return name;
}
