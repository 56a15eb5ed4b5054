#include "dispatch.h"

#include "chat_commands.h"
#include "packets.h"
#include "reaction_referee.h"
#include "welcome_panel.h"

void dispatch(PacketView packet, const Settings& settings, ConnectionTable& connections, PacketSink& sink,
              Clock& clock, const RandomSource& next_random, ReactionReferee* referee) {
    switch (packet.type()) {
    case TYPE_MSO:
        handle_chat_message(packet, settings, connections, sink, clock, next_random, referee);
        break;
    case TYPE_NPL:
    case TYPE_PLL:
    case TYPE_CPR:
    case TYPE_TOC:
    case TYPE_SMALL:
    case TYPE_CSC:
        if (referee != nullptr) referee->read(packet, sink);
        break;
    case TYPE_NCN:
        connections.learn(packet);
        // Only with admins is anything asked, so only then can an answer
        // come; with anyone every IS_NCN is welcomed, whatever its ReqI.
        if (settings.light_from == LightFrom::admins && is_connection_list_answer(packet)) break;
        send_welcome_panel(packet, settings, sink);
        break;
    case TYPE_CNL:
        connections.forget(packet);
        break;
    case TYPE_BFN:
        answer_button_request(packet, settings, sink);
        break;
    default:
        break;
    }
}
