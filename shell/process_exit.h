// Ending the process. The program exits for real; tests install their own ending so that the quit
// path can run inside a test process.
#pragma once

#include <functional>

namespace quorvane {

[[noreturn]] void end_process(int code);
// The ending used by end_process; it must not return. An empty function restores the real exit.
void set_process_exit(std::function<void(int code)> ending);

}  // namespace quorvane
