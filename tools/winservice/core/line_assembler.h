// Cuts the bytes the add-on writes into lines for the log.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// A line longer than this is handed on in pieces of this size, so that a
// program that never ends a line cannot grow the wrapper's memory.
constexpr std::size_t LINE_MAX_BYTES = 4096;

class LineAssembler {
public:
    using LineSink = std::function<void(const std::string&)>;
    explicit LineAssembler(LineSink sink) : sink_(std::move(sink)) {}

    // Hands on every whole line in `data` (after what came before), without
    // its LF and without one CR right before it; keeps the unfinished rest.
    void feed(const char* data, std::size_t size);
    // Hands on the unfinished rest, if any, as a line of its own (the writer
    // ended without a last line end).
    void finish();

private:
    void hand_on();

    LineSink sink_;
    std::string line_;
    bool just_cut_ = false;
};
