/*
 * Puts bytes on the disk and renames files with POSIX calls, syncing the file after its writes and
 * the folder after a rename. Errors travel as strings, where empty means success. Their text comes
 * from errno, so each message is built right after the call that failed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/synced_file.h"

namespace kit::detail {
namespace {

std::string failed(const char* step, const std::filesystem::path& path) {
    return std::string(step) + " " + path.filename().string() + ": " + std::strerror(errno);
}

// Some file systems cannot sync a folder and say so with EINVAL; nothing is lost there.
std::string sync_folder(const std::filesystem::path& folder) {
    // A bare file name such as "a.txt" has an empty parent path, which stands for the current
    // folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed("opening the folder of", folder);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    // Built before the close below, which may change errno.
    const std::string error = synced ? std::string() : failed("syncing the folder", folder);
    ::close(fd);
    return error;
}

}  // namespace

std::string write_synced_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed("creating", path);
    std::string error;
    // One write may take only part of the bytes, so the next starts at done; a write interrupted
    // by a signal (EINTR) is tried again.
    for (std::size_t done = 0; done < bytes.size() && error.empty();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = failed("writing", path);
        }
    }
    if (error.empty() && ::fsync(fd) != 0) error = failed("syncing", path);
    // Some file systems report a failed write-back only at the close.
    if (::close(fd) != 0 && error.empty()) error = failed("closing", path);
    if (!error.empty()) ::unlink(path.c_str());
    return error;
}

std::string rename_synced(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failed("renaming", from);
    return sync_folder(to.parent_path());
}

}  // namespace kit::detail
