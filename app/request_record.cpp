/*
 * Builds a four-byte request by value and leaves sending to callers.
 */
#include "request_record.h"

IS_TINY make_request_record(std::uint8_t reqi, std::uint8_t subtype) {
    IS_TINY tiny{};
    tiny.Size = sizeof tiny;
    tiny.Type = TYPE_TINY;
    tiny.ReqI = reqi;
    tiny.SubT = subtype;
    return tiny;
}
