#include "program.h"

#include <cstdio>
#include <iostream>

#include "chat_commands.h"
#include "chat_line.h"
#include "service_notify.h"
#include "settings_refusal.h"
#include "welcome_panel.h"

namespace {

// Length of the version text: up to its first zero byte, never past its 8 bytes.
int version_length(const IS_VER& verPack) {
    int len = 0;
    while (len < static_cast<int>(sizeof verPack.Version) && verPack.Version[len] != '\0') ++len;
    return len;
}

// Reacts to the link's current packet; every type not listed passes without reaction.
void dispatch(CInSim& insim, const Settings& settings, const LightTiming& timing) {
    const PacketView packet = insim.current_packet();
    switch (packet.type()) {
    case TYPE_MSO:
        handle_chat_message(packet, settings, insim, timing);
        break;
    case TYPE_NCN:
        send_welcome_panel(packet, settings, insim);
        break;
    case TYPE_BFN:
        answer_button_request(packet, settings, insim);
        break;
    default:
        break;
    }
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

int run_program(CInSim& insim, std::istream& myfile, const LightTiming& timing) {
    SettingsReport read;
    const Settings settings = read_settings(myfile, &read);
    if (read.fault != SettingFault::none) return refuse_settings(read, std::cerr);
    IS_VER verPack{};  // the simulator's version reply
    if (insim.open_link(settings.host, port_number(settings.port), PROGRAM_NAME,
                        settings.admin_password, &verPack, COMMAND_PREFIX, ISF_MCI,
                        CAR_INFO_INTERVAL_MS) < 0) {
        const char* cause = insim.failure_cause();
        if (insim.refused()) {
            cause = REFUSED_CAUSE;
            std::cerr << '*' << cause << std::endl;
        }
        return end_with(cause, "*Failed to connect to Live For Speed");
    }
    notify_connected(verPack);
    print_banner(verPack);
    send_greeting(insim, settings);
    for (;;) {
        if (insim.read_packet() < 0) return end_with(insim.failure_cause(), "*Failed to receive Live For Speed packages");
        dispatch(insim, settings, timing);
    }
}
