// The simulator's side of the InSim link, without the socket: answers the
// identification, sends keep-alives and filler packets, reports players and
// their chat, keeps the screen model and checks every packet the add-on
// sends. Time comes in from outside (milliseconds since the stand-in
// started), so all of it runs the same in tests and in the real loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "colour_text.h"
#include "commands.h"
#include "light_watch.h"
#include "packet_framer.h"
#include "screen_model.h"
#include "sim_peer.h"

// How the simulator lays out a player's chat line when colours are not
// kept: the name without its colour codes, " : ", the code-page escape of a
// Latin text, then the typed text.
inline const char* const SIMULATOR_SAY_LAYOUT = "{name} : ^L{text}";

// From this InSim version on the simulator counts its clock (SMALL_RTP,
// IS_CSC Time) in milliseconds; before it, in hundredths of a second.
constexpr std::uint16_t FIRST_VERSION_IN_MS = 10;

// The newest InSim version the stand-in speaks: the most a version reply
// says, and what a simulator that counts Size in units of 4 answers.
constexpr std::uint16_t NEWEST_INSIM_VERSION = 10;

struct StandInOptions {
    std::string version = "0.7F";         // Version text of IS_VER (8 bytes at most)
    // InSimVer of IS_VER whatever was asked; none: the version the
    // identification asked for, as the simulator answers (see version_reply_for).
    std::optional<std::uint16_t> insim_version;
    // What every Size byte counts: bytes, or units of 4 (a simulator that
    // no longer speaks byte sizes, and answers with NEWEST_INSIM_VERSION).
    Framing framing = Framing::bytes;
    Millis keepalive_every = 30000;       // 0: never send one by the clock
    Millis keepalive_limit = 30000;       // an answer later than this is a warning
    bool car_info = false;                // send filler packets from the start
    Millis car_info_every = 1000;
    std::uint8_t car_info_type = 38;      // a type the add-on lets pass
    // How `say NAME TEXT` lays out Msg: {name} becomes the name without its
    // colour codes, {text} the typed text, and TextStart is where {text}
    // lands. The default is the layout of the simulator's own player lines.
    std::string say_layout = SIMULATOR_SAY_LAYOUT;
    // The server's admin password: an identification whose Admin field
    // (16 bytes, zero-padded) holds another one is refused as the simulator
    // refuses it, the link closed without a version reply. None: anything
    // is accepted.
    std::optional<std::string> admin_password;
};


// The Msg bytes and TextStart that `layout` gives for one line.
struct ChatLayout {
    std::string msg;
    std::uint8_t text_start;
};
ChatLayout lay_out_chat(const std::string& layout, const std::string& name, const std::string& text);

// `name` as the simulator writes it into a chat line: its colour codes (a
// caret and a digit) dropped, everything else kept as written, code-page
// escapes such as "^E" and an escaped caret "^^" included.
std::string name_without_colours(const std::string& name);

// NAME as the event lines and the status line write it: "the host" for
// HOST_NAME; and "Mara's screen", "the host's screen".
std::string who_is(const std::string& name);
std::string screen_of(const std::string& name);

// UserType of a chat line: 2 when the typed text begins with the command
// prefix "!", 1 for an ordinary line.
std::uint8_t user_type_of(const std::string& text);

// The InSimVer of the version reply to an identification whose InSimVer is
// `asked`, framed in `framing`: the version asked for (0 is 6) up to the
// newest; in units of 4 always the newest, the only kind that counts so.
std::uint16_t version_reply_for(std::uint8_t asked, Framing framing);

class StandIn {
public:
    using Sender = std::function<bool(const Bytes&)>;

    StandIn(StandInOptions options, Sender send);

