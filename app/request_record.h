// The add-on's requests to the simulator: an IS_TINY with a ReqI, which the
// simulator's answers carry back.
#pragma once

#include <cstdint>

#include "packets.h"

// A zero-filled IS_TINY with its Size and Type, `reqi` and the subtype of
// the request. `reqi` must not be 0: an answer to ReqI 0 cannot be told
// from what the simulator sends unasked.
IS_TINY make_request_record(std::uint8_t reqi, std::uint8_t subtype);
