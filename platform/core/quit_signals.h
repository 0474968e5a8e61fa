// The system asking the program to quit from outside its window: SIGTERM and SIGINT on Linux; on
// Windows Ctrl+C, Ctrl+Break and the console window closing. Each becomes a close request that
// the event pump hands to the input state.
#pragma once

namespace kit::detail {

// Installs the handlers; init_platform calls it. A signal the program was started ignoring stays
// ignored.
void catch_quit_signals();
// True once after one or more quit signals arrived.
bool take_quit_signal();

}  // namespace kit::detail
