// A full-screen colour that fades away (mode 1) or covers the screen (mode 2), one step of 0.005
// at most per draw and at least fade_step_ms apart.
#pragma once

#include <cstdint>


namespace quorvane {

struct Fader {
    static constexpr int fade_out = 1;
    static constexpr int fade_in = 2;

    int x = 0, y = 0;
    int width = 0, height = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
    int fade_mode = fade_out;
    int running = 0;
    float alpha = 1.0f;
    int fade_step_ms = 0;
    int step_due_ms = 0;  // the intro runs before any frame slot: its steps follow the kit's clock

    static Fader create(int step_ms, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void start() { running = 1; }
    void set_fade_in() { fade_mode = fade_in; }
    int is_running() const { return running; }
    void draw();
};

}  // namespace quorvane
