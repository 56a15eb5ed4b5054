// CInSim in memory: the program's link running its core over a
// FakeTransport on a FakeClock, with the limits the program ships with.
// Open and identified at time 0 unless a test opens it itself.
#pragma once

#include <gtest/gtest.h>

#include "cinsim.h"
#include "fake_clock.h"
#include "fake_transport.h"
#include "link_core.h"
#include "program.h"

// The clock, transport and core, made before the link that uses them.
struct FakeLinkParts {
    FakeClock clock;
    FakeTransport transport{clock};
    LinkCore core{LINK_LIMITS};
};

// The program's request, on port 29999 of 127.0.0.1.
inline LinkRequest fake_request(bool await_version = true) {
    return LinkRequest{"127.0.0.1", 29999, {PROGRAM_NAME, "", '!', ISF_MCI, 1000, 0, await_version}};
}

class FakeLink : protected FakeLinkParts, public ::testing::Test {
protected:
    FakeLink() : insim(LINK_LIMITS, clock, core, transport) {}

    static LinkRequest request(bool await_version = true) { return fake_request(await_version); }

    // Opens the link without awaiting a reply: linked at once, the IS_ISI sent.
    void open() {
        IS_VER ver{};
        ASSERT_EQ(insim.open_link(request(false), ver), 0);
        ASSERT_EQ(transport.sent.size(), 1u);
        transport.sent.clear();
        transport.receive_limits.clear();
    }

    CInSim insim;
};
