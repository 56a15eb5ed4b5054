// Byte layouts of every InSim packet this add-on builds or reads.
//
// Wire conventions: a packet is a packed run of bytes; byte 0 (Size) is the
// whole length, byte 1 the type, byte 2 the request id. Size counts bytes,
// or 4-byte units on a link whose head says the simulator counts so before
// its version reply: the records below are built with Size in bytes, and the
// link rewrites byte 0 in its unit as it queues them (the IS_ISI, sent before
// the unit is known, always in bytes). 16-bit fields are little-endian. Every
// record we build starts all zero.
#pragma once

#include <cstddef>
#include <cstdint>

// The 16-bit fields below (UDPPort, Flags, Interval, InSimVer) are written
// and read as the machine holds them, with no swap: the layouts are the wire's
// only on a little-endian machine. On a big-endian one the add-on would send
// its interval and flags with their bytes turned round, so it must not build
// there. C++17 has no std::endian: GCC and Clang say it with a macro, and
// every target of MSVC (and Windows) is little-endian.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packet layouts need a little-endian machine");
#elif !defined(_MSC_VER) && !defined(_WIN32)
#error "cannot tell this compiler's byte order; the packet layouts need a little-endian machine"
#endif

// Packet type numbers (byte 1).
enum : std::uint8_t {
    TYPE_ISI = 1,
    TYPE_VER = 2,
    TYPE_TINY = 3,
    TYPE_SMALL = 4,
    TYPE_MSO = 11,
    TYPE_MST = 13,
    TYPE_MTC = 14,
    TYPE_NCN = 18,
    TYPE_CNL = 19,
    TYPE_CPR = 20,
    TYPE_NPL = 21,
    TYPE_PLL = 23,
    TYPE_TOC = 31,
    TYPE_BFN = 42,
    TYPE_BTN = 45,
    TYPE_OCO = 60,
    TYPE_CSC = 63,
};

// SubT of IS_TINY.
constexpr std::uint8_t TINY_NONE = 0;   // keep-alive
constexpr std::uint8_t TINY_CLOSE = 2;  // close the InSim link
constexpr std::uint8_t TINY_GTH = 8;    // asks for the simulator's time: one SMALL_RTP with the ReqI asked with
constexpr std::uint8_t TINY_NCN = 13;   // asks for one IS_NCN per connection, each with the ReqI asked with
constexpr std::uint8_t TINY_NPL = 14;   // asks for one IS_NPL per car on the track, each with the ReqI asked with
// SubT of IS_SMALL: the simulator's time, in reply to TINY_GTH.
constexpr std::uint8_t SMALL_RTP = 6;
// CSCAction of IS_CSC: a car stopped, or started moving.
constexpr std::uint8_t CSC_STOP = 0;
constexpr std::uint8_t CSC_START = 1;
// SubT of IS_BFN: a deletion the add-on sends; what the simulator says of a
// player's Shift+I, which cleared the add-on's buttons (USER_CLEAR) or asks
// for them back (REQUEST).
constexpr std::uint8_t BFN_DEL_BTN = 0;
constexpr std::uint8_t BFN_USER_CLEAR = 2;
constexpr std::uint8_t BFN_REQUEST = 3;
// Flags of IS_ISI.
constexpr std::uint16_t ISF_MCI = 32;
// BStyle of IS_BTN.
constexpr std::uint8_t ISB_LIGHT = 16;
constexpr std::uint8_t ISB_DARK = 32;
// UCID of IS_BTN and IS_BFN meaning every connection.
constexpr std::uint8_t UCID_ALL = 255;

