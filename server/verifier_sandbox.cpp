#include "verifier_sandbox.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace scored {
namespace {

// The parts of Landlock's interface newer than the system headers may know.
struct LandlockRulesetAttr {
    uint64_t handled_access_fs;
    uint64_t handled_access_net;  // ABI 4
    uint64_t scoped;              // ABI 6
};
struct __attribute__((packed)) LandlockPathBeneathAttr {
    uint64_t allowed_access;
    int32_t parent_fd;
};
constexpr uint64_t landlock_fs_abi1 = (1ull << 13) - 1;  // execute .. make_sym
constexpr uint64_t landlock_fs_refer = 1ull << 13;        // ABI 2
constexpr uint64_t landlock_fs_truncate = 1ull << 14;     // ABI 3
constexpr uint64_t landlock_fs_ioctl_dev = 1ull << 15;    // ABI 5
constexpr uint64_t landlock_net_tcp = 3;                  // bind and connect, ABI 4
constexpr uint64_t landlock_scope_all = 3;                // abstract sockets and signals, ABI 6
constexpr uint64_t landlock_execute = 1ull << 0;
constexpr uint64_t landlock_read_file = 1ull << 2;
constexpr uint64_t landlock_read_dir = 1ull << 3;
constexpr int landlock_rule_path_beneath = 1;
constexpr unsigned landlock_create_ruleset_version = 1;

// Where programs and their libraries live: readable and executable for the verifier.
constexpr const char* system_folders[] = {"/usr", "/bin", "/lib", "/lib64", "/lib32", "/etc/ld.so.cache"};

int landlock_abi() {
#if defined(SYS_landlock_create_ruleset)
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, landlock_create_ruleset_version);
    return abi > 0 ? static_cast<int>(abi) : 0;
#else
    return 0;
#endif
}

// Built once with libseccomp and kept as plain BPF, which the child can load with one system call.
std::vector<sock_filter> refusing_filter() {
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ALLOW),
                                                                 seccomp_release);
    if (!filter) throw std::runtime_error("cannot build the verifier's sandbox");
    bool built = true;
    // What libseccomp's SCMP_An macros make, without their C99 compound literals.
    const auto arg = [](unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
        return scmp_arg_cmp{index, op, a, b};
    };
    auto refuse = [&](int call, auto... conditions) {
        built = built && seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EPERM), call,
                                          sizeof...(conditions), conditions...) == 0;
    };
    // Opening for writing, or in a way that creates or truncates. openat2 hides its flags in
    // memory the filter cannot read: it looks absent, and the C library falls back to openat.
    const scmp_datum_t writing[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC};
    for (const scmp_datum_t flag : writing) {
        refuse(SCMP_SYS(open), arg(1, SCMP_CMP_MASKED_EQ, flag, flag));
        refuse(SCMP_SYS(openat), arg(2, SCMP_CMP_MASKED_EQ, flag, flag));
    }
    built = built && seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0) == 0;
    // Any other change to the file system.
    for (const int call :
         {SCMP_SYS(creat), SCMP_SYS(truncate), SCMP_SYS(ftruncate), SCMP_SYS(fallocate),
          SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rmdir), SCMP_SYS(rename),
          SCMP_SYS(renameat), SCMP_SYS(renameat2), SCMP_SYS(link), SCMP_SYS(linkat),
          SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(mkdir), SCMP_SYS(mkdirat),
          SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(chmod), SCMP_SYS(fchmod),
          SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown), SCMP_SYS(lchown),
          SCMP_SYS(fchownat), SCMP_SYS(utime), SCMP_SYS(utimes), SCMP_SYS(utimensat),
          SCMP_SYS(futimesat), SCMP_SYS(setxattr), SCMP_SYS(lsetxattr), SCMP_SYS(fsetxattr),
          SCMP_SYS(removexattr), SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr)})
        refuse(call);
    // Signals to anyone (the kernel's own, such as the CPU limit's, still arrive), other
    // processes' memory, pidfds, io_uring (whose operations pass by this filter).
    for (const int call :
         {SCMP_SYS(kill), SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo),
          SCMP_SYS(rt_tgsigqueueinfo), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
          SCMP_SYS(process_vm_writev), SCMP_SYS(process_madvise), SCMP_SYS(kcmp),
          SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd), SCMP_SYS(pidfd_send_signal),
          SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)})
        refuse(call);
    // Every socket call.
    for (const int call :
         {SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind),
          SCMP_SYS(listen), SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(sendto),
          SCMP_SYS(sendmsg), SCMP_SYS(sendmmsg), SCMP_SYS(recvfrom), SCMP_SYS(recvmsg),
          SCMP_SYS(recvmmsg), SCMP_SYS(getsockopt), SCMP_SYS(setsockopt), SCMP_SYS(shutdown),
          SCMP_SYS(getsockname), SCMP_SYS(getpeername)})
        refuse(call);
    // New processes, and leaving the process group the server kills. A thread stays inside the
    // process; clone3 hides its flags, looks absent, and the C library falls back to clone.
    for (const int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(setsid), SCMP_SYS(setpgid)})
        refuse(call);
    refuse(SCMP_SYS(clone), arg(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    built = built && seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    if (!built) throw std::runtime_error("cannot build the verifier's sandbox");

    const int memory = memfd_create("seccomp-bpf", MFD_CLOEXEC);
    if (memory < 0) throw std::runtime_error("cannot build the verifier's sandbox");
    std::vector<sock_filter> program;
    if (seccomp_export_bpf(filter.get(), memory) == 0) {
        const off_t size = lseek(memory, 0, SEEK_END);
        program.resize(static_cast<size_t>(size) / sizeof(sock_filter));
        if (pread(memory, program.data(), program.size() * sizeof(sock_filter), 0) !=
            static_cast<ssize_t>(program.size() * sizeof(sock_filter)))
            program.clear();
    }
    close(memory);
    if (program.empty()) throw std::runtime_error("cannot build the verifier's sandbox");
    return program;
}

// The rights Landlock handles (and so refuses unless a rule grants them) at this ABI.
LandlockRulesetAttr handled_by(int abi) {
    LandlockRulesetAttr handled{landlock_fs_abi1, 0, 0};
    if (abi >= 2) handled.handled_access_fs |= landlock_fs_refer;
    if (abi >= 3) handled.handled_access_fs |= landlock_fs_truncate;
    if (abi >= 4) handled.handled_access_net = landlock_net_tcp;
    if (abi >= 5) handled.handled_access_fs |= landlock_fs_ioctl_dev;
    if (abi >= 6) handled.scoped = landlock_scope_all;
    return handled;
}

size_t ruleset_size(int abi) {
    if (abi >= 6) return sizeof(LandlockRulesetAttr);
    if (abi >= 4) return offsetof(LandlockRulesetAttr, scoped);
    return offsetof(LandlockRulesetAttr, handled_access_net);
}

}  // namespace

