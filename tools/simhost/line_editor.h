// The stand-in's prompt on a terminal. libedit edits the line and keeps the
// history; this class hands it only the keys that KeyFilter lets through,
// and draws the line again after every frame of the view, so that what is
// typed and the cursor stay where they were.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "completion.h"
#include "prompt_keys.h"

struct editline;
struct history;

// $XDG_STATE_HOME/vistrelle/simhost_history, or the same under
// ~/.local/state; empty when neither can be found.
std::string prompt_history_file();

class LineEditor {
public:
    using Completer = std::function<Completion(const std::string& before_cursor)>;

    // Takes over the terminal on standard input and output. Nothing when
    // either is not a terminal or the editor cannot start there.
    static std::unique_ptr<LineEditor> open(const std::string& history_file, Completer completer);
    // Gives the terminal back in the modes it had before.
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    struct Typed {
        std::vector<std::string> lines;    // finished with Enter, in UTF-8
        bool ended = false;                // Ctrl-D on an empty line, Ctrl-C, or the terminal gone
        std::vector<std::string> choices;  // Tab found several matches
    };
    // Reads what standard input has now and edits with it.
    Typed read(long long now_ms);
    // Lets a lone Escape go after its wait; true while one is held.
    bool expire(long long now_ms);

    // The cursor stands at the start of the prompt's row, which is empty:
    // prompt, text and cursor go there again.
    void redraw();
    // The terminal has a new size.
    void resized();
    // Back after Ctrl-Z: the shell has set its own modes meanwhile. The
    // line and the cursor are kept.
    void resumed();

private:
    LineEditor() = default;
    static int next_char(editline* el, wchar_t* c);
    static unsigned char complete(editline* el, int key);
    void take_keys(Typed& typed);
    void start_new_line();

    editline* el_ = nullptr;
    history* history_ = nullptr;
    std::string history_file_;
    Completer completer_;
    KeyFilter keys_;
    std::vector<std::string> choices_;
};