    // The add-on has connected; keep-alive and filler clocks start here. An
    // add-on that connects again after a lost link starts without players
    // and without keep-alives owed; a mute stays on.
    void connected(Millis now);
    // The link is gone (the add-on closed it or it broke).
    void link_lost(Millis now, const std::string& why);
    // One framed packet from the add-on.
    void receive(const Bytes& packet, Millis now);
    // A stream that cannot be framed (a Size of 0): reported and dropped.
    void unframeable(const Bytes& head, Millis now);
    // Sends what the clock asks for and reports overdue keep-alives.
    void tick(Millis now);
    // When tick has something to do next (for the loop's wait).
    Millis next_due() const;

    // Player actions. Each gives an error text when it cannot be done.
    // A new connection, an admin's with `admin`: its IS_NCN goes out now.
    std::optional<std::string> join(const std::string& name, Millis now, bool admin = false);
    // A connection that was on the server before the add-on came: it has
    // a screen and a UCID, but no IS_NCN goes out until the add-on asks for
    // every connection (TINY_NCN).
    std::optional<std::string> present(const std::string& name, Millis now, bool admin = false);
    // NAME's connection leaves: IS_CNL, and its screen goes.
    std::optional<std::string> leave(const std::string& name, Millis now);
    // A line NAME types; one that begins with the prefix the add-on
    // registered (IS_ISI byte 9) reaches the add-on alone and no screen's
    // chat, as the simulator keeps such lines for its InSim program.
    std::optional<std::string> say(const std::string& name, const std::string& text, Millis now);
    std::optional<std::string> say_raw(std::uint8_t text_start, const std::string& msg, Millis now);
    // NAME presses Shift+I (HOST_NAME: the host). When the add-on's buttons
    // are shown on NAME's screen they are cleared there and the add-on is
    // told (IS_BFN, SubT 2: BFN_USER_CLEAR); otherwise it is asked for them
    // (SubT 3: BFN_REQUEST). Either carries NAME's connection as UCID.
    std::optional<std::string> shift_i(const std::string& name, Millis now);
    // The view and the pictures show NAME's screen (HOST_NAME: the host's)
    // from now on, while NAME is there.
    std::optional<std::string> view(const std::string& name, Millis now);
    // Players on the track. NAME, who has joined, goes on the track with a
    // new PLID (IS_NPL; PLIDs are never given out twice on one link), its car
    // standing.
    std::optional<std::string> drive(const std::string& name, Millis now);
    // NAME leaves the track (IS_PLL) and stays connected.
    std::optional<std::string> spectate(const std::string& name, Millis now);
    // NAME's standing car moves off (IS_CSC CSC_START), or its moving car
    // stops (CSC_STOP), at `now` on the session clock.
    std::optional<std::string> go(const std::string& name, Millis now);
    std::optional<std::string> halt(const std::string& name, Millis now);
    // The session clock at `now`, as SMALL_RTP and IS_CSC carry it: in
    // milliseconds when this link's version reply said FIRST_VERSION_IN_MS or
    // more, else in hundredths of a second.
    std::uint32_t session_clock(Millis now) const;
    bool clock_in_ms() const { return answered_version_ >= FIRST_VERSION_IN_MS; }
    void send_keepalive(Millis now);
    void set_car_info(bool on, Millis now);
    // Muted, nothing at all is sent (keep-alives, filler, replies, players'
    // packets) and the connection stays open: to the add-on the link has
    // gone dark. A version reply asked for meanwhile goes out on unmute.
    void set_muted(bool muted, Millis now);
    bool is_muted() const { return muted_; }

