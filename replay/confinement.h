// The verifier's own narrowing: once it holds its replay, the process keeps only what playing a
// replay needs (reading that replay, writing its line, memory, the clock, leaving). Any other
// system call ends it at once with SIGSYS, so a replay that took the program over can do no more.
#pragma once

namespace quorvane {

// Narrows this process for good; false when the system refused. Needs no privileges. Only Linux
// has the means: elsewhere it does nothing and returns true.
bool confine_to_verification(int replay_fd);

}  // namespace quorvane
