#include "terminal_view.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "colour_text.h"
#include "glyph_width.h"
#include "track_light_board.h"

const char* const TERMINAL_RESET = "\x1b[0m\x1b[?25h";

namespace {

constexpr int SCREEN_UNITS = 200;
constexpr int CHAT_ROWS = 6;
constexpr int LIGHTS_ROWS = 1;  // the track's start lights, under the chat
constexpr int NO_COLOUR = -1;
constexpr int LIGHT_BACKGROUND = 247;
constexpr int DARK_BACKGROUND = 238;
constexpr int SCREEN_BACKGROUND = 235;

// A wide character is drawn in its cell and the cell after it holds no
// glyph at all (the terminal has already moved two columns).
struct Cell {
    std::string glyph = " ";
    int fg = NO_COLOUR;
    int bg = NO_COLOUR;
};

class Grid {
public:
    Grid(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const Cell* at(int column, int row) const { return inside(column, row) ? &cells_[index(column, row)] : nullptr; }
    // Puts `cell` at a place (nothing outside the grid). A wide character
    // that this cuts in half is replaced by a blank, so every row still
    // takes exactly `columns` terminal columns.
    void set(int column, int row, const Cell& cell) {
        Cell* here = mutable_at(column, row);
        if (here == nullptr) return;
        if (here->glyph.empty()) {
            if (Cell* left = mutable_at(column - 1, row)) left->glyph = " ";
        } else if (Cell* right = mutable_at(column + 1, row); right != nullptr && right->glyph.empty()) {
            right->glyph = " ";
        }
        *here = cell;
    }
    // Writes runs from `column` on, one cell per character and two for a
    // wide one, clipped. A wide character that the right edge would cut is
    // left out, its place blank.
    void write(int column, int row, const std::vector<ColourRun>& runs) {
        for (const auto& run : runs) {
            const int fg = colour_ansi(run.colour);
            std::size_t i = 0;
            while (i < run.text.size()) {
                const std::size_t len = utf8_length(static_cast<unsigned char>(run.text[i]));
                const std::string glyph = run.text.substr(i, len);
                const int wide = glyph_columns(glyph);
                const int bg = background(column, row);
                if (wide == 2 && column + 1 < columns_) {
                    set(column, row, Cell{glyph, fg, bg});
                    set(column + 1, row, Cell{"", fg, bg});
                } else {
                    set(column, row, Cell{wide == 2 ? " " : glyph, fg, bg});
                }
                i += len;
                column += wide;
            }
        }
    }

private:
    bool inside(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }
    std::size_t index(int column, int row) const { return static_cast<std::size_t>(row * columns_ + column); }
    Cell* mutable_at(int column, int row) { return inside(column, row) ? &cells_[index(column, row)] : nullptr; }
    int background(int column, int row) const {
        const Cell* cell = at(column, row);
        return cell != nullptr ? cell->bg : NO_COLOUR;
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
};

int scaled(int units, int cells) { return units * cells / SCREEN_UNITS; }

void draw_button(Grid& grid, const ShownButton& button) {
    int c0 = scaled(button.left, grid.columns());
    int c1 = std::max(c0 + 1, scaled(button.left + button.width, grid.columns()));
    int r0 = scaled(button.top, grid.rows());
    int r1 = std::max(r0 + 1, scaled(button.top + button.height, grid.rows()));
    const ButtonLook look = button.look();
    if (look != ButtonLook::TextOnly) {
        const int bg = look == ButtonLook::Light ? LIGHT_BACKGROUND : DARK_BACKGROUND;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                grid.set(c, r, Cell{" ", NO_COLOUR, bg});
    }
    const auto runs = colour_runs(button.text);
    if (runs.empty()) return;
    // Centred on the button; a text wider than its button spills over.
    const int width = visible_width(runs);
    const int column = (c0 + c1) / 2 - width / 2;
    grid.write(column, (r0 + r1 - 1) / 2, runs);
}

void append_sgr(std::string& out, int fg, int bg) {
    out += "\x1b[0";
    if (fg != NO_COLOUR) out += ";38;5;" + std::to_string(fg);
    if (bg != NO_COLOUR) out += ";48;5;" + std::to_string(bg);
    out += "m";
}

// Coloured text on the terminal's own background, exactly `columns` wide
// (a chat line, the lights).
std::string text_row(const std::vector<ColourRun>& runs, int columns) {
    Grid line(columns, 1);
    line.write(0, 0, runs);
    std::string out;
    for (int c = 0; c < columns; ++c) {
        const Cell* cell = line.at(c, 0);
        append_sgr(out, cell->fg, NO_COLOUR);
        out += cell->glyph;
    }
    return out;
}

std::string seconds_text(Millis ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// Cuts a plain line to `columns` terminal columns, a UTF-8 sequence taking
// one or, for a wide character, two. A control byte in it (from a typed line
// or the add-on's text) would move the cursor or change colours: it is shown
// as "?".
std::string fit(const std::string& text, int columns) {
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = std::min(utf8_length(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string glyph = text.substr(i, len);
        shown += glyph_columns(glyph);
        if (shown > columns) break;
        const auto c = static_cast<unsigned char>(text[i]);
        out += len == 1 && (c < 0x20 || c == 0x7F) ? std::string("?") : glyph;
        i += len;
    }
    return out;
}

}  // namespace

TerminalSize terminal_size() {
    TerminalSize size;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
    }
    return size;
}

std::string render_frame(const StandIn& stand_in, const StatusLine& status, TerminalSize size) {
    const int columns = std::max(size.columns, 20);
    const int screen_rows = std::max(size.rows - CHAT_ROWS - LIGHTS_ROWS - 3, 5);
    Grid grid(columns, screen_rows);
    // A background of its own shows where the 200 x 200 area ends.
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.set(c, r, Cell{" ", NO_COLOUR, SCREEN_BACKGROUND});
    for (const ShownButton* button : stand_in.screen().drawing_order(stand_in.viewed_connection()))
        draw_button(grid, *button);

    std::string out = "\x1b[?25l\x1b[H";
    for (int r = 0; r < screen_rows; ++r) {
        int fg = -2, bg = -2;
        for (int c = 0; c < columns; ++c) {
            const Cell* cell = grid.at(c, r);
            if (cell->fg != fg || cell->bg != bg) {
                append_sgr(out, cell->fg, cell->bg);
                fg = cell->fg;
                bg = cell->bg;
            }
            out += cell->glyph;
        }
        out += "\x1b[0m\r\n";
    }
    // The chat of the screen shown: everybody's lines and its own.
    const auto chat = stand_in.screen().chat_of(stand_in.viewed_connection());
    const std::size_t first = chat.size() > CHAT_ROWS ? chat.size() - CHAT_ROWS : 0;
    for (int row = 0; row < CHAT_ROWS; ++row) {
        const std::size_t index = first + static_cast<std::size_t>(row);
        if (index < chat.size()) out += text_row(colour_runs(chat[index]->text), columns);
        out += "\x1b[0m\x1b[K\r\n";
    }
    // Who drives follows the lights on their row, when anybody does.
    std::vector<ColourRun> lights = lights_row(stand_in.screen().lights());
    const std::vector<ColourRun> drivers = drivers_row(stand_in.drivers());
    if (!drivers.empty()) {
        const std::vector<ColourRun> gap = colour_runs("  ");
        lights.insert(lights.end(), gap.begin(), gap.end());
        lights.insert(lights.end(), drivers.begin(), drivers.end());
    }
    out += text_row(lights, columns) + "\x1b[0m\x1b[K\r\n";

    std::string state = status.listening ? "waiting for the add-on"
                        : stand_in.is_connected() ? "connected"
                                                  : "link lost";
    std::string line = " " + state + " | " + screen_of(stand_in.viewed_name()) + " | in " +
                       std::to_string(stand_in.packets_in()) + " out " +
                       std::to_string(stand_in.packets_out()) + " | keep-alive ";
    line += stand_in.last_keepalive_answer() ? "answered in " + seconds_text(*stand_in.last_keepalive_answer())
                                             : std::string("-");
    if (stand_in.keepalives_waiting() > 0) line += " (" + std::to_string(stand_in.keepalives_waiting()) + " waiting)";
    line += " | " + status.mode;
    const auto& warnings = stand_in.warnings();
    line += " | warnings " + std::to_string(warnings.size());
    if (!warnings.empty()) line += ": " + warnings.back();
    out += "\x1b[0;30;48;5;" + std::string(warnings.empty() ? "114" : "214") + "m" + fit(line, columns) + "\x1b[K\x1b[0m\r\n";
    out += "\x1b[0m" + fit(status.note, columns) + "\x1b[K\r\n";
    out += status.editor ? "\x1b[0m\x1b[K" : "\x1b[0m> \x1b[K\x1b[?25h";
    return out;
}
