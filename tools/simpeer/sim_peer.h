// The simulator's side of one InSim link, scripted: listens on 127.0.0.1,
// accepts the add-on, sends given bytes and frames what comes back by its
// Size byte (through PacketFramer). Used by the stand-in, the tests and the
// benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hex.h"
#include "packet_framer.h"

class SimPeer {
public:
    // Listens on 127.0.0.1:`port`; 0 lets the system pick a free port.
    explicit SimPeer(std::uint16_t port = 0);
    ~SimPeer();
    SimPeer(const SimPeer&) = delete;
    SimPeer& operator=(const SimPeer&) = delete;

    std::uint16_t port() const { return port_; }
    bool listening() const { return listen_fd_ >= 0; }

    // Waits up to `timeout_ms` for the add-on to connect.
    bool accept(int timeout_ms);
    bool connected() const { return conn_fd_ >= 0; }
    int connection_fd() const { return conn_fd_; }

    bool send(const Bytes& bytes);
    bool send(const void* data, std::size_t len);

    // The next whole packet, framed by its Size byte (a plain byte count), or
    // nothing when `timeout_ms` passes, the add-on closes, or a Size is 0.
    std::optional<Bytes> next_packet(int timeout_ms);
    // True once the add-on has closed its side within `timeout_ms`; packets
    // still arriving meanwhile are dropped.
    bool wait_closed(int timeout_ms);
    // True when the add-on closed its side (seen by next_packet or wait_closed).
    bool peer_closed() const { return peer_closed_; }
    // Bytes received but not yet framed into a packet.
    std::size_t pending() const { return framer_.pending(); }
    // A copy of those bytes (e.g. to show a stream that cannot be framed).
    Bytes pending_bytes() const { return framer_.pending_bytes(); }

    // Closes the connection in an orderly way (the add-on reads 0 bytes).
    void close();
    // Closes the connection with a reset (RST) instead.
    void reset();

private:
    // Waits up to `timeout_ms` for bytes and adds what one receive brings to
    // the framer; false on no bytes, or when the add-on has closed.
    bool fill(int timeout_ms);

    int listen_fd_ = -1;
    int conn_fd_ = -1;
    std::uint16_t port_ = 0;
    bool peer_closed_ = false;
    // A copy per packet is cheap beside a test's waits; the framer starts
    // small and grows for a stream that is not read for a while.
    PacketFramer framer_{Framing::bytes, 4096};
};

// Packets the simulator sends, written byte by byte from their layouts.
namespace sim_packets {
Bytes ver(const std::string& version, std::uint16_t insim_version, std::uint8_t reqi = 1,
          const std::string& product = "S3");
Bytes tiny(std::uint8_t subt, std::uint8_t reqi = 0);
// IS_MSO: 8-byte header, then `msg`, a zero byte and zero padding to a multiple of 4.
Bytes mso(const std::string& msg, std::uint8_t text_start, std::uint8_t ucid = 0,
          std::uint8_t plid = 0, std::uint8_t user_type = 1);
// IS_NCN: UCID at 3, UName at 4 and PName at 28, both 24 bytes, Admin at 52
// (1: an admin's connection); 56 bytes in all. ReqI is that of the request
// it answers, 0 for a connection that has just come.
Bytes ncn(std::uint8_t ucid, const std::string& uname, const std::string& pname, bool admin = false,
          std::uint8_t reqi = 0);
// IS_NPL, a player on the track, 76 bytes as the simulator sends it:
//  0 Size 76  1 Type 21  2 ReqI  3 PLID  4 UCID  5 PType  6-7 Flags
//  8 PName[24]  32 Plate[8]  40 CName[4]  44 SName[16]  60 Tyres[4]
// 64 H_Mass  65 H_TRes  66 Model  67 Pass  68 RWAdj  69 FWAdj  70-71 spare
// 72 SetF  73 NumP  74 Config  75 Fuel
// PName is zero-terminated unless all 24 bytes are the name's; everything
// after it is left 0 (no car, plate or set-up is modelled). ReqI is that
// of the request it answers, 0 for a player who has just gone on track.
Bytes npl(std::uint8_t plid, std::uint8_t ucid, const std::string& pname, std::uint8_t reqi = 0);
// IS_PLL, a player leaves the track: 0 Size 4  1 Type 23  2 ReqI 0  3 PLID.
Bytes pll(std::uint8_t plid);
// IS_CSC, a car starts moving (action 1) or stops (0), 20 bytes:
//  0 Size 20  1 Type 63  2 ReqI 0  3 PLID  4 Sp0  5 CSCAction  6-7 spare
//  8 Time (32-bit, little-endian)  12 C: the car's place and motion, left 0
Bytes csc(std::uint8_t plid, std::uint8_t action, std::uint32_t time);
// IS_SMALL, 8 bytes: 0 Size 8  1 Type 4  2 ReqI  3 SubT  4 UVal (32-bit,
// little-endian). SMALL_RTP (SubT 6) carries the session clock.
Bytes small_packet(std::uint8_t subt, std::uint32_t value, std::uint8_t reqi = 0);
// A packet of `size` bytes and `type` with a recognisable fill.
Bytes filler(std::uint8_t type, std::uint8_t size);
}  // namespace sim_packets

// The zero-terminated text at [from, to) of a packet, never past its end.
std::string text_in(const Bytes& packet, std::size_t from, std::size_t to);
