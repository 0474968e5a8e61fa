// Long lists in the list box, on the headless backend: the time to add 10,000 items, and the
// per-frame cost of a toolkit frame showing a 100-item and a 10,000-item list, standing still and
// while the wheel scrolls it a row per frame. Figures are milliseconds and their share of the
// 13.3 ms frame budget at 75 Hz.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/orbel.h"

namespace {

constexpr double frame_budget_ms = 1000.0 / 75.0;

double ms_for(int times, const std::function<void(int)>& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) body(i);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / times;
}

void measure(int items) {
    kit::headless::init_headless_platform();
    kit::open_graphics(800, 600, 32, 65536);
    kit::headless::set_recording(false);
    orbel::toolkit() = orbel::Toolkit{};
    orbel::gui_start(1, 0);
    const auto window = orbel::Window::create("Bench", 100, 50, 400, 500, 0, 0, 0, 20);
    const auto list = orbel::ListBox::create(window, 10, 10, 300, 20);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= items; ++i) list->add_item("Item number " + std::to_string(i));
    const std::chrono::duration<double, std::milli> filling = std::chrono::steady_clock::now() - start;
    std::printf("%6d items: adding all %8.2f ms\n", items, filling.count());

    const auto frame = [](int) {
        kit::flip_frame();
        orbel::gui_frame();
    };
    // One recorded frame shows what each measured frame draws.
    kit::headless::set_recording(true);
    frame(0);
    int texts = 0;
    for (const auto& call : kit::headless::current_frame_calls()) texts += call.op == kit::headless::DrawOp::text;
    std::printf("%6d items: texts drawn per frame %d (%d rows fit)\n", items, texts, list->visible_rows());
    kit::headless::set_recording(false);
    const double still = ms_for(500, frame);
    kit::headless::move_pointer(list->screen_x + 40, list->screen_y + 40);
    const double scrolling = ms_for(500, [&](int i) {
        kit::headless::scroll(-1);
        frame(i);
    });
    for (const auto& [what, ms] : {std::pair{"frame, list still", still}, std::pair{"frame, wheel scrolling", scrolling}})
        std::printf("%6d items: %-24s %8.3f ms/frame  %5.1f%% of the budget\n", items, what, ms,
                    100.0 * ms / frame_budget_ms);
    orbel::gui_stop();
}

}  // namespace

int main() {
    for (int items : {100, 10000}) measure(items);
    return 0;
}
