// Opening a folder of 20,000 files in the file requester's list: reading and sorting the entries,
// then filling the list box, on the headless backend. Figures are milliseconds and their share of
// the 13.3 ms frame budget at 75 Hz; a pause becomes visible at a few frames.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/orbel.h"

namespace {

constexpr double frame_budget_ms = 1000.0 / 75.0;
constexpr int file_count = 20000;

double best_ms(int runs, const std::function<void()>& body) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

void report(const char* what, double ms) {
    std::printf("%-44s %9.2f ms  %6.2f frames\n", what, ms, ms / frame_budget_ms);
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orbel_listing_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < file_count; ++i) {
        const char* extensions[] = {".png", ".txt", ".wav", ".zip", ".dat"};
        std::ofstream(folder / ("file " + std::to_string(i) + extensions[i % 5]));
    }
    const std::string path = folder.string();

    kit::headless::init_headless_platform();
    kit::headless::set_recording(false);
    kit::open_graphics(800, 600, 0, 75);
    orbel::gui_start(1, 0);
    const auto window = orbel::Window::create("Bench", 200, 125, 400, 350, 0, 1, 0, orbel::window_style::framed);
    const auto list = orbel::ListBox::create(window, 10, 35, 380, 14);

    std::printf("A folder of %d files\n", file_count);
    report("read and sort the entries", best_ms(3, [&] { orbel::folder_entries(path, ".*", false); }));
    report("the same with the filter .PNG", best_ms(3, [&] { orbel::folder_entries(path, ".PNG", false); }));
    report("list_directory into a list box", best_ms(3, [&] { orbel::list_directory(path, *list, ".*", false); }));
    report("one toolkit frame with the list shown", best_ms(20, [] { orbel::gui_frame(); }));

    orbel::gui_stop();
    std::filesystem::remove_all(folder);
    return 0;
}
