/*
 * Edits the prompt line with libedit in its one-key mode, so that the caller's loop can go on
 * between keys. read() puts the waiting bytes into keys_, and take_keys has libedit fetch them
 * from there through next_char. Finished lines go into the history and back to the caller in
 * Typed. Tab runs complete, which leaves its matches in choices_ for that same Typed. open() takes
 * the terminal over, and the destructor gives it back.
 */
#include "line_editor.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <histedit.h>
#include <unistd.h>

#include "terminal_restore.h"

namespace {

constexpr int HISTORY_KEPT = 500;
// Ctrl-D, which ends the input only when it is all the line holds.
constexpr wchar_t END_OF_INPUT = 0x04;

const char* prompt_text(EditLine*) { return "> "; }

// Encoded by hand, so that the result is UTF-8 whatever locale is set. U+00E9 takes the two-byte
// branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
std::string utf8(const wchar_t* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// libedit's callbacks receive just the EditLine. open() stored the LineEditor with it, so that
// object must keep its address.
LineEditor* owner_of(EditLine* el) {
    void* owner = nullptr;
    el_get(el, EL_CLIENTDATA, &owner);
    return static_cast<LineEditor*>(owner);
}

}  // namespace

// An empty result means there is no place for the file; the history then lasts only as long as the
// editor.
std::string prompt_history_file() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string dir;
    // A relative one is to be ignored, like an unset one.
    if (state != nullptr && state[0] == '/') {
        dir = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        dir = std::string(home) + "/.local/state";
    }
    return dir + "/vistrelle/simhost_history";
}

std::unique_ptr<LineEditor> LineEditor::open(const std::string& history_file, Completer completer) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
    // Saved before el_init can change the modes, for the destructor to put back.
    keep_terminal_state(STDIN_FILENO);
    // Characters beyond ASCII are shown by the terminal's own encoding.
    std::setlocale(LC_CTYPE, "");
    std::unique_ptr<LineEditor> editor(new LineEditor());
    editor->el_ = el_init("simhost", stdin, stdout, stderr);
    // The destructor copes with a missing el_ and history_, so returning here still restores the
    // terminal.
    if (editor->el_ == nullptr) return nullptr;
    editor->history_file_ = history_file;
    editor->completer_ = std::move(completer);

    EditLine* el = editor->el_;
    el_set(el, EL_CLIENTDATA, editor.get());
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_PROMPT, prompt_text);
    // libedit would otherwise read standard input itself and could wait there; now it gets the
    // keys read() has collected.
    el_set(el, EL_GETCFN, next_char);

    HistEvent event;
    editor->history_ = history_init();
    // The size is set ahead of the loading, so that the limit applies to the file's lines as well.
    // H_SETUNIQUE keeps a line repeated straight after itself from being stored twice.
    history(editor->history_, &event, H_SETSIZE, HISTORY_KEPT);
    history(editor->history_, &event, H_SETUNIQUE, 1);
    if (!history_file.empty()) history(editor->history_, &event, H_LOAD, history_file.c_str());
    el_set(el, EL_HIST, history, editor->history_);

    // The wide form keeps these two texts as they are; the narrow one copies
    // them and never frees the copies.
    el_wset(el, EL_ADDFN, L"simhost-complete", L"complete a command or a player's name", complete);
    el_set(el, EL_BIND, "^I", "simhost-complete", nullptr);
    // The shell's meaning of these two, not the editor's own emacs one.
    el_set(el, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
    el_set(el, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
    for (std::size_t i = 0; i < EDITING_KEY_COUNT; ++i)
        el_set(el, EL_BIND, EDITING_KEYS[i].bytes, EDITING_KEYS[i].function, nullptr);

    // One key at a time, so that the view goes on between keys.
    el_set(el, EL_UNBUFFERED, 1);
    return editor;
}

// The order matters: libedit leaves its one-key mode and ends while the history it uses still
// exists, and the saved modes are restored last, so that nothing libedit does can undo them.
LineEditor::~LineEditor() {
    if (el_ != nullptr) {
        el_set(el_, EL_UNBUFFERED, 0);
        el_end(el_);
    }
    if (history_ != nullptr) history_end(history_);
    restore_terminal_state();
}

int LineEditor::next_char(EditLine* el, wchar_t* c) {
    auto& ready = owner_of(el)->keys_.ready();
    // Zero tells libedit that there is no more input. Waiting for a key here would stop the whole
    // loop.
    if (ready.empty()) return 0;
    *c = ready.front();
    ready.pop_front();
    return 1;
}

unsigned char LineEditor::complete(EditLine* el, int) {
    LineEditor* editor = owner_of(el);
    const LineInfoW* line = el_wline(el);
    const std::string before = utf8(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer));
    const Completion completion = editor->completer_(before);
    // Stored before the early return below, since matches that share nothing further have choices
    // but no text to insert.
    editor->choices_ = completion.choices;
    if (completion.insert.empty()) return CC_NORM;
    if (el_insertstr(el, completion.insert.c_str()) != 0) return CC_ERROR;
    return CC_REFRESH;
}