    // Status.
    bool is_connected() const { return connected_; }
    bool was_connected() const { return ever_connected_; }
    bool link_was_lost() const { return lost_; }
    // The link was closed here because the identification carried another
    // admin password than --admin's.
    bool identification_refused() const { return refused_; }
    std::uint64_t packets_in() const { return packets_in_; }
    std::uint64_t packets_out() const { return packets_out_; }
    std::optional<Millis> last_keepalive_answer() const { return last_answer_; }
    std::size_t keepalives_sent() const { return keepalives_sent_; }
    std::size_t keepalives_waiting() const { return waiting_.size(); }
    bool keepalive_overdue() const { return overdue_count_ > 0; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Everybody who has joined, by name.
    std::vector<std::string> player_names() const;
    // Everybody on the track, by PLID.
    struct Driver {
        std::string name;
        std::uint8_t plid;
        bool moving;
    };
    std::vector<Driver> drivers() const;
    // The add-on's start lights seen on this link.
    const LightWatch& light_watch() const { return light_watch_; }
    // Every connection's screen and the chat.
    const ScreenModel& screen() const { return screen_; }
    // Whose screen the view and the pictures show: the one chosen with
    // view while that player is there, else the first player's who joined
    // on this link, else the host's. Its name (HOST_NAME for the host's)
    // and its connection.
    std::string viewed_name() const;
    std::uint8_t viewed_connection() const;
    // The connection NAME plays on: 0 for HOST_NAME, nothing for a name
    // that has not joined.
    std::optional<std::uint8_t> connection_of(const std::string& name) const;
    // The InSim version this link's identification asked for (InSimVer 0
    // is 6); 6 before any.
    int insim_version() const { return insim_version_; }
    // Counts every change to what is shown (screen or status), for redraws.
    std::uint64_t changes() const { return changes_; }

    // Every event as one line, without a time stamp.
    std::function<void(const std::string&)> on_event;

private:
    struct Waiting {
        Millis sent;
        bool reported_late;
    };

    bool send(const Bytes& packet);
    void event(const std::string& line);
    void warn(const std::string& line);
    void answer_identification(const Bytes& packet, Millis now);
    // TINY_NCN: one IS_NCN per connection, the host's first, with `reqi`.
    void answer_connections(std::uint8_t reqi);
    // TINY_NPL: one IS_NPL per player on the track, by PLID, with `reqi`.
    void answer_players(std::uint8_t reqi);
    // TINY_GTH: SMALL_RTP with the session clock, with `reqi`.
    void answer_time(std::uint8_t reqi, Millis now);
    void watch_light(const Bytes& packet, Millis now);
    // CSC_START (`start`) or CSC_STOP for NAME's car.
    std::optional<std::string> change_course(const std::string& name, bool start, Millis now);
    void tell_message(const Bytes& packet);
    std::optional<std::string> add_connection(const std::string& name, bool admin, bool announce);
    void keepalive_answered(Millis now);
    std::uint8_t car_info_size() const;

    StandInOptions options_;
    Sender send_;
    ScreenModel screen_;
    struct Connection {
        std::uint8_t ucid;
        bool admin;
    };
    std::map<std::string, Connection> players_;
    std::uint8_t next_ucid_ = 1;
    // Players on the track: name to PLID, and which cars move.
    std::map<std::string, std::uint8_t> on_track_;
    std::map<std::uint8_t, bool> moving_;
    std::uint8_t next_plid_ = 1;
    std::uint16_t answered_version_ = 0;  // the InSimVer of this link's version reply; 0 before it
    LightWatch light_watch_;
    bool connected_ = false;
    bool ever_connected_ = false;
    bool lost_ = false;
    bool refused_ = false;
    int insim_version_ = 6;  // what this link's identification asked for, InSimVer 0 read as 6
    std::uint8_t prefix_ = 0;  // the prefix this link's identification registered; 0: none
    std::optional<std::string> chosen_view_;  // by `view`, for this link
    std::uint64_t packets_in_ = 0;
    std::uint64_t packets_out_ = 0;
    Millis next_keepalive_ = 0;
    Millis next_car_info_ = 0;
    bool car_info_on_ = false;
    bool muted_ = false;
    std::optional<Bytes> held_version_;
    std::deque<Waiting> waiting_;
    std::size_t keepalives_sent_ = 0;
    std::size_t overdue_count_ = 0;
    std::optional<Millis> last_answer_;
    std::vector<std::string> warnings_;
    std::uint64_t changes_ = 0;
};

// Who drives, as the view shows it after the track's lights: "on track: 1
// Ana, 2 Luis moving", the names in their colours; empty when nobody drives.
std::vector<ColourRun> drivers_row(const std::vector<StandIn::Driver>& drivers);
