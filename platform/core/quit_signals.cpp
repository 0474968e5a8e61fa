#include "core/quit_signals.h"

#include <atomic>
#include <csignal>

namespace kit::detail {
namespace {

std::atomic<bool> caught{false};  // lock-free, so the handler may set it
static_assert(std::atomic<bool>::is_always_lock_free);

void on_quit_signal(int) { caught.store(true); }

void catch_signal(int number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a read or a wait the signal interrupts goes on
    sigaction(number, &action, nullptr);
}

}  // namespace

void catch_quit_signals() {
    catch_signal(SIGTERM);
    catch_signal(SIGINT);
}

bool take_quit_signal() { return caught.exchange(false); }

}  // namespace kit::detail
