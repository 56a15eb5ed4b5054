#include "stand_in.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "colour_text.h"
#include "packet_checks.h"
#include "track_light_board.h"

namespace {

constexpr std::uint8_t TYPE_ISI = 1;
constexpr std::uint8_t TYPE_TINY = 3;
constexpr std::uint8_t TYPE_MST = 13;
constexpr std::uint8_t TYPE_MTC = 14;
constexpr std::uint8_t TYPE_CNL = 19;
constexpr std::uint8_t TYPE_BFN = 42;
constexpr std::size_t ISI_INSIM_VER = 8;
constexpr std::size_t ISI_PREFIX = 9;
constexpr std::uint8_t TINY_NCN = 13;       // the add-on asks for every connection's IS_NCN
constexpr std::uint8_t TINY_NPL = 14;       // ... for every player on the track's IS_NPL
constexpr std::uint8_t TINY_GTH = 8;        // ... for the session clock (SMALL_RTP)
constexpr std::uint8_t SMALL_RTP = 6;
constexpr std::uint8_t CSC_STOP = 0;
constexpr std::uint8_t CSC_START = 1;
constexpr std::uint8_t LEAVR_DISCO = 0;     // IS_CNL Reason: the player left
constexpr std::uint8_t BFN_USER_CLEAR = 2;  // a player cleared the add-on's buttons with Shift+I
constexpr std::uint8_t BFN_REQUEST = 3;     // a player asks for them back with Shift+I
constexpr std::uint8_t TINY_NONE = 0;
constexpr std::uint8_t TINY_CLOSE = 2;
constexpr std::size_t CAR_RECORD = 28;  // one car's record in a car-information packet
constexpr std::size_t CARS_PER_PACKET = 8;
const char* const MUTED = "muted: nothing is sent (unmute first)";

std::string plain_row(const std::vector<ColourRun>& runs) {
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

// Milliseconds as seconds with three decimals: 1234 gives "1.234 s".
std::string seconds(Millis ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// IS_BFN as the simulator sends it for Shift+I:
//  0 Size 8  1 Type 42  2 ReqI 0  3 SubT  4 UCID  5 ClickID 0  6 ClickMax 0  7 Inst 0
Bytes shift_i_packet(std::uint8_t subt, std::uint8_t ucid) { return {8, TYPE_BFN, 0, subt, ucid, 0, 0, 0}; }

// IS_CNL as the simulator sends it when a connection leaves:
//  0 Size 8  1 Type 19  2 ReqI 0  3 UCID  4 Reason  5 Total  6-7 spare
// Total is left 0, as in the stand-in's IS_NCN.
Bytes leave_packet(std::uint8_t ucid) { return {8, TYPE_CNL, 0, ucid, LEAVR_DISCO, 0, 0, 0}; }

// The search goes on behind the text just put in, so a name that itself contains the mark is not
// replaced again and the loop ends.
void replace_all(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

// The layout is cut at {text} before {name} is filled in, so neither a name nor a typed text that
// looks like a mark can shift the cut. With "{name} : ^L{text}", the name "^1Mara" and the text
// "hi", the front part is "Mara : ^L", so msg is "Mara : ^Lhi" and text_start 9. A layout without
// {text} is sent as it stands, the typed text left out and text_start at its end.
ChatLayout lay_out_chat(const std::string& layout, const std::string& name, const std::string& text) {
    static const std::string text_mark = "{text}";
    std::string before = layout;
    std::string after;
    const std::size_t at = layout.find(text_mark);
    if (at != std::string::npos) {
        before = layout.substr(0, at);
        after = layout.substr(at + text_mark.size());
    }
    const std::string shown_name = name_without_colours(name);
    replace_all(before, "{name}", shown_name);
    replace_all(after, "{name}", shown_name);
    // TextStart is one byte: a name part longer than that cannot be pointed past.
    const std::size_t start = before.size() < 255 ? before.size() : 255;
    return {before + (at != std::string::npos ? text : "") + after, static_cast<std::uint8_t>(start)};
}

std::string name_without_colours(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A caret that is the last byte starts no escape and is copied like any other character.
        const bool escape = name[i] == '^' && i + 1 < name.size();
        if (escape && name[i + 1] >= '0' && name[i + 1] <= '9') {
            ++i;  // a colour code: both bytes go
        } else if (escape) {
            out += name.substr(i, 2);  // "^^" or a code-page escape: kept whole, so "^^1" keeps its 1
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string who_is(const std::string& name) { return name == HOST_NAME ? "the host" : name; }

std::string screen_of(const std::string& name) { return who_is(name) + "'s screen"; }

std::uint8_t user_type_of(const std::string& text) { return !text.empty() && text[0] == '!' ? 2 : 1; }

std::uint16_t version_reply_for(std::uint8_t asked, Framing framing) {
    if (framing == Framing::words) return NEWEST_INSIM_VERSION;
    const int wanted = insim_version_of(asked);
    return static_cast<std::uint16_t>(wanted < NEWEST_INSIM_VERSION ? wanted : NEWEST_INSIM_VERSION);
}

StandIn::StandIn(StandInOptions options, Sender send) : options_(std::move(options)), send_(std::move(send)) {
    // Read from options_, because the parameter has been moved from by now. The switch is a member
    // of its own so that set_car_info can turn it later.
    car_info_on_ = options_.car_info;
}

// The change is counted even when no listener is set, and before the listener runs.
void StandIn::event(const std::string& line) {
    ++changes_;
    if (on_event) on_event(line);
}

void StandIn::warn(const std::string& line) {
    warnings_.push_back(line);
    event("WARNING " + line);
}

bool StandIn::send(const Bytes& packet) {
    if (!connected_ || muted_) return false;
    ++packets_out_;
    ++changes_;
    if (options_.framing == Framing::bytes || packet.empty()) return send_(packet);
    // Every packet here is a multiple of 4 bytes long.
    Bytes counted = packet;
    counted[0] = size_byte(options_.framing, counted.size());
    return send_(counted);
}

void StandIn::connected(Millis now) {
    players_.clear();
    screen_.drop_player_screens();
    chosen_view_.reset();
    next_ucid_ = 1;
    waiting_.clear();
    overdue_count_ = 0;
    held_version_.reset();
    insim_version_ = INSIM_VERSION_OF_ZERO;
    prefix_ = 0;
    screen_.release_lights();
    on_track_.clear();
    moving_.clear();
    next_plid_ = 1;
    answered_version_ = 0;
    light_watch_.clear();
    connected_ = true;
    ever_connected_ = true;
    next_keepalive_ = now + options_.keepalive_every;
    next_car_info_ = now + options_.car_info_every;
    event("the add-on connected");
}

void StandIn::link_lost(Millis now, const std::string& why) {
    // A second report of the same loss ends here, so the first reason is the one logged. The
    // players stay listed until the next connected.
    if (!connected_) return;
    connected_ = false;
    lost_ = true;
    event("link lost at " + seconds(now) + ": " + why);
    // Lights stay under a program's control only while its link lasts.
    if (screen_.release_lights()) event("track lights: given back to the simulator with the link");
}

void StandIn::unframeable(const Bytes& head, Millis now) {
    // An empty head is replaced by a single zero byte, so the warning has a Size of 0 to describe.
    warn(packet_warning(head.empty() ? Bytes{0} : head));
    link_lost(now, "the byte stream cannot be framed");
}

void StandIn::receive(const Bytes& packet, Millis now) {
    ++packets_in_;
    ++changes_;
    const std::string warning = packet_warning(packet, insim_version_, options_.framing);
    if (!warning.empty()) warn(warning);
    if (packet.size() < 2) return;
    if (screen_.apply(packet)) {
        ++changes_;
        if (packet[1] == oco::TYPE) event(plain_row(lights_row(screen_.lights())));
    }
    watch_light(packet, now);
    switch (packet[1]) {
    case TYPE_ISI:
        answer_identification(packet, now);
        break;
    case TYPE_TINY:
        if (packet.size() >= 4 && packet[3] == TINY_NONE) keepalive_answered(now);
        else if (packet.size() >= 4 && packet[3] == TINY_CLOSE) event("the add-on asks to close the link");
        else if (packet.size() >= 4 && packet[3] == TINY_NCN && packet[2] != 0) answer_connections(packet[2]);
        else if (packet.size() >= 4 && packet[3] == TINY_NPL && packet[2] != 0) answer_players(packet[2]);
        else if (packet.size() >= 4 && packet[3] == TINY_GTH && packet[2] != 0) answer_time(packet[2], now);
        break;
    case TYPE_MTC:
        tell_message(packet);
        break;
    case TYPE_MST: {
        const std::string line = text_in(packet, 4, 68);
        if (line.compare(0, 5, "/msg ") != 0) event("host command: " + plain_text(line));
        break;
    }
    default:
        break;
    }
}

//  0 Size 44  1 Type 1  2 ReqI  3 Zero  4 UDPPort  6 Flags  8 InSimVer  9 Prefix
// 10 Interval  12 Admin[16]  28 IName[16]
void StandIn::answer_identification(const Bytes& packet, Millis now) {
    if (packet.size() < 44) return;
    const unsigned flags = packet[6] | packet[7] << 8;
    const unsigned interval = packet[10] | packet[11] << 8;
    std::string prefix = packet[9] >= 0x20 && packet[9] < 0x7F ? std::string(1, static_cast<char>(packet[9])) : "none";
    insim_version_ = insim_version_of(packet[ISI_INSIM_VER]);
    prefix_ = packet[ISI_PREFIX];
    // InSimVer 0, what the add-on has always sent, goes unmentioned.
    const std::string version =
        packet[ISI_INSIM_VER] != 0 ? ", InSimVer " + std::to_string(packet[ISI_INSIM_VER]) : std::string();
    event("identified as \"" + plain_text(text_in(packet, 28, 44)) + "\", flags " + std::to_string(flags) +
          ", prefix " + prefix + ", interval " + std::to_string(interval) + " ms" + version);
    // Admin up to its first zero byte; a 16-character password fills the
    // field and has none. The password itself is never written out.
    if (options_.admin_password && text_in(packet, 12, 28) != *options_.admin_password) {
        refused_ = true;
        event("identification refused: the admin password is not the one given with --admin");
        link_lost(now, "the stand-in closed it without a version reply, as the simulator does");
        return;
    }
    // Only a non-zero ReqI asks for the version reply.
    if (packet[2] == 0) return;
    const std::uint16_t speaks = options_.insim_version ? *options_.insim_version
                                                        : version_reply_for(packet[ISI_INSIM_VER], options_.framing);
    answered_version_ = speaks;
    const Bytes reply = sim_packets::ver(options_.version, speaks, packet[2]);
    if (muted_) held_version_ = reply;
    else send(reply);
}

void StandIn::set_muted(bool muted, Millis /*now*/) {
    // Set before the held reply is sent, because send refuses everything while the mute is on.
    muted_ = muted;
    event(muted ? "muted: nothing is sent, the connection stays open" : "unmuted");
    if (!muted && held_version_) {
        send(*held_version_);
        held_version_.reset();
        event("version reply sent, held back while muted");
    }
}

void StandIn::keepalive_answered(Millis now) {
    if (waiting_.empty()) {
        event("keep-alive answer without a keep-alive outstanding");
        return;
    }
    // An answer does not say which keep-alive it belongs to, so the oldest one is taken. With two
    // sent at 0 and 30000, an answer at 31000 settles the first after 31.000 s and leaves the
    // second waiting.
    const Waiting answered = waiting_.front();
    waiting_.pop_front();
    // overdue_count_ covers only entries still waiting, so a late answer takes its entry out of
    // the count; the warning itself stays in the list.
    if (answered.reported_late) --overdue_count_;
    last_answer_ = now - answered.sent;
    event("keep-alive answered after " + seconds(*last_answer_));
}

void StandIn::send_keepalive(Millis now) {
    const Bytes keepalive = sim_packets::tiny(TINY_NONE);
    // Only a keep-alive that really went out is waited for; otherwise a muted link would collect
    // overdue ones that the add-on never saw.
    if (!send(keepalive)) return;
    waiting_.push_back({now, false});
    ++keepalives_sent_;
    event("keep-alive sent");
}

// The size grows with the players: none or one gives 4 + 28 = 32 bytes, three give 88. The limit
// of eight gives 228, which still fits the one-byte result; nine would need 256.
std::uint8_t StandIn::car_info_size() const {
    std::size_t cars = players_.empty() ? 1 : players_.size();
    if (cars > CARS_PER_PACKET) cars = CARS_PER_PACKET;
    return static_cast<std::uint8_t>(4 + CAR_RECORD * cars);
}

void StandIn::set_car_info(bool on, Millis now) {
    car_info_on_ = on;
    // The clock starts afresh, or a due time passed while the filler was off would send a packet
    // at once.
    next_car_info_ = now + options_.car_info_every;
    event(on ? "car-information filler on" : "car-information filler off");
}

// Each clock moves on even when send refuses, so packets skipped during a mute are not made up for
// afterwards.
void StandIn::tick(Millis now) {
    if (!connected_) return;
    if (options_.keepalive_every > 0 && now >= next_keepalive_) {
        send_keepalive(now);
        // Stepping from the due time keeps the rhythm when a tick comes a little late: due at
        // 30000 and run at 30050, the next is 60000. After a longer gap the missed ones are
        // dropped: run at 95000, the step gives 90000, which is past, so the next is 125000.
        next_keepalive_ += options_.keepalive_every;
        if (next_keepalive_ <= now) next_keepalive_ = now + options_.keepalive_every;
    }
    if (car_info_on_ && now >= next_car_info_) {
        // The packet goes out quietly: it exists to be ignored.
        send(sim_packets::filler(options_.car_info_type, car_info_size()));
        next_car_info_ += options_.car_info_every;
        if (next_car_info_ <= now) next_car_info_ = now + options_.car_info_every;
    }
    for (auto& waiting : waiting_) {
        // The flag makes each keep-alive warn once. The entry stays in the queue, so an answer
        // that comes later still finds it.
        if (!waiting.reported_late && now - waiting.sent >= options_.keepalive_limit) {
            waiting.reported_late = true;
            ++overdue_count_;
            warn("keep-alive sent at " + seconds(waiting.sent) + " not answered within " +
                 seconds(options_.keepalive_limit) + ": " + to_hex(sim_packets::tiny(TINY_NONE)));
        }
    }
}

// The earliest of the times tick acts on, or -1 when there is nothing to wait for. Keep-alives
// already reported late are left out, because their time stays in the past and the caller would
// never get to wait.
Millis StandIn::next_due() const {
    Millis due = -1;
    auto consider = [&due](Millis t) {
        if (due < 0 || t < due) due = t;
    };
    if (!connected_) return due;
    if (options_.keepalive_every > 0) consider(next_keepalive_);
    if (car_info_on_) consider(next_car_info_);
    for (const auto& waiting : waiting_)
        if (!waiting.reported_late) consider(waiting.sent + options_.keepalive_limit);
    return due;
}

// The order is that of the map, by name, not the order of joining.
std::vector<std::string> StandIn::player_names() const {
    std::vector<std::string> names;
    for (const auto& player : players_) names.push_back(player.first);
    return names;
}

std::optional<std::string> StandIn::add_connection(const std::string& name, bool admin, bool announce) {
    if (!connected_) return std::string("no add-on connected");
    if (muted_ && announce) return std::string(MUTED);
    if (players_.count(name) != 0) return name + " has already joined";
    if (name == HOST_NAME) return name + " names the host's own screen (view, shifti): choose another name";
    if (next_ucid_ == 255) return std::string("no connection number left");
    const std::uint8_t ucid = next_ucid_++;
    players_[name] = {ucid, admin};
    screen_.add_screen(ucid);
    const std::string as = " as connection " + std::to_string(ucid) + (admin ? ", an admin" : "");
    if (announce) {
        send(sim_packets::ncn(ucid, name, name, admin));
        event(name + " joins" + as);
    } else {
        event(name + " is on the server" + as + " (no IS_NCN until the add-on asks for the connections)");
    }
    return std::nullopt;
}

std::optional<std::string> StandIn::join(const std::string& name, Millis /*now*/, bool admin) {
    return add_connection(name, admin, true);
}

std::optional<std::string> StandIn::present(const std::string& name, Millis /*now*/, bool admin) {
    return add_connection(name, admin, false);
}

std::optional<std::string> StandIn::leave(const std::string& name, Millis /*now*/) {
    auto player = players_.find(name);
    if (player == players_.end()) return "no player " + name + " (join first)";
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    const std::uint8_t ucid = player->second.ucid;
    // A driver's car leaves the track before the connection goes, as on the simulator.
    if (auto driving = on_track_.find(name); driving != on_track_.end()) {
        send(sim_packets::pll(driving->second));
        moving_.erase(driving->second);
        on_track_.erase(driving);
    }
    send(leave_packet(ucid));
    players_.erase(player);
    screen_.drop_screen(ucid);
    event(name + " leaves: connection " + std::to_string(ucid) + " is gone (IS_CNL)");
    return std::nullopt;
}

// The simulator lists its own connection too: UCID 0, the host, an admin.
void StandIn::answer_connections(std::uint8_t reqi) {
    if (muted_) {
        event("the add-on asks for every connection (TINY_NCN, ReqI " + std::to_string(reqi) + "): muted, no answer");
        return;
    }
    std::vector<std::pair<std::uint8_t, const std::string*>> by_ucid;
    for (const auto& player : players_) by_ucid.emplace_back(player.second.ucid, &player.first);
    std::sort(by_ucid.begin(), by_ucid.end());
    send(sim_packets::ncn(ScreenModel::HOST, "", HOST_NAME, true, reqi));
    for (const auto& [ucid, name] : by_ucid) send(sim_packets::ncn(ucid, *name, *name, players_.at(*name).admin, reqi));
    event("the add-on asks for every connection (TINY_NCN, ReqI " + std::to_string(reqi) + "): " +
          std::to_string(by_ucid.size() + 1) + " IS_NCN sent, the host's first");
}

//  0 Size  1 Type 14  2 ReqI  3 Sound  4 UCID  5 PLID  6-7 spare  8 Text
void StandIn::tell_message(const Bytes& packet) {
    if (packet.size() < 8) return;
    const std::string text = plain_text(text_in(packet, 8, packet.size()));
    const std::uint8_t ucid = packet[4], plid = packet[5];
    std::string to;
    if (plid != 0) {
        // Messages are routed by connection alone here, even to a driver.
        to = "player " + std::to_string(plid) + ": not routed by PLID here, shown nowhere";
    } else if (ucid == ScreenModel::EVERYONE) {
        to = "everybody";
    } else {
        std::string name = ucid == ScreenModel::HOST ? std::string(HOST_NAME) : std::string();
        for (const auto& player : players_)
            if (player.second.ucid == ucid) name = player.first;
        to = name.empty() ? "connection " + std::to_string(ucid) + ": nobody there, shown nowhere"
                          : who_is(name) + " alone";
    }
    event("message to " + to + ": \"" + text + "\"");
}

std::optional<std::string> StandIn::say(const std::string& name, const std::string& text, Millis /*now*/) {
    auto player = players_.find(name);
    if (player == players_.end()) return "no player " + name + " (join first)";
    const ChatLayout line = lay_out_chat(options_.say_layout, name, text);
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    send(sim_packets::mso(line.msg, line.text_start, player->second.ucid, 0, user_type_of(text)));
    const bool prefixed = prefix_ != 0 && !text.empty() && static_cast<std::uint8_t>(text[0]) == prefix_;
    if (!prefixed) {
        screen_.add_chat("^7" + name + "^8: " + line.msg.substr(line.text_start));
        event(name + " says \"" + plain_text(text) + "\"");
    } else {
        event(name + " says \"" + plain_text(text) + "\", to the add-on alone: a line with its prefix " +
              std::string(1, static_cast<char>(prefix_)) + " shows on no screen");
    }
    return std::nullopt;
}

std::optional<std::string> StandIn::say_raw(std::uint8_t text_start, const std::string& msg, Millis /*now*/) {
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    // Both values go out as given, without a check that text_start lies inside msg. The line
    // carries connection 0 and is marked as an ordinary one.
    send(sim_packets::mso(msg, text_start, 0, 0, 1));
    screen_.add_chat(msg);
    event("raw chat line, TextStart " + std::to_string(text_start) + ": " +
          to_hex(Bytes(msg.begin(), msg.end())));
    return std::nullopt;
}

std::optional<std::uint8_t> StandIn::connection_of(const std::string& name) const {
    if (name == HOST_NAME) return ScreenModel::HOST;
    auto player = players_.find(name);
    if (player == players_.end()) return std::nullopt;
    return player->second.ucid;
}

std::optional<std::string> StandIn::shift_i(const std::string& name, Millis /*now*/) {
    const auto ucid = connection_of(name);
    if (!ucid) return "no player " + name + " (join first, or " + HOST_NAME + ")";
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    // The link and the mute are tested before this, so buttons never leave the screen without a
    // try to tell the add-on. The number cleared then decides which of the two packets is sent.
    const std::size_t cleared = screen_.clear(*ucid);
    if (cleared > 0) {
        send(shift_i_packet(BFN_USER_CLEAR, *ucid));
        event(who_is(name) + " presses Shift+I: " + std::to_string(cleared) + (cleared == 1 ? " button leaves " : " buttons leave ") +
              screen_of(name) + ", the add-on is told (BFN_USER_CLEAR)");
    } else {
        send(shift_i_packet(BFN_REQUEST, *ucid));
        event(who_is(name) + " presses Shift+I: no buttons on " + screen_of(name) +
              ", the add-on is asked for them (BFN_REQUEST)");
    }
    return std::nullopt;
}

std::optional<std::string> StandIn::view(const std::string& name, Millis /*now*/) {
    if (!connection_of(name)) return "no player " + name + " (join first, or " + HOST_NAME + ")";
    // Only the name is kept, and viewed_name looks it up afresh each time. This needs no link, but
    // the next connected forgets the choice.
    chosen_view_ = name;
    event("the view shows " + screen_of(name));
    return std::nullopt;
}

std::string StandIn::viewed_name() const {
    if (chosen_view_ && connection_of(*chosen_view_)) return *chosen_view_;
    // The first who joined has the lowest connection number of this link.
    const std::pair<const std::string, Connection>* first = nullptr;
    for (const auto& player : players_)
        if (first == nullptr || player.second.ucid < first->second.ucid) first = &player;
    return first != nullptr ? first->first : HOST_NAME;
}

// The value is there in each case: viewed_name gives either HOST_NAME or a name found in players_,
// and connection_of knows both.
std::uint8_t StandIn::viewed_connection() const { return *connection_of(viewed_name()); }

// --- The track ---------------------------------------------------------------

std::optional<std::string> StandIn::drive(const std::string& name, Millis /*now*/) {
    auto player = players_.find(name);
    if (player == players_.end()) return "no player " + name + " (join first)";
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    if (on_track_.count(name) != 0) return name + " is already on the track";
    if (next_plid_ == 0) return std::string("no player number left");
    const std::uint8_t plid = next_plid_++;  // after 255 it wraps to 0: none left
    on_track_[name] = plid;
    moving_[plid] = false;
    send(sim_packets::npl(plid, player->second.ucid, name));
    event(name + " drives: player " + std::to_string(plid) + " on connection " +
          std::to_string(player->second.ucid) + " (IS_NPL)");
    return std::nullopt;
}

std::optional<std::string> StandIn::spectate(const std::string& name, Millis /*now*/) {
    auto driving = on_track_.find(name);
    if (driving == on_track_.end()) return name + " is not on the track (drive first)";
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    const std::uint8_t plid = driving->second;
    send(sim_packets::pll(plid));
    moving_.erase(plid);
    on_track_.erase(driving);
    event(name + " spectates: player " + std::to_string(plid) + " leaves the track (IS_PLL)");
    return std::nullopt;
}

std::optional<std::string> StandIn::go(const std::string& name, Millis now) { return change_course(name, true, now); }

std::optional<std::string> StandIn::halt(const std::string& name, Millis now) {
    return change_course(name, false, now);
}

std::optional<std::string> StandIn::change_course(const std::string& name, bool start, Millis now) {
    auto driving = on_track_.find(name);
    if (driving == on_track_.end()) return name + " is not on the track (drive first)";
    if (!connected_) return std::string("no add-on connected");
    if (muted_) return std::string(MUTED);
    const std::uint8_t plid = driving->second;
    // The simulator reports a change of motion, never the same one twice.
    if (moving_[plid] == start) return name + (start ? " is already moving (halt first)" : " is standing already");
    moving_[plid] = start;
    const std::uint32_t time = session_clock(now);
    send(sim_packets::csc(plid, start ? CSC_START : CSC_STOP, time));
    event(name + (start ? " moves off" : " stops") + ": player " + std::to_string(plid) + ", " +
          (start ? "CSC_START" : "CSC_STOP") + " at " + std::to_string(time) + (clock_in_ms() ? " ms" : " hundredths"));
    return std::nullopt;
}

std::uint32_t StandIn::session_clock(Millis now) const {
    const Millis clock = now < 0 ? 0 : now;
    return static_cast<std::uint32_t>(clock_in_ms() ? clock : clock / 10);
}

std::vector<StandIn::Driver> StandIn::drivers() const {
    std::vector<Driver> list;
    for (const auto& [name, plid] : on_track_) list.push_back({name, plid, moving_.at(plid)});
    std::sort(list.begin(), list.end(), [](const Driver& a, const Driver& b) { return a.plid < b.plid; });
    return list;
}

void StandIn::answer_players(std::uint8_t reqi) {
    const std::string asked = "the add-on asks for every player on the track (TINY_NPL, ReqI " + std::to_string(reqi) + ")";
    if (muted_) {
        event(asked + ": muted, no answer");
        return;
    }
    const std::vector<Driver> list = drivers();
    for (const Driver& driver : list) send(sim_packets::npl(driver.plid, players_.at(driver.name).ucid, driver.name, reqi));
    event(asked + ": " + std::to_string(list.size()) + " IS_NPL sent");
}

void StandIn::answer_time(std::uint8_t reqi, Millis now) {
    const std::string asked = "the add-on asks for the time (TINY_GTH, ReqI " + std::to_string(reqi) + ")";
    if (muted_) {
        event(asked + ": muted, no answer");
        return;
    }
    const std::uint32_t time = session_clock(now);
    send(sim_packets::small_packet(SMALL_RTP, time, reqi));
    event(asked + ": SMALL_RTP " + std::to_string(time) + (clock_in_ms() ? " ms" : " hundredths"));
}

void StandIn::watch_light(const Bytes& packet, Millis now) {
    switch (light_watch_.apply(packet, now)) {
    case LightWatch::Step::Red: event("start light: the last lamp is red"); break;
    case LightWatch::Step::Green: event("start light: the last lamp is green"); break;
    case LightWatch::Step::End: event("start light: deleted, the light is over"); break;
    case LightWatch::Step::None: break;
    }
}

std::vector<ColourRun> drivers_row(const std::vector<StandIn::Driver>& drivers) {
    std::vector<ColourRun> row;
    if (drivers.empty()) return row;
    auto plain = [&row](const std::string& text) {
        const auto runs = colour_runs(text);
        row.insert(row.end(), runs.begin(), runs.end());
    };
    plain("on track:");
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        plain(std::string(i == 0 ? " " : ", ") + std::to_string(drivers[i].plid) + " ");
        // A name is shown as the simulator shows it; its colours end with it.
        plain(drivers[i].name);
        if (drivers[i].moving) plain(" moving");
    }
    return row;
}
