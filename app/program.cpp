#include "program.h"

#include <iostream>

#include "chat_commands.h"
#include "chat_line.h"
#include "welcome_panel.h"

namespace {

// Reacts to one packet; every type not listed passes without reaction.
void dispatch(CInSim& insim, const Settings& settings) {
    const unsigned char* packet = insim.packet_data();
    switch (insim.packet_type()) {
    case TYPE_MSO:
        handle_chat_message(packet, settings, insim);
        break;
    case TYPE_NCN:
        send_welcome_panel(packet, settings, insim);
        break;
    default:
        break;
    }
}

}  // namespace

void print_banner(const IS_VER& verPack) {
    std::size_t len = 0;
    while (len < sizeof verPack.Version && verPack.Version[len] != '\0') ++len;
    std::cout << std::endl << std::endl;
    std::cout << "*Facebook: Orvandel Tovek" << std::endl << std::endl;
    std::cout << "*Facebook from our team: Pelmar Team #1" << std::endl << std::endl;
    std::cout << "*Connected to LFS version: ";
    std::cout.write(verPack.Version, static_cast<std::streamsize>(len));
    std::cout << ", InSim created with the version: " << static_cast<unsigned>(verPack.InSimVer) << std::endl;
}

void send_greeting(CInSim& insim, const Settings& settings) {
    // mst_inicio: one record for all six lines, cleared once. A line's zero
    // byte may be followed by the tail of a longer line before it, which the
    // simulator never reads.
    IS_MST mst_inicio = make_chat_line(GREETING_LINES[0], settings);
    for (const ChatLine& line : GREETING_LINES) {
        rewrite_chat_line(mst_inicio, line, settings);
        insim.write_packet(&mst_inicio);
    }
}

int run_program(CInSim& insim, std::istream& myfile) {
    const Settings settings = read_settings(myfile);
    IS_VER verPack{};  // the simulator's version reply
    if (insim.open_link(settings.host, port_number(settings.port), PROGRAM_NAME,
                        settings.admin_password, &verPack, COMMAND_PREFIX, ISF_MCI,
                        CAR_INFO_INTERVAL_MS) < 0) {
        std::cerr << "*Failed to connect to Live For Speed" << std::endl;
        return -1;
    }
    print_banner(verPack);
    send_greeting(insim, settings);
    for (;;) {
        if (insim.read_packet() < 0) {
            std::cerr << "*Failed to receive Live For Speed packages" << std::endl;
            return -1;
        }
        dispatch(insim, settings);
    }
}
