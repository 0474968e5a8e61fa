#pragma once
// Plays an uploaded replay again with the game's own verifier program (quorvane-verify) in a
// boxed child process (verifier_sandbox.h), with its CPU time, memory, frames, wall time and
// output bounded, and turns the program's one line into a verdict on the record the replay was
// sent with. The replay reaches the child on its standard input, never as a file.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "score_store.h"
#include "verifier_sandbox.h"

namespace scored {

struct VerifierOutcome {
    ReplayState state = ReplayState::failed;
    std::string detail;  // the verifier's line, or why it could not tell
};

class ReplayVerifier {
public:
    // Throws when the sandbox cannot be made ready.
    ReplayVerifier(std::string program, VerifierLimits limits);
    ~ReplayVerifier();
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    // Verified only when the replay reaches exactly the job's score and level. Safe to call from
    // several threads at once. Once `cancel` turns true the child is killed and the outcome is
    // failed.
    VerifierOutcome verify(const ReplayJob& job, const std::atomic<bool>& cancel) const;
    const VerifierLimits& limits() const { return limits_; }
    // Whether the program exists and may be run.
    bool runnable() const;

    // quorvane-verify beside the running program, else the one on the PATH.
    static std::string default_program();

private:
    std::string program_;
    VerifierLimits limits_;
    VerifierSandbox sandbox_;
};

}  // namespace scored
