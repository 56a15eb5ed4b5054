// The record that takes, sets and gives back the track's own start lights.
// Every one goes out with request id 0, the only thing that differs being
// its action, the lights it names and their bulbs.
#pragma once

#include <cstdint>

#include "packets.h"

// A zero-filled IS_OCO with its Size and Type set and `action`, `index`,
// `identifier` and `data` in their bytes: ready to send.
IS_OCO make_object_control_record(std::uint8_t action, std::uint8_t index, std::uint8_t identifier,
                                  std::uint8_t data);
