/// @file
/// Byte streams by URL, and the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// A source or sink of bytes; open_stream makes them.
class Stream {
public:
    virtual ~Stream() = default;
    /// @{
    /// Both return the number of bytes moved; fewer than asked means end of data or an error.
    virtual std::size_t read(void* buffer, std::size_t size) = 0;
    virtual std::size_t write(const void* buffer, std::size_t size) = 0;
    /// @}
    /// No more bytes to read.
    virtual bool eof() = 0;
    /// Ends the stream; false when bytes written to it earlier could not be stored (a full disk).
    virtual bool close() { return true; }
};
/// A shared stream; null for none.
using StreamRef = std::shared_ptr<Stream>;

/// A file path; "incbin::" + asset name (prefix in any letter case, name exact); "http::" + host
/// and path (HTTP/1.0 GET, body only). Null on failure.
StreamRef open_stream(const std::string& url, bool readable = true, bool writeable = false);
/// False when the stream could not store what was written to it; a null stream closes fine.
bool close_stream(const StreamRef& stream);
/// No more bytes to read (true for a null stream).
bool stream_eof(const StreamRef& stream);

// Text is UTF-8 in the program and one byte per character (code points up to 255) in streams.
std::string read_line(const StreamRef& stream);  ///< one line, its bytes read as code points up to 255 (returned as UTF-8); LF ends a line, a CR before it is dropped
void write_line(const StreamRef& stream, std::string_view utf8);  ///< writes the text one byte per character ("?" for code points over 255), then CR LF
std::int32_t read_int(const StreamRef& stream);  ///< 32-bit little-endian; 0 past the end
/// Writes the value as 32-bit little-endian.
void write_int(const StreamRef& stream, std::int32_t value);
/// @{
/// Read or write up to size bytes and return how many moved (0 for a null stream).
std::size_t read_bytes(const StreamRef& stream, void* buffer, std::size_t size);
std::size_t write_bytes(const StreamRef& stream, const void* buffer, std::size_t size);
/// @}

/// The whole content behind a URL, or nothing when it cannot be opened.
std::optional<std::vector<std::uint8_t>> load_bytes(const std::string& url);

/// @{
/// Uploads: "http::" + host and path, an HTTP/1.0 POST of the bytes as application/octet-stream,
/// with the timeouts of "http::" streams. The reply's body, or nothing when the server cannot be
/// reached or answers other than 2xx, or the URL is no "http::" one. A body over http_post_limit
/// is refused before anything is sent.
inline constexpr std::size_t http_post_limit = 4 * 1024 * 1024;
std::optional<std::vector<std::uint8_t>> post_bytes(const std::string& url, std::string_view body);
/// @}

/// Up to max_bytes from the start of a regular file; nothing when there is no such file or it
/// cannot be read.
std::optional<std::string> read_file_head(const std::string& path, std::size_t max_bytes);
/// How a save ended: `ok`, or else `error` names the step that failed and the system's reason
/// ("writing Quorvane.sco.new: No space left on device").
struct SaveResult {
    bool ok = false;     ///< the new bytes are in place
    std::string error;   ///< the failed step and the reason, empty when ok
    explicit operator bool() const { return ok; }  ///< ok
};
/// Replaces the file with the bytes so that no failure or crash can lose the old content: they are
/// written beside it (path + ".new"), every write, the flush and the close checked, synced to the
/// disk, renamed over it, and the folder synced. On any failure the new file is removed and the
/// old one stays as it was. Only a failure to sync the folder after the rename leaves the new file
/// in place (it is reported all the same: a power cut may still bring back the old one).
SaveResult replace_file(const std::string& path, std::string_view bytes);

/// File system.
/// @{
/// What file_type returns: nothing there, a regular file, a folder.
inline constexpr int file_none = 0, file_regular = 1, file_directory = 2;
/// @}
/// What the path is (links followed).
int file_type(const std::string& path);

struct DirListing;
/// A folder listing being read.
using DirRef = std::shared_ptr<DirListing>;
DirRef read_dir(const std::string& path);  ///< null when the directory cannot be read
std::string next_file(const DirRef& dir);  ///< "." and ".." included; "" ends the listing
/// Ends the listing.
void close_dir(const DirRef& dir);
/// The working directory.
std::string current_dir();
/// Makes the path the working directory; false when it cannot.
bool change_dir(const std::string& path);
/// The folder path with a trailing "/" (added when missing).
std::string with_slash(std::string folder);
/// The path taken against base_folder unless it is absolute, with "." and ".." steps resolved by
/// name and "/" separators. On Windows a drive path ("C:\x") is absolute, a path from the root
/// ("/x") keeps base_folder's drive, and "\" separates too.
std::string resolve_path(const std::string& base_folder, const std::string& path);

}  // namespace kit
