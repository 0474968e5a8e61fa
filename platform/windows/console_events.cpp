// Ctrl+C, Ctrl+Break and the console window closing, for a program started from a console.
#include <windows.h>

#include <atomic>

#include "core/quit_signals.h"

namespace kit::detail {
namespace {

std::atomic<bool> caught{false};

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: caught.store(true); return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            caught.store(true);
            // The system ends the process as soon as this returns: waiting here lets the
            // program's own quit path end it first, within the time the system allows.
            Sleep(INFINITE);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void catch_quit_signals() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool take_quit_signal() { return caught.exchange(false); }

}  // namespace kit::detail
