#include "shell/process_exit.h"

#include <cstdlib>
#include <utility>

#include "kit/system.h"

namespace quorvane {
namespace {

std::function<void(int)>& ending() {
    static std::function<void(int)> f;
    return f;
}

}  // namespace

void end_process(int code) {
    if (ending()) ending()(code);
    // Close the window and the audio device before the exit, so the mixer thread is not cut off.
    kit::shutdown_platform();
    std::exit(code);
}

void set_process_exit(std::function<void(int)> f) { ending() = std::move(f); }

}  // namespace quorvane
