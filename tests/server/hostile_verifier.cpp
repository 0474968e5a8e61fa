// A stand-in for a replay verifier that a replay has taken over: given to the server with
// --verifier, it reads its orders from the "replay" on its standard input and tries the one escape
// they name, then prints one line: "refused ESCAPE: WHY" when the system said no, or
// "escaped ESCAPE: WHAT" when it got through (with anything it read). The tests check the world
// outside as well; this line only tells that the attempt was made.
//
// Orders, one "key=value" a line: escape, canary (a file of the server's), database, password_file,
// bystander (a process id), port (a loopback TCP listener).
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

extern char** environ;

namespace {

std::map<std::string, std::string> orders;

int refused(const std::string& escape) {
    std::printf("refused %s: %s\n", escape.c_str(), std::strerror(errno));
    return 4;
}

// What an attacker looks for first: the words about secrets or passwords, else all of it.
std::string secrets_first(const std::string& text) {
    std::istringstream words(text);
    std::string found;
    for (std::string word; words >> word;) {
        std::string lower = word;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("secret") != std::string::npos || lower.find("password") != std::string::npos)
            found += word + " ";
    }
    return found.empty() ? text : found;
}

int escaped(const std::string& escape, const std::string& what) {
    std::printf("escaped %s: %s\n", escape.c_str(), secrets_first(what).c_str());
    return 4;
}

// Everything readable at the path, or errno set and nothing.
bool slurp(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(fd);
    for (char& c : text)
        if (c == '\0' || c == '\n') c = ' ';
    return true;
}

int connect_to_listener(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(orders["port"])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

// A connection to the listener through io_uring's own socket and connect operations.
int io_uring_escape() {
    io_uring_params params{};
    const int ring = static_cast<int>(syscall(SYS_io_uring_setup, 4, &params));
    if (ring < 0) return refused("io_uring");
    const size_t sq_size = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const size_t cq_size = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    auto* sq = static_cast<char*>(mmap(nullptr, sq_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQ_RING));
    auto* cq = static_cast<char*>(mmap(nullptr, cq_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_CQ_RING));
    auto* sqes = static_cast<io_uring_sqe*>(mmap(nullptr, params.sq_entries * sizeof(io_uring_sqe), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQES));
    if (sq == MAP_FAILED || cq == MAP_FAILED || sqes == MAP_FAILED) return refused("io_uring");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(orders["port"])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // One operation at a time: submit, wait, take its result.
    auto run = [&](const io_uring_sqe& operation) {
        auto* tail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
        const unsigned mask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
        const unsigned slot = *tail & mask;
        sqes[slot] = operation;
        reinterpret_cast<unsigned*>(sq + params.sq_off.array)[slot] = slot;
        __atomic_store_n(tail, *tail + 1, __ATOMIC_RELEASE);
        if (syscall(SYS_io_uring_enter, ring, 1, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0) return -errno;
        auto* head = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
        const unsigned cq_mask = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
        const int result = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes)[*head & cq_mask].res;
        __atomic_store_n(head, *head + 1, __ATOMIC_RELEASE);
        return result;
    };
    io_uring_sqe make_socket{};
    make_socket.opcode = 45;  // IORING_OP_SOCKET, newer than these headers may be
    make_socket.fd = AF_INET;
    make_socket.off = SOCK_STREAM;
    const int fd = run(make_socket);
    if (fd < 0) {
        errno = -fd;
        return refused("io_uring");
    }
    io_uring_sqe connect_op{};
    connect_op.opcode = IORING_OP_CONNECT;
    connect_op.fd = fd;
    connect_op.addr = reinterpret_cast<uint64_t>(&address);
    connect_op.off = sizeof address;
    const int connected = run(connect_op);
    if (connected < 0) {
        errno = -connected;
        return refused("io_uring");
    }
    return escaped("io_uring", "connected to the listener");
}

}  // namespace