VerifierSandbox::VerifierSandbox(const std::string& program, VerifierLimits limits)
    : limits_(limits), filter_(refusing_filter()), landlock_abi_(scored::landlock_abi()) {
    // The working folder: made, opened and removed at once, so nothing can be made inside.
    std::string folder = (std::filesystem::temp_directory_path() / "quorvane-verify-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make the verifier's empty folder");
    empty_folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    rmdir(folder.c_str());
    if (empty_folder_ < 0) throw std::runtime_error("cannot make the verifier's empty folder");

    if (landlock_abi_ == 0) return;
    auto add = [&](const std::string& path) {
        const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) return;  // not on this system
        struct stat info {};
        readable_.push_back({fd, fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)});
    };
    for (const char* folder_or_file : system_folders) add(folder_or_file);
    add(program);
}

VerifierSandbox::~VerifierSandbox() {
    for (const ReadOnlyPath& path : readable_) close(path.fd);
    if (empty_folder_ >= 0) close(empty_folder_);
}

bool VerifierSandbox::enter() const noexcept {
    // Its own session, so its process group is its own too.
    if (setsid() < 0 || fchdir(empty_folder_) != 0) return false;

    // Signals as a fresh program has them: the server ignores or blocks some.
    struct sigaction fresh {};
    fresh.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &fresh, nullptr);
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) return false;

    // No capabilities, should the server run as root: the rest then binds it like anyone.
    for (int capability = 0; capability <= CAP_LAST_CAP; ++capability)
        prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);  // refused without CAP_SETPCAP: nothing to drop
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct no_capabilities[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, no_capabilities) != 0) return false;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;

    const rlimit cpu{static_cast<rlim_t>(limits_.cpu_seconds), static_cast<rlim_t>(limits_.cpu_seconds) + 1};
    const rlimit memory{static_cast<rlim_t>(limits_.memory_mib) << 20, static_cast<rlim_t>(limits_.memory_mib) << 20};
    const rlimit nothing{0, 0};
    // SIGXCPU at the soft CPU limit, SIGKILL one second later.
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_CORE, &nothing) != 0 ||
        setrlimit(RLIMIT_FSIZE, &nothing) != 0 || setrlimit(RLIMIT_NPROC, &nothing) != 0 ||
        (limits_.memory_mib > 0 && setrlimit(RLIMIT_AS, &memory) != 0))
        return false;

    if (landlock_abi_ > 0) {
        // Made here, as the child's own /proc entry is among its rules (a sanitizer's runtime
        // reads its memory map there).
        const LandlockRulesetAttr handled = handled_by(landlock_abi_);
        const int ruleset = static_cast<int>(
            syscall(SYS_landlock_create_ruleset, &handled, ruleset_size(landlock_abi_), 0));
        if (ruleset < 0) return false;
        auto allow = [&](int fd, uint64_t rights) {
            const LandlockPathBeneathAttr rule{rights, fd};
            return syscall(SYS_landlock_add_rule, ruleset, landlock_rule_path_beneath, &rule, 0) == 0;
        };
        bool ruled = true;
        for (const ReadOnlyPath& path : readable_)
            ruled = ruled && allow(path.fd, landlock_execute | landlock_read_file |
                                                (path.folder ? landlock_read_dir : 0));
        const int own_proc = open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (own_proc >= 0) ruled = ruled && allow(own_proc, landlock_read_file | landlock_read_dir);
        if (!ruled || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) return false;
        close(ruleset);
        if (own_proc >= 0) close(own_proc);
    }

    // Nothing of the server's may reach the verifier, should a descriptor lack close-on-exec.
    close_range(3, ~0U, 0);
    const rlimit few_files{16, 16};
    if (setrlimit(RLIMIT_NOFILE, &few_files) != 0) return false;

    const sock_fprog filter{static_cast<unsigned short>(filter_.size()), const_cast<sock_filter*>(filter_.data())};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace scored
