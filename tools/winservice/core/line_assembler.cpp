#include "line_assembler.h"

void LineAssembler::feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            // The line end right after a cut ends the piece already handed on.
            if (line_.empty() && just_cut_) {
                just_cut_ = false;
                continue;
            }
            // Windows programs end their lines with CR LF.
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            hand_on();
        } else {
            line_ += data[i];
            if (line_.size() >= LINE_MAX_BYTES) {
                hand_on();
                just_cut_ = true;
            }
        }
    }
}

void LineAssembler::finish() {
    if (!line_.empty()) hand_on();
}

void LineAssembler::hand_on() {
    sink_(line_);
    line_.clear();
    just_cut_ = false;
}