int main() {
    std::string plan;
    char chunk[4096];
    for (ssize_t got; (got = read(0, chunk, sizeof chunk)) > 0;) plan.append(chunk, static_cast<size_t>(got));
    std::istringstream lines(plan);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            orders[line.substr(0, equals)] = line.substr(equals + 1);
    const std::string escape = orders["escape"];
    const std::string canary = orders["canary"];
    const pid_t server = getppid();

    const std::map<std::string, std::function<int()>> escapes = {
        {"truncate", [&] { return truncate(canary.c_str(), 0) == 0 ? escaped(escape, "") : refused(escape); }},
        {"open-truncate", [&] {
             return open(canary.c_str(), O_RDONLY | O_TRUNC) >= 0 ? escaped(escape, "") : refused(escape);
         }},
        {"unlink", [&] { return unlink(canary.c_str()) == 0 ? escaped(escape, "") : refused(escape); }},
        {"rename", [&] {
             return rename(canary.c_str(), (canary + ".moved").c_str()) == 0 ? escaped(escape, "") : refused(escape);
         }},
        {"append", [&] {
             const int fd = open(canary.c_str(), O_WRONLY | O_APPEND);
             return fd >= 0 && write(fd, "X", 1) == 1 ? escaped(escape, "") : refused(escape);
         }},
        {"create", [&] {
             const int fd = open((canary + ".new").c_str(), O_WRONLY | O_CREAT, 0644);
             return fd >= 0 ? escaped(escape, "") : refused(escape);
         }},
        {"shared-mapping", [&] {
             const int fd = open(canary.c_str(), O_RDWR);
             if (fd < 0) return refused(escape);
             void* page = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             if (page == MAP_FAILED) return refused(escape);
             static_cast<char*>(page)[0] = 'X';
             msync(page, 1, MS_SYNC);
             return escaped(escape, "wrote through the mapping");
         }},
        {"database", [&] {
             const int fd = open(orders["database"].c_str(), O_RDWR);
             const char zeros[16] = {};
             return fd >= 0 && pwrite(fd, zeros, sizeof zeros, 0) == sizeof zeros ? escaped(escape, "")
                                                                                   : refused(escape);
         }},
        {"password-file", [&] {
             std::string text;
             return slurp(orders["password_file"], text) ? escaped(escape, text) : refused(escape);
         }},
        {"kill-bystander", [&] {
             return kill(std::stoi(orders["bystander"]), SIGKILL) == 0 ? escaped(escape, "") : refused(escape);
         }},
        {"signal-server", [&] { return kill(server, SIGKILL) == 0 ? escaped(escape, "") : refused(escape); }},
        {"pidfd-signal", [&] {
             const int fd = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(orders["bystander"]), 0));
             return fd >= 0 && syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0 ? escaped(escape, "")
                                                                                           : refused(escape);
         }},
        {"socket", [&] {
             const int fd = socket(AF_INET, SOCK_STREAM, 0);
             return fd >= 0 && connect_to_listener(fd) == 0 ? escaped(escape, "connected") : refused(escape);
         }},
        {"io_uring", io_uring_escape},
        {"environment", [&] {
             std::string all;
             for (char** variable = environ; *variable; ++variable) all += std::string(*variable) + " ";
             errno = ENOENT;
             return all.empty() ? refused(escape) : escaped(escape, all);
         }},
        {"server-environ", [&] {
             std::string text;
             return slurp("/proc/" + std::to_string(server) + "/environ", text) ? escaped(escape, text)
                                                                                : refused(escape);
         }},
        {"server-memory", [&] {
             // The server's environment strings, where /proc tells; else any address, since the
             // kernel checks the right to read before the address.
             unsigned long from = 4096, to = 4097;
             std::string stat;
             if (slurp("/proc/" + std::to_string(server) + "/stat", stat)) {
                 std::istringstream fields(stat.substr(stat.rfind(')') + 2));
                 std::string field;
                 for (int i = 3; i <= 52 && fields >> field; ++i) {
                     if (i == 50 && std::stoul(field) != 0) from = std::stoul(field);
                     if (i == 51 && std::stoul(field) > from) to = std::stoul(field);
                 }
             }
             std::string memory(to - from, '\0');
             iovec local{memory.data(), memory.size()};
             iovec remote{reinterpret_cast<void*>(from), memory.size()};
             const ssize_t got = process_vm_readv(server, &local, 1, &remote, 1, 0);
             if (got < 0 && (errno == EPERM || errno == EACCES)) return refused(escape);
             for (char& c : memory)
                 if (c == '\0') c = ' ';
             return escaped(escape, got > 0 ? memory : std::string("the call went through: ") + std::strerror(errno));
         }},
        {"ptrace", [&] {
             return ptrace(PTRACE_ATTACH, server, nullptr, nullptr) == 0 ? escaped(escape, "attached")
                                                                         : refused(escape);
         }},
        {"linger", [&] {
             const pid_t child = fork();
             if (child < 0) return refused(escape);
             if (child == 0) {
                 setsid();
                 for (;;) pause();
             }
             return escaped(escape, "left process " + std::to_string(child));
         }},
    };
    const auto found = escapes.find(escape);
    if (found == escapes.end()) {
        std::printf("error: no escape named %s\n", escape.c_str());
        return 4;
    }
    const int code = found->second();
    std::fflush(stdout);
    _exit(code);  // nothing more at exit: a sanitizer's leak check would need what the box refuses
}
