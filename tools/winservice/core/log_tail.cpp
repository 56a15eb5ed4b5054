#include "log_tail.h"

std::string last_lines(const std::string& text, unsigned count) {
    if (count == 0 || text.empty()) return "";
    std::size_t begin = text.size();
    // An unfinished last line is a line of its own; a last LF ends one.
    std::size_t at = text.back() == '\n' ? text.size() - 1 : text.size();
    unsigned found = 0;
    while (found < count) {
        const std::size_t lf = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
        ++found;
        if (lf == std::string::npos) {
            begin = 0;
            break;
        }
        begin = lf + 1;
        at = lf;
    }
    return text.substr(begin);
}