// OCOAction of IS_OCO: give up every light the add-on holds; set the bulbs
// of the lights named by Index and Identifier; give up just those lights.
constexpr std::uint8_t OCO_LIGHTS_RESET = 4;
constexpr std::uint8_t OCO_LIGHTS_SET = 5;
constexpr std::uint8_t OCO_LIGHTS_UNSET = 6;
// Index of IS_OCO: the track's main start lights, or one of the three kinds
// of start-light object placed in a layout.
constexpr std::uint8_t OCO_INDEX_MAIN = 240;
constexpr std::uint8_t AXO_START_LIGHTS1 = 149;
constexpr std::uint8_t AXO_START_LIGHTS2 = 150;
constexpr std::uint8_t AXO_START_LIGHTS3 = 151;
// Identifier of IS_OCO meaning every group; the main lights always take it.
constexpr std::uint8_t OCO_IDENTIFIER_ALL = 255;
// Bulbs in Data of IS_OCO (low 4 bits). The main lights have three reds and
// a green; AXO_START_LIGHTS1 and 2 a red, an amber and a green;
// AXO_START_LIGHTS3 a red and a green only.
constexpr std::uint8_t OCO_MAIN_RED1 = 1;
constexpr std::uint8_t OCO_MAIN_RED2 = 2;
constexpr std::uint8_t OCO_MAIN_RED3 = 4;
constexpr std::uint8_t OCO_MAIN_GREEN = 8;
constexpr std::uint8_t OCO_AXO_RED = 1;
constexpr std::uint8_t OCO_AXO_AMBER = 2;
constexpr std::uint8_t OCO_AXO_GREEN = 8;

// Buttons and deletions always carry request id 1.
constexpr std::uint8_t BUTTON_REQI = 1;

constexpr std::size_t BTN_HEADER_SIZE = 12;
constexpr std::size_t BTN_TEXT_SIZE = 240;
constexpr std::size_t MST_MSG_SIZE = 64;
constexpr std::size_t MTC_HEADER_SIZE = 8;
constexpr std::size_t MTC_TEXT_SIZE = 128;  // 127 characters and their zero byte
// Byte 52 of an IS_NCN, past the fields the welcome reads: 1 when the
// connection is one of the server's admins.
constexpr std::size_t NCN_ADMIN_OFFSET = 52;
// A player's name in IS_NPL and IS_CPR: 24 bytes, zero-terminated unless full.
constexpr std::size_t PNAME_SIZE = 24;
// The whole IS_CSC as the simulator sends it; the add-on reads its first 12 bytes.
constexpr std::size_t CSC_SIZE = 20;

#pragma pack(push, 1)

