#include "link_reader.h"

namespace {
// An IS_ISI of 44 bytes, its Size byte counted in bytes.
constexpr std::uint8_t ISI_SIZE_IN_BYTES = 44;
}  // namespace

LinkReader::LinkReader(Framing framing) : framing_(framing), framer_(framing, 4096) {}

void LinkReader::start() {
    framer_.clear();
    framer_.set_framing(framing_);
    identification_read_ = false;
}

std::optional<Bytes> LinkReader::next() {
    if (framing_ == Framing::words && !identification_read_) {
        const auto size = framer_.next_size_byte();
        if (!size) return std::nullopt;
        // 44 cannot be a Size in units of 4 of an identification (176 bytes):
        // it is the add-on's count in bytes, the only one it knows before the reply.
        framer_.set_framing(*size == ISI_SIZE_IN_BYTES ? Framing::bytes : Framing::words);
        auto packet = framer_.next_copy();
        framer_.set_framing(framing_);
        if (packet) identification_read_ = true;
        return packet;
    }
    return framer_.next_copy();
}
