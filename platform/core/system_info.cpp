// What the kit reports about the process.
#include <cstdio>
#include <filesystem>

#include "io/utf8_path.h"
#include "kit/stream.h"
#include "kit/system.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace kit {

std::string_view system_name() {
#if defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

// The resident set: the memory the process really holds, whatever allocated it.
std::size_t memory_in_use() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return counters.WorkingSetSize;
    return 0;
#else
    // Zero stands for "could not be measured" on both systems, so a caller must not take it for a
    // real size.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long total = 0, resident = 0;
    // The resident count is the second field; the total is read only to get past the first.
    const int n = std::fscanf(f, "%lu %lu", &total, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    // The kernel counts in pages here: 2500 resident pages of 4096 bytes give 10240000.
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Empty when the system does not tell the program's path; test for that before appending a file
// name.
std::string program_dir() {
    std::error_code error;
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    // A path too long for the buffer is cut and the buffer's size returned, so that length counts
    // as failure too.
    if (length == 0 || length >= 32768) return "";
    const std::filesystem::path program(std::wstring(buffer, length));
#else
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "";
#endif
    return with_slash(detail::utf8_from_path(program.parent_path()));
}

}  // namespace kit
