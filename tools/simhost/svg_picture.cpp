/*
 * Builds one connection's screen as an SVG string and saves it, with a PNG made from it when the
 * converter succeeds. svg_picture reads the screen model and writes the parts in paint order:
 * backgrounds, clipped buttons, lights row, last chat lines, caption. Coordinates stay in screen
 * units, and only the outer width and height are in pixels. write_picture must finish the SVG file
 * before it starts rsvg-convert, which reads that file from disk.
 */
#include "svg_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "colour_text.h"
#include "track_light_board.h"

namespace {

// The background rectangles and the clip path in svg_picture spell 200 out, so a change here has
// to be made there too.
constexpr int SCREEN_UNITS = 200;
constexpr int CHAT_LINES_SHOWN = 12;
constexpr double CHAT_LINE_UNITS = 4.5;
// Scales just the width and height attributes of the document (200 units give 800 pixels); the
// viewBox keeps all coordinates in units.
constexpr int PIXELS_PER_UNIT = 4;

const char* const SCREEN_FILL = "#24323f";   // where no button is: the track view
const char* const CHAT_FILL = "#101418";
const char* const LIGHT_FILL = "#aeb4bb";
const char* const DARK_FILL = "#3b4047";

std::string xml_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    // There are always two decimals here, so the trimming stops at the point at the latest and
    // whole-number zeros survive: "267.50" becomes "267.5", "1070.00" becomes "1070".
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// Writes tspan elements only; the caller has to have opened a text element and closes it
// afterwards.
void tspans(std::ostringstream& svg, const std::vector<ColourRun>& runs) {
    for (const auto& run : runs)
        svg << "<tspan fill=\"" << colour_hex(run.colour) << "\">" << xml_escaped(run.text) << "</tspan>";
}

const char* look_name(ButtonLook look) {
    switch (look) {
    case ButtonLook::Light: return "light";
    case ButtonLook::Dark: return "dark";
    default: return "text-only";
    }
}

const char* look_fill(ButtonLook look) {
    switch (look) {
    case ButtonLook::Light: return LIGHT_FILL;
    case ButtonLook::Dark: return DARK_FILL;
    default: return "none";
    }
}

// The simulator draws a button's text as high as the button allows and
// narrower when it would not fit; a character is taken as about 0.6 of its
// height wide.
double font_size(const ShownButton& button, int characters) {
    // A button 30 wide and 10 high with 10 characters gets min(8, 30 / 6) = 5. Without characters
    // the width does not count, which also avoids dividing by zero, and the floor of 0.5 keeps the
    // size positive for a button of no height.
    double size = button.height * 0.8;
    if (characters > 0) size = std::min(size, button.width / (0.6 * characters));
    return std::max(size, 0.5);
}

}  // namespace

