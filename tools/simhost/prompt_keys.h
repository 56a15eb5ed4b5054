// Cuts what the terminal sends into keys and lets through only the keys the
// prompt knows: characters, the editing control keys and the escape
// sequences of EDITING_KEYS. Anything else (function keys, mouse reports, a
// lone Escape, stray control bytes, broken UTF-8) is dropped whole, so that
// no part of it ever becomes text in a command or on the screen.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

// One escape sequence the prompt edits with, and the line editor's function
// bound to it.
struct EditingKey {
    const char* bytes;
    const char* function;
};
extern const EditingKey EDITING_KEYS[];
extern const std::size_t EDITING_KEY_COUNT;

class KeyFilter {
public:
    // A sequence still incomplete this long after its last byte was a lone
    // Escape (or a cut-off report): it is dropped.
    static constexpr long long ESCAPE_WAIT_MS = 50;

    // Adds bytes as read from the terminal at `now_ms`.
    void feed(const char* bytes, std::size_t count, long long now_ms);
    // Drops a sequence that has waited for its end longer than ESCAPE_WAIT_MS.
    void expire(long long now_ms);
    // True while bytes of an unfinished sequence are held back.
    bool holding() const { return !held_.empty(); }
    // Ctrl-C arrived as a byte (the terminal did not turn it into a signal).
    bool interrupted() const { return interrupted_; }

    // The characters of every accepted key, in order, for the line editor.
    std::deque<wchar_t>& ready() { return ready_; }

private:
    void take(const std::string& key);
    void take_escape(std::size_t& at, bool at_end);
    void take_utf8(std::size_t& at, bool at_end);

    std::string held_;   // bytes not yet cut into keys
    long long held_since_ = 0;
    bool interrupted_ = false;
    std::deque<wchar_t> ready_;
};
