// Writing through to the disk on Windows: FlushFileBuffers for the file, and a rename with
// MOVEFILE_WRITE_THROUGH, which returns only once the new name is on the disk.
#include <windows.h>

#include <algorithm>

#include "io/synced_file.h"
#include "io/utf8_path.h"

namespace kit::detail {
namespace {

std::string failed(const char* step, const std::filesystem::path& path) {
    // Read before anything else: the calls below may overwrite the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the system sets message to a buffer of its own, which LocalFree must
    // release; if it finds no text, message stays null and the number stands in.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(message, length) : L"error " + std::to_wstring(code);
    LocalFree(message);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.')) reason.pop_back();
    return std::string(step) + " " + utf8_from_path(path.filename()) + ": " +
           utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(reason.data()), reason.size()));
}

}  // namespace

std::string write_synced_file(const std::filesystem::path& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failed("creating", path);
    std::string error;
    // WriteFile counts in a DWORD, so bytes go in pieces of at most 1 GiB: 2.5 GiB takes three
    // writes. A write of nothing counts as an error, or the loop would never end.
    for (std::size_t done = 0; done < bytes.size() && error.empty();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            error = failed("writing", path);
        }
        done += written;
    }
    if (error.empty() && !FlushFileBuffers(file)) error = failed("syncing", path);
    // The file is closed whatever happened before, but the first error is the one reported.
    if (!CloseHandle(file) && error.empty()) error = failed("closing", path);
    // No half-written file stays behind. This follows the close, because the file was opened
    // without sharing and cannot be deleted while the handle is open.
    if (!error.empty()) DeleteFileW(path.c_str());
    return error;
}

std::string rename_synced(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed("renaming", from);
    }
    return {};
}

}  // namespace kit::detail
