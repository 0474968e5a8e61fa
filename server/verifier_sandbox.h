#pragma once
// The box a replay verifier runs in, in layers that each hold on their own where the system has
// them. Everything is made ready in the server before any fork; enter() is what the child runs
// between fork and exec, system calls only:
//   - its own session and process group (the server kills the group whole), signals reset, no
//     capabilities, no new privileges;
//   - an empty folder as working directory (one already removed: nothing can be made in it);
//   - resource limits: CPU time, address space, no file written, no core dump, few descriptors,
//     no further processes;
//   - Landlock, where the kernel has it: the file system read-only and only where programs and
//     libraries live, no TCP, no signals or abstract sockets beyond its own domain;
//   - a seccomp filter refusing what no verifier needs: opening for writing, truncating,
//     unlinking, renaming and other changes to files, signals, ptrace and process_vm_*, pidfd
//     calls, io_uring, every socket call, new processes.
#include <string>
#include <vector>

struct sock_filter;

namespace scored {

struct VerifierLimits {
    int cpu_seconds = 60;     // of one verification; past it the replay is rejected
    int memory_mib = 512;     // address space of the verifier; 0 = unlimited
    int64_t max_frames = 4ll * 3600 * 75;  // four hours of play
};

class VerifierSandbox {
public:
    // `program` is the verifier's path as it will be executed. Throws when the seccomp filter
    // cannot be built (Landlock is left out quietly where the kernel lacks it).
    VerifierSandbox(const std::string& program, VerifierLimits limits);
    ~VerifierSandbox();
    VerifierSandbox(const VerifierSandbox&) = delete;
    VerifierSandbox& operator=(const VerifierSandbox&) = delete;

    // In the child after fork: narrows it for good. False when a layer that is always there could
    // not be set up; the child must then end without running anything.
    bool enter() const noexcept;

    // The Landlock ABI in use, 0 where the kernel has none.
    int landlock_abi() const { return landlock_abi_; }

private:
    VerifierLimits limits_;
    std::vector<sock_filter> filter_;
    int empty_folder_ = -1;           // O_PATH descriptor of a removed folder
    int landlock_abi_ = 0;
    struct ReadOnlyPath {
        int fd;
        bool folder;
    };
    std::vector<ReadOnlyPath> readable_;  // what the child may read and execute under Landlock
};

}  // namespace scored
