#include "start_light.h"

#include <chrono>
#include <cstdint>

#include "button_record.h"
#include "reaction_referee.h"
#include "track_lights.h"

namespace {

// Every position derives from one base point. It is held wider than a byte
// and the 8-bit fields take only the low byte, so a left edge of 690 goes out
// as 178: that is where the light has always stood on players' screens.
constexpr int BASE_LEFT = 690;
constexpr int BASE_TOP = 55;
constexpr int FRAME_HEIGHT = 65;

// 0x95 is the bullet of the simulator's 8-bit code page. It stays an escape
// so that no editor or compiler turns it into a multi-byte character.
constexpr const char* LEGEND_TEXT = "^3\x95 \x95 \x95 ^2\x95";
constexpr const char* BLACK_LAMP = "^0\x95";
constexpr const char* RED_LAMP = "^1\x95";
constexpr const char* YELLOW_LAMP = "^3\x95";
constexpr const char* GREEN_LAMP = "^2\x95";
constexpr const char* NO_TEXT = "";

constexpr std::uint8_t TEXT_ONLY = 0;

struct LightButton {
    std::uint8_t click_id;
    std::uint8_t style;
    int left;
    int top;
    std::uint8_t width;
    std::uint8_t height;
};

// The frame is a pair of light buttons on the same rectangle and the panel a
// pair of dark ones one unit inside it; the legend sits under the frame and
// the lamps, wider than the frame, are centred on it. Each button is built
// afresh, zero-filled, every time it is sent: record Btn2 .. Btn10 after its
// ClickID.
constexpr LightButton LEGEND{2, ISB_LIGHT, BASE_LEFT, BASE_TOP + FRAME_HEIGHT, 10, 5};     // Btn2
constexpr LightButton FRAME_A{3, ISB_LIGHT, BASE_LEFT, BASE_TOP, 10, FRAME_HEIGHT};        // Btn3
constexpr LightButton FRAME_B{4, ISB_LIGHT, BASE_LEFT, BASE_TOP, 10, FRAME_HEIGHT};        // Btn4
constexpr LightButton PANEL_A{5, ISB_DARK, BASE_LEFT + 1, BASE_TOP + 1, 8, 63};            // Btn5
constexpr LightButton PANEL_B{6, ISB_DARK, BASE_LEFT + 1, BASE_TOP + 1, 8, 63};            // Btn6
constexpr LightButton LAMP_1{7, TEXT_ONLY, BASE_LEFT - 14, BASE_TOP - 10, 38, 38};         // Btn7
constexpr LightButton LAMP_2{8, TEXT_ONLY, BASE_LEFT - 14, BASE_TOP + 4, 38, 38};          // Btn8
constexpr LightButton LAMP_3{9, TEXT_ONLY, BASE_LEFT - 14, BASE_TOP + 18, 38, 38};         // Btn9
// ClickID 10 is also the first info button's, which the lamp replaces.
constexpr LightButton LAMP_4{10, TEXT_ONLY, BASE_LEFT - 14, BASE_TOP + 35, 38, 38};        // Btn10

constexpr std::uint8_t FIRST_LIGHT_ID = 2;
constexpr std::uint8_t LAST_LIGHT_ID = 10;

constexpr int LIGHTS_OUT_MS = 7000;
constexpr int YELLOW_STEP_MS = 1000;
constexpr int GREEN_BASE_MS = 3300;
constexpr int GREEN_RANDOM_LOW = 1;
constexpr int GREEN_RANDOM_HIGH = 1700;
constexpr int GREEN_SHOWN_MS = 5000;

std::uint8_t low_byte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

void send_light_button(PacketSink& sink, const LightButton& button, const char* text) {
    const ButtonPlace place{button.click_id, button.style, low_byte(button.left), low_byte(button.top),
                            button.width, button.height};
    const IS_BTN btn = make_button_record(place, text);
    sink.write_packet(&btn);
}

void send_frame(PacketSink& sink) {
    send_light_button(sink, LEGEND, LEGEND_TEXT);
    send_light_button(sink, FRAME_A, NO_TEXT);
    send_light_button(sink, FRAME_B, NO_TEXT);
    send_light_button(sink, PANEL_A, NO_TEXT);
    send_light_button(sink, PANEL_B, NO_TEXT);
}

// The simulator's time asked for, when the reaction times are on.
void ask_for_time(PacketSink& sink, const ReactionReferee* referee, std::uint8_t reqi) {
    if (referee == nullptr) return;
    const IS_TINY gth = make_time_request(reqi);
    sink.write_packet(&gth);
}

}  // namespace

int random_in_range(int low, int high, const RandomSource& next_random) {
    return low + next_random() % (high - low + 1);
}

void run_start_light(PacketSink& sink, Clock& clock, const RandomSource& next_random, TrackLights track_lights,
                     ReactionReferee* referee) {
    const auto pause = [&clock](int ms) { clock.pause(std::chrono::milliseconds(ms)); };
    const LightRequests times = referee != nullptr ? referee->begin_light() : LightRequests{};

    // Each change of the track's lights goes out right after the button it
    // matches, so no player sees the track ahead of the buttons, least of all
    // green.

    // First pass: the whole light at once, three dark lamps over a red one.
    send_frame(sink);
    send_light_button(sink, LAMP_1, BLACK_LAMP);
    send_light_button(sink, LAMP_2, BLACK_LAMP);
    send_light_button(sink, LAMP_3, BLACK_LAMP);
    send_light_button(sink, LAMP_4, RED_LAMP);
    follow_light_step(sink, track_lights, LightStep::signal_drawn);

    // Second pass: the frame once more, then the lamps light one by one.
    send_frame(sink);
    // The simulator answers in order: what it sends before this reply
    // happened before red showed.
    ask_for_time(sink, referee, times.red);
    pause(LIGHTS_OUT_MS);
    send_light_button(sink, LAMP_1, YELLOW_LAMP);
    follow_light_step(sink, track_lights, LightStep::first_yellow);
    pause(YELLOW_STEP_MS);
    send_light_button(sink, LAMP_2, YELLOW_LAMP);
    follow_light_step(sink, track_lights, LightStep::second_yellow);
    pause(YELLOW_STEP_MS);
    send_light_button(sink, LAMP_3, YELLOW_LAMP);
    follow_light_step(sink, track_lights, LightStep::third_yellow);
    const int green_extra_ms = random_in_range(GREEN_RANDOM_LOW, GREEN_RANDOM_HIGH, next_random);
    pause(GREEN_BASE_MS + green_extra_ms);
    send_light_button(sink, LAMP_4, GREEN_LAMP);
    follow_light_step(sink, track_lights, LightStep::green);
    ask_for_time(sink, referee, times.green);
    pause(GREEN_SHOWN_MS);

    // Every button of the light goes; this also takes the first info button,
    // which shares ClickID 10 with the last lamp.
    for (int id = FIRST_LIGHT_ID; id <= LAST_LIGHT_ID; ++id) {
        // Bfn_base: the deletion of one button of the light.
        const IS_BFN Bfn_base = make_deletion_record(static_cast<std::uint8_t>(id));
        sink.write_packet(&Bfn_base);
    }
    // Only once the light is gone from every screen does the simulator run
    // its own lights again.
    follow_light_step(sink, track_lights, LightStep::removed);
    ask_for_time(sink, referee, times.end);
}
