#include "program.h"

#include <cstdio>
#include <iostream>

#include "chat_line.h"
#include "connections.h"
#include "dispatch.h"
#include "reaction_referee.h"
#include "service_notify.h"
#include "settings_refusal.h"
#include "track_lights.h"

namespace {

// Where the port is set, for the advice after a refused connect.
constexpr const char* PORT_SETTING = "line 5 of orvandel.tovek";

// Length of the version text: up to its first zero byte, never past its 8 bytes.
int version_length(const IS_VER& verPack) {
    int len = 0;
    while (len < static_cast<int>(sizeof verPack.Version) && verPack.Version[len] != '\0') ++len;
    return len;
}

// A simulator that refuses the identification closes the link without a
// version reply; the operator is told where to look.
constexpr const char* REFUSED_CAUSE =
    "The simulator closed the link before answering: the usual causes are a wrong admin password "
    "(line 8 of the settings file) and a port that is not this server's InSim port (line 5)";

// Prints the failure line on standard error and tells the service manager
// the cause: `cause` when it names one, else the line itself.
int end_with(const char* cause, const char* failure_line) {
    std::cerr << failure_line << std::endl;
    char status[256];
    std::snprintf(status, sizeof status, "STATUS=%s", *cause != '\0' ? cause : failure_line + 1);
    notify_service(status);
    return -1;
}

// READY=1 lets `systemctl start` return; the status line names the server's version.
void notify_connected(const IS_VER& verPack) {
    const int len = version_length(verPack);
    char state[96];
    std::snprintf(state, sizeof state, "READY=1\nSTATUS=Connected to LFS %.*s, InSim %u", len, verPack.Version,
                  static_cast<unsigned>(verPack.InSimVer));
    notify_service(state);
}

}  // namespace

void print_banner(const IS_VER& verPack) {
    std::cout << std::endl << std::endl;
    std::cout << "*Facebook: Orvandel Tovek" << std::endl << std::endl;
    std::cout << "*Facebook from our team: Pelmar Team #1" << std::endl << std::endl;
    std::cout << "*Connected to LFS version: ";
    std::cout.write(verPack.Version, version_length(verPack));
    std::cout << ", InSim created with the version: " << static_cast<unsigned>(verPack.InSimVer) << std::endl;
}

void send_greeting(PacketSink& sink, const Settings& settings) {
    // mst_inicio: one record for all six lines, cleared once. A line's zero
    // byte may be followed by the tail of a longer line before it, which the
    // simulator never reads.
    IS_MST mst_inicio = make_chat_record();
    for (const ChatLine& line : GREETING_LINES) {
        rewrite_chat_line(mst_inicio, line, settings);
        sink.write_packet(&mst_inicio);
    }
}

LinkRequest link_request(const Settings& settings) {
    const bool recent = settings.track_lights.mode != TrackLightsMode::off ||
                        settings.reaction_times == ReactionTimes::on;
    return LinkRequest{settings.host,
                       port_number(settings.port),
                       {PROGRAM_NAME, settings.admin_password, COMMAND_PREFIX, ISF_MCI, CAR_INFO_INTERVAL_MS,
                        recent ? TRACK_LIGHTS_INSIM_VERSION : std::uint8_t{0}, true}};
}

int run_program(CInSim& link, std::istream& myfile, Clock& clock, const RandomSource& next_random) {
    SettingsReport read;
    const Settings settings = read_settings(myfile, &read);
    if (const int refused = report_settings(read, std::cerr)) return refused;
    IS_VER verPack{};  // the simulator's version reply
    const int opened = link.open_link(link_request(settings), verPack);
    print_link_lines(link.report(), std::cout, std::cerr, PORT_SETTING);
    char cause[128];
    if (opened < 0) {
        const char* named = link_cause(link.report(), cause, sizeof cause);
        if (link.report().fault == LinkFault::identification_refused) {
            named = REFUSED_CAUSE;
            std::cerr << '*' << named << std::endl;
        }
        return end_with(named, "*Failed to connect to Live For Speed");
    }
    notify_connected(verPack);
    print_banner(verPack);
    release_track_lights(link, settings.track_lights);
    send_greeting(link, settings);
    // Who is an admin, for the whole run; asked for once when it matters.
    ConnectionTable connections;
    ask_for_connections(link, settings);
    // Who drives which car, and the lights' replies, for the reaction times.
    ReactionReferee referee;
    referee.set_insim_version(verPack.InSimVer);
    ReactionReferee* const reactions = settings.reaction_times == ReactionTimes::on ? &referee : nullptr;
    ask_for_players(link, settings);
    for (;;) {
        if (link.read_packet() < 0) {
            print_link_lines(link.report(), std::cout, std::cerr, PORT_SETTING);
            return end_with(link_cause(link.report(), cause, sizeof cause),
                            "*Failed to receive Live For Speed packages");
        }
        // The light's pauses pass on the link's clock.
        dispatch(link.current_packet(), settings, connections, link, clock, next_random, reactions);
    }
}
