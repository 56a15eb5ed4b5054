/*
 * Routes on the packet type alone and returns only when the handler has finished, so a start light
 * holds up the caller's next read until it ends.
 */
#include "dispatch.h"

#include "chat_commands.h"
#include "packets.h"
#include "welcome_panel.h"

void dispatch(PacketView packet, const Settings& settings, PacketSink& sink, const LightTiming& timing) {
    switch (packet.type()) {
    case TYPE_MSO:
        handle_chat_message(packet, settings, sink, timing);
        break;
    case TYPE_NCN:
        send_welcome_panel(packet, settings, sink);
        break;
    case TYPE_BFN:
        answer_button_request(packet, settings, sink);
        break;
    default:
        break;
    }
}
