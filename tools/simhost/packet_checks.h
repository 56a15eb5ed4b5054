// Checks on what the add-on sends: each problem is one short sentence; the
// stand-in reports them as a warning together with the packet's hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hex.h"
#include "packet_framer.h"

// The InSim version an identification's InSimVer byte asks for: 0 means 6.
// Also what the checks take before any identification, as the add-on asked
// for nothing else until it could light the track's lights.
constexpr int INSIM_VERSION_OF_ZERO = 6;
int insim_version_of(std::uint8_t insim_ver);

// Every problem found in one framed packet; empty when it is well formed.
// Looks at: a Size of 0, a type the add-on has no reason to send, a Size
// that does not fit the type (IS_BTN: the size its text calls for), a Size
// that is not a multiple of 4, an IS_MST whose Msg or an IS_MTC whose Text
// has no zero byte, a request (TINY_NCN, TINY_NPL, TINY_GTH) with ReqI 0, an IS_ISI whose
// InSimVer makes Size count words on a link framed in bytes, and an IS_OCO
// that the version the add-on identified with (`insim_version`) does not
// have, or whose action, Index, Identifier or Data means nothing.
// `framing` is what the link's Size bytes count: in units of 4 the packet's
// length is its size, and the Size byte is named beside it.
std::vector<std::string> packet_problems(const Bytes& packet, int insim_version = INSIM_VERSION_OF_ZERO,
                                         Framing framing = Framing::bytes);

// "Size 20 is not a multiple of 4; ...: 14 2d 01 ..." or empty.
std::string packet_warning(const Bytes& packet, int insim_version = INSIM_VERSION_OF_ZERO,
                           Framing framing = Framing::bytes);
