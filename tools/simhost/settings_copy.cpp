/*
 * Cuts the settings text into lines with their ends, overwrites the second and the fifth, and
 * joins them again, so the operator's other lines keep their text.
 */
#include "settings_copy.h"

#include <vector>

namespace {

constexpr std::size_t HOST_LINE = 2;
constexpr std::size_t PORT_LINE = 5;

}  // namespace

std::string pointed_at_stand_in(const std::string& settings, std::uint16_t port) {
    struct Line {
        std::string text;
        std::string end;
    };
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < settings.size()) {
        std::size_t feed = settings.find('\n', at);
        if (feed == std::string::npos) {
            lines.push_back({settings.substr(at), ""});
            break;
        }
        std::string text = settings.substr(at, feed - at);
        std::string end = "\n";
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            end = "\r\n";
        }
        lines.push_back({text, end});
        at = feed + 1;
    }
    // Added lines end like the first one; an empty text or a lone line without an end gives LF.
    const std::string usual_end = lines.empty() || lines.front().end.empty() ? "\n" : lines.front().end;
    // A last line without an end needs one, or the next added line would run on in it.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = usual_end;
    while (lines.size() < PORT_LINE) lines.push_back({"", usual_end});
    lines[HOST_LINE - 1].text = "127.0.0.1";
    lines[PORT_LINE - 1].text = std::to_string(port);
    std::string out;
    for (const auto& line : lines) out += line.text + line.end;
    return out;
}