std::string svg_picture(const ScreenModel& screen, std::uint8_t ucid, const std::string& caption) {
    // The track's lights take the first line under the screen, the chat the lines after it.
    const double chat_top = SCREEN_UNITS + CHAT_LINE_UNITS;
    // The 3 extra lines are one for the lights and two for the caption: 200 + 4.5 * 15 = 267.5
    // units.
    const double height = SCREEN_UNITS + CHAT_LINE_UNITS * (CHAT_LINES_SHOWN + 3);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << SCREEN_UNITS * PIXELS_PER_UNIT << "\" height=\""
        << number(height * PIXELS_PER_UNIT) << "\" viewBox=\"0 0 " << SCREEN_UNITS << " " << number(height)
        << "\" font-family=\"DejaVu Sans, WenQuanYi Micro Hei, Verdana, sans-serif\">\n";
    svg << "<rect class=\"screen\" x=\"0\" y=\"0\" width=\"200\" height=\"200\" fill=\"" << SCREEN_FILL << "\"/>\n";
    svg << "<rect class=\"chat\" x=\"0\" y=\"200\" width=\"200\" height=\"" << number(height - SCREEN_UNITS)
        << "\" fill=\"" << CHAT_FILL << "\"/>\n";
    // Buttons may reach past the 200-unit edge; what lies outside is clipped
    // like on the players' screens.
    svg << "<clipPath id=\"screen\"><rect x=\"0\" y=\"0\" width=\"200\" height=\"200\"/></clipPath>\n";
    svg << "<g clip-path=\"url(#screen)\">\n";
    // SVG paints later elements over earlier ones, so this order decides which of two overlapping
    // buttons is on top.
    for (const ShownButton* button : screen.drawing_order(ucid)) {
        const ButtonLook look = button->look();
        const auto runs = colour_runs(button->text);
        // The int conversions make the stream print numbers; a byte-sized integer would come out
        // as a character.
        svg << "<g class=\"button\" data-clickid=\"" << int(button->click_id) << "\" data-style=\""
            << look_name(look) << "\">";
        svg << "<rect x=\"" << int(button->left) << "\" y=\"" << int(button->top) << "\" width=\""
            << int(button->width) << "\" height=\"" << int(button->height) << "\" fill=\"" << look_fill(look)
            << "\"" << (look == ButtonLook::Light ? " fill-opacity=\"0.85\"" : "") << "/>";
        if (!runs.empty()) {
            const double size = font_size(*button, visible_width(runs));
            // y is the text's baseline, not its middle, hence the shift down by 0.35 of the size:
            // top 10, height 10 and size 8 give 15 + 2.8 = 17.8.
            svg << "<text x=\"" << number(button->left + button->width / 2.0) << "\" y=\""
                << number(button->top + button->height / 2.0 + size * 0.35) << "\" font-size=\"" << number(size)
                << "\" text-anchor=\"middle\" xml:space=\"preserve\">";
            tspans(svg, runs);
            svg << "</text>";
        }
        svg << "</g>\n";
    }
    svg << "</g>\n";

    svg << "<text class=\"track-lights\" x=\"2\" y=\"" << number(SCREEN_UNITS + CHAT_LINE_UNITS - 0.8)
        << "\" font-size=\"3.6\" xml:space=\"preserve\">";
    tspans(svg, lights_row(screen.lights()));
    svg << "</text>\n";

    const auto chat = screen.chat_of(ucid);
    // With 15 lines this starts at index 3. The comparison comes first because the unsigned
    // subtraction would wrap for a shorter chat.
    const std::size_t first = chat.size() > CHAT_LINES_SHOWN ? chat.size() - CHAT_LINES_SHOWN : 0;
    // Baselines run from 209 to 258.5 for the twelfth line, which leaves the caption at 266 clear.
    double y = chat_top + CHAT_LINE_UNITS;
    for (std::size_t i = first; i < chat.size(); ++i, y += CHAT_LINE_UNITS) {
        svg << "<text class=\"chat-line\" x=\"2\" y=\"" << number(y) << "\" font-size=\"3.6\" xml:space=\"preserve\">";
        tspans(svg, colour_runs(chat[i]->text));
        svg << "</text>\n";
    }
    svg << "<text class=\"caption\" x=\"2\" y=\"" << number(height - 1.5) << "\" font-size=\"3\" fill=\"#8a949e\">"
        << xml_escaped(caption) << "</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
    // The size test has to come first, or the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs rsvg-convert without a shell, so file names are taken literally.
bool convert_to_png(const std::string& svg_path, const std::string& png_path) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    // execlp returns only on failure. The child then leaves through _exit, so it does not flush
    // output buffers copied from the parent, and 127 reaches the parent as a failed conversion.
    if (child == 0) {
        ::execlp("rsvg-convert", "rsvg-convert", "-o", png_path.c_str(), svg_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string write_picture(const ScreenModel& screen, std::uint8_t ucid, const std::string& caption,
                          const std::string& path) {
    const bool png_asked = ends_with(path, ".png");
    // "a.png" gives "a.svg" and "a.png"; a path with neither ending, such as "shot", is itself the
    // SVG and gets "shot.png" beside it.
    const std::string base = png_asked || ends_with(path, ".svg") ? path.substr(0, path.size() - 4) : path;
    const std::string svg_path = png_asked ? base + ".svg" : path;
    const std::string png_path = base + ".png";
    {
        // The block closes the stream, and so flushes it, before the converter opens the file.
        std::ofstream out(svg_path, std::ios::binary);
        out << svg_picture(screen, ucid, caption);
        if (!out) return "cannot write " + svg_path;
    }
    if (convert_to_png(svg_path, png_path)) return "snapshot " + svg_path + " and " + png_path;
    // A failed conversion is reported only when the caller asked for a PNG; otherwise the SVG
    // alone counts as success.
    if (png_asked) return "no " + path + " (rsvg-convert is missing or failed), only " + svg_path;
    return "snapshot " + svg_path;
}