void LineEditor::start_new_line() {
    // Leaving the one-key mode and entering it again empties the line.
    el_set(el_, EL_UNBUFFERED, 0);
    el_set(el_, EL_UNBUFFERED, 1);
}

void LineEditor::take_keys(Typed& typed) {
    if (keys_.interrupted()) typed.ended = true;
    while (!keys_.ready().empty() && !typed.ended) {
        int count = 0;
        const wchar_t* line = el_wgets(el_, &count);
        // The key changed the line without finishing it, or there was none to take; the loop's
        // condition decides whether to go on.
        if (line == nullptr || count <= 0) continue;
        if (count == 1 && line[0] == END_OF_INPUT) {
            typed.ended = true;
        } else if (line[count - 1] == L'\n') {
            const std::string text = utf8(line, static_cast<std::size_t>(count - 1));
            typed.lines.push_back(text);
            // Blank lines go to the caller but not into the history. The file is saved after each
            // line kept, so an abrupt end loses none of them.
            if (text.find_first_not_of(' ') != std::string::npos) {
                HistEvent event;
                history(history_, &event, H_ENTER, text.c_str());
                if (!history_file_.empty()) {
                    std::error_code ignored;
                    std::filesystem::create_directories(std::filesystem::path(history_file_).parent_path(), ignored);
                    history(history_, &event, H_SAVE, history_file_.c_str());
                }
            }
            start_new_line();
        }
    }
    // Handed over once: choices_ ends up empty, so the next key does not show an old list again.
    if (!choices_.empty()) typed.choices.swap(choices_);
    choices_.clear();
}

LineEditor::Typed LineEditor::read(long long now_ms) {
    Typed typed;
    char chunk[512];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // No bytes means that the terminal has gone. An interrupted read or one with nothing to give
    // is no end, and keys already waiting are still taken.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        typed.ended = true;
        return typed;
    }
    if (n > 0) keys_.feed(chunk, static_cast<std::size_t>(n), now_ms);
    take_keys(typed);
    return typed;
}

bool LineEditor::expire(long long now_ms) {
    keys_.expire(now_ms);
    return keys_.holding();
}

void LineEditor::redraw() { el_set(el_, EL_REFRESH); }

void LineEditor::resized() { el_resize(el_); }

void LineEditor::resumed() {
    const LineInfoW* line = el_wline(el_);
    // Copied first, because start_new_line empties the buffer that `line` points into.
    const std::wstring text(line->buffer, line->lastchar);
    // The cursor's distance from the end, as inserting the text leaves it there: in "say hi" with
    // the cursor after "say" this is 3, and el_cursor moves it back by 3.
    const int back = static_cast<int>(line->lastchar - line->cursor);
    // Entering the one-key mode again takes the terminal's modes afresh.
    start_new_line();
    if (!text.empty()) el_winsertstr(el_, text.c_str());
    el_cursor(el_, -back);
}
