// Checks on what the add-on sends: each problem is one short sentence; the
// stand-in reports them as a warning together with the packet's hex.
#pragma once

#include <string>
#include <vector>

#include "hex.h"

// Every problem found in one framed packet; empty when it is well formed.
// Looks at: a Size of 0, a type the add-on has no reason to send, a Size
// that does not fit the type (IS_BTN: the size its text calls for), a Size
// that is not a multiple of 4, and an IS_MST whose Msg has no zero byte.
std::vector<std::string> packet_problems(const Bytes& packet);

// "Size 20 is not a multiple of 4; ...: 14 2d 01 ..." or empty.
std::string packet_warning(const Bytes& packet);
