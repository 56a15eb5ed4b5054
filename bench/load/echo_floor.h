// The floor under every reaction time: a plain echo over loopback TCP, in a
// separate process like the add-ons, timed with the same reader. Its round
// trips are taken in turn with the add-on's reactions, so that both meet the
// same load on a shared machine.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "framed_link.h"
#include "sim_peer.h"

class EchoFloor {
public:
    EchoFloor() = default;
    ~EchoFloor();
    EchoFloor(const EchoFloor&) = delete;
    EchoFloor& operator=(const EchoFloor&) = delete;

    // Starts the echo process; false (with `error`) when it cannot.
    bool start(std::string& error);
    // One round trip of a chat-line-sized message, in microseconds; a
    // negative value when the echo stopped answering.
    double round_trip();
    pid_t pid() const { return child_; }

private:
    SimPeer listener_;
    std::unique_ptr<FramedLink> link_;
    Bytes message_;
    pid_t child_ = -1;
};