//  0        1        2        3
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  Zero  |
// +--------+--------+--------+--------+
// |     UDPPort     |      Flags      |  4
// +--------+--------+--------+--------+
// |InSimVer| Prefix |    Interval     |  8
// +--------+--------+--------+--------+
// |        Admin[16]                  | 12
// |        IName[16]                  | 28
// +-----------------------------------+ 44
struct IS_ISI {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Zero;
    std::uint16_t UDPPort;
    std::uint16_t Flags;
    std::uint8_t InSimVer;
    std::uint8_t Prefix;
    std::uint16_t Interval;
    char Admin[16];
    char IName[16];
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  Zero  |  0
// |        Version[8]                 |  4
// |        Product[6]        |InSimVer|  12, 18 (u16)
// +--------------------------+--------+ 20
struct IS_VER {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Zero;
    char Version[8];
    char Product[6];
    std::uint16_t InSimVer;
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  SubT  |  4
// +--------+--------+--------+--------+
struct IS_TINY {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t SubT;
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  Zero  |  0
// |  UCID  |  PLID  |UserType|TextStart| 4
// |  Msg ... to the end of the packet |  8
// +-----------------------------------+ Size (at most 255)
struct IS_MSO {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Zero;
    std::uint8_t UCID;
    std::uint8_t PLID;
    std::uint8_t UserType;
    std::uint8_t TextStart;
    char Msg[247];
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  Zero  |  0
// |  Msg[64], zero-terminated         |  4
// +-----------------------------------+ 68
struct IS_MST {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Zero;
    char Msg[MST_MSG_SIZE];
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  UCID  |  0
// |  UName[24]                        |  4
// |  PName[24]                        | 28
// |  further fields, not read         | 52
// +-----------------------------------+ Size
struct IS_NCN {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t UCID;
    char UName[24];
    char PName[24];
};

// Message to one connection: a line that only that player sees.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  | Sound  |  0
// |  UCID  |  PLID  |  Sp2   |  Sp3   |  4
// |  Text[128]: text, then zero bytes  |  8
// +-----------------------------------+ Size (8 + text and its zero byte, to a multiple of 4)
struct IS_MTC {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Sound;
    std::uint8_t UCID;
    std::uint8_t PLID;
    std::uint8_t Sp2;
    std::uint8_t Sp3;
    char Text[MTC_TEXT_SIZE];
};

// Connection left; the add-on reads only which one.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  UCID  |  0
// |  further fields, not read         |  4
// +-----------------------------------+ Size
struct IS_CNL {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t UCID;
};

// Sent as a deletion, and received when a player presses Shift+I (UCID: that
// player's connection; ClickMax and Inst are 0 in what the add-on sends).
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  SubT  |  0
// |  UCID  |ClickID |ClickMax|  Inst  |  4
// +--------+--------+--------+--------+  8
struct IS_BFN {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t SubT;
    std::uint8_t UCID;
    std::uint8_t ClickID;
    std::uint8_t ClickMax;
    std::uint8_t Inst;
};

// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  UCID  |  0
// |ClickID |  Inst  | BStyle | TypeIn |  4
// |   L    |   T    |   W    |   H    |  8
// |  Text[240]: text, then zero bytes  | 12
// +-----------------------------------+ Size (12 to 252, by the size rule)
struct IS_BTN {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t UCID;
    std::uint8_t ClickID;
    std::uint8_t Inst;
    std::uint8_t BStyle;
    std::uint8_t TypeIn;
    std::uint8_t L;
    std::uint8_t T;
    std::uint8_t W;
    std::uint8_t H;
    char Text[BTN_TEXT_SIZE];
};

// Object control: the track's start lights taken, set and given back. Always
// 8 bytes; ReqI and Zero stay 0. (Action: OCOAction; Ident: Identifier.)
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  Zero  |  0
// | Action | Index  | Ident  |  Data  |  4
// +--------+--------+--------+--------+  8
struct IS_OCO {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t Zero;
    std::uint8_t OCOAction;
    std::uint8_t Index;
    std::uint8_t Identifier;
    std::uint8_t Data;
};

// The simulator's small replies; the add-on reads SMALL_RTP, whose UVal is
// the simulator's time (little-endian, as every field here).
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  SubT  |  0
// |  UVal (32 bits)                   |  4
// +-----------------------------------+  8
struct IS_SMALL {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t SubT;
    std::uint32_t UVal;
};

// A car joined the track (or was there when TINY_NPL asked); the add-on reads
// which player (PLID), whose connection (UCID) and the player's name.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  PLID  |  0
// |  UCID  |  three bytes, not read   |  4
// |  PName[24]                        |  8
// |  further fields, not read         | 32
// +-----------------------------------+ Size
struct IS_NPL {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t PLID;
    std::uint8_t UCID;
    std::uint8_t NotRead[3];
    char PName[PNAME_SIZE];
};

// A car left the track (to the pits' spectators, or its player left).
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  PLID  |  0
// +--------+--------+--------+--------+  4
struct IS_PLL {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t PLID;
};

// A connection's player renamed itself.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  UCID  |  0
// |  PName[24]                        |  4
// |  further fields, not read         | 28
// +-----------------------------------+ Size
struct IS_CPR {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t UCID;
    char PName[PNAME_SIZE];
};

// A car was taken over by another connection; the add-on reads only which car.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  PLID  |  0
// |  further fields, not read         |  4
// +-----------------------------------+ Size
struct IS_TOC {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t PLID;
};

// A car started moving or stopped, at the simulator's time.
// +--------+--------+--------+--------+
// |  Size  |  Type  |  ReqI  |  PLID  |  0
// |not read|CSCAction| two bytes, not read|  4
// |  Time (32 bits)                   |  8
// |  further fields, not read         | 12
// +-----------------------------------+ 20
struct IS_CSC {
    std::uint8_t Size;
    std::uint8_t Type;
    std::uint8_t ReqI;
    std::uint8_t PLID;
    std::uint8_t NotRead4;
    std::uint8_t CSCAction;
    std::uint8_t NotRead6[2];
    std::uint32_t Time;
};

#pragma pack(pop)

static_assert(sizeof(IS_ISI) == 44, "IS_ISI is 44 bytes");
static_assert(offsetof(IS_ISI, UDPPort) == 4 && offsetof(IS_ISI, Flags) == 6, "IS_ISI ports");
static_assert(offsetof(IS_ISI, InSimVer) == 8 && offsetof(IS_ISI, Prefix) == 9, "IS_ISI bytes");
static_assert(offsetof(IS_ISI, Interval) == 10 && offsetof(IS_ISI, Admin) == 12, "IS_ISI interval");
static_assert(offsetof(IS_ISI, IName) == 28, "IS_ISI name");
static_assert(sizeof(IS_VER) == 20, "IS_VER is 20 bytes");
static_assert(offsetof(IS_VER, Version) == 4 && offsetof(IS_VER, Product) == 12, "IS_VER texts");
static_assert(offsetof(IS_VER, InSimVer) == 18, "IS_VER InSimVer");
static_assert(sizeof(IS_TINY) == 4 && offsetof(IS_TINY, SubT) == 3, "IS_TINY");
static_assert(offsetof(IS_MSO, TextStart) == 7 && offsetof(IS_MSO, Msg) == 8, "IS_MSO");
static_assert(sizeof(IS_MSO) == 255, "IS_MSO at its largest");
static_assert(sizeof(IS_MST) == 68 && offsetof(IS_MST, Msg) == 4, "IS_MST");
static_assert(offsetof(IS_NCN, UName) == 4 && offsetof(IS_NCN, PName) == 28, "IS_NCN");
static_assert(sizeof(IS_NCN) == 52, "IS_NCN fields we know");
static_assert(sizeof(IS_MTC) == 136 && offsetof(IS_MTC, UCID) == 4 && offsetof(IS_MTC, Text) == 8, "IS_MTC");
static_assert(offsetof(IS_CNL, UCID) == 3, "IS_CNL");
static_assert(NCN_ADMIN_OFFSET == sizeof(IS_NCN), "Admin follows the IS_NCN fields the welcome reads");
static_assert(sizeof(IS_BFN) == 8 && offsetof(IS_BFN, ClickID) == 5, "IS_BFN");
static_assert(offsetof(IS_BTN, ClickID) == 4 && offsetof(IS_BTN, BStyle) == 6, "IS_BTN style");
static_assert(offsetof(IS_BTN, L) == 8 && offsetof(IS_BTN, H) == 11, "IS_BTN box");
static_assert(offsetof(IS_BTN, Text) == BTN_HEADER_SIZE && sizeof(IS_BTN) == 252, "IS_BTN");
static_assert(sizeof(IS_OCO) == 8 && offsetof(IS_OCO, OCOAction) == 4 && offsetof(IS_OCO, Index) == 5, "IS_OCO");
static_assert(offsetof(IS_OCO, Identifier) == 6 && offsetof(IS_OCO, Data) == 7, "IS_OCO lights");
static_assert(sizeof(IS_SMALL) == 8 && offsetof(IS_SMALL, SubT) == 3 && offsetof(IS_SMALL, UVal) == 4, "IS_SMALL");
static_assert(offsetof(IS_NPL, PLID) == 3 && offsetof(IS_NPL, UCID) == 4, "IS_NPL ids");
static_assert(offsetof(IS_NPL, PName) == 8 && sizeof(IS_NPL) == 32, "IS_NPL name");
static_assert(sizeof(IS_PLL) == 4 && offsetof(IS_PLL, PLID) == 3, "IS_PLL");
static_assert(offsetof(IS_CPR, UCID) == 3 && offsetof(IS_CPR, PName) == 4 && sizeof(IS_CPR) == 28, "IS_CPR");
static_assert(sizeof(IS_TOC) == 4 && offsetof(IS_TOC, PLID) == 3, "IS_TOC");
static_assert(offsetof(IS_CSC, PLID) == 3 && offsetof(IS_CSC, CSCAction) == 5, "IS_CSC action");
static_assert(offsetof(IS_CSC, Time) == 8 && sizeof(IS_CSC) == 12 && CSC_SIZE > sizeof(IS_CSC), "IS_CSC time");

// Size of an IS_BTN whose text field starts at `text`: the header, the text up
// to its first zero byte (at most the whole 240-byte field), and zero bytes up
// to the next multiple of 4.
inline std::uint8_t button_size(const char* text) {
    std::size_t n = 0;
    while (n < BTN_TEXT_SIZE && text[n] != '\0') ++n;
    return static_cast<std::uint8_t>(BTN_HEADER_SIZE + (n + 3) / 4 * 4);
}
