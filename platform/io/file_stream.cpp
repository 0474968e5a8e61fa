/*
 * Reads and writes a disk file through one std::filebuf, opened in binary so that bytes pass
 * unchanged. The open step turns the two access flags into an open mode and hands out a stream
 * only when the file did open. Each later transfer first settles the buffer's direction, and a
 * closed stream moves no bytes and reports its end.
 */
#include "io/file_stream.h"

namespace kit::detail {

std::shared_ptr<FileStream> FileStream::open(const std::filesystem::path& path, bool readable,
                                             bool writeable) {
    std::error_code error;
    // A folder is refused explicitly, since on Linux opening one for reading can succeed.
    if (!(readable || writeable) || std::filesystem::is_directory(path, error)) return nullptr;
    std::ios_base::openmode mode = std::ios_base::binary;
    if (readable) mode |= std::ios_base::in;
    if (writeable) mode |= std::ios_base::out;
    if (writeable && !readable) mode |= std::ios_base::trunc;
    auto stream = std::make_shared<FileStream>();
    if (!stream->file_.open(path, mode)) return nullptr;
    return stream;
}

std::size_t FileStream::read(void* buffer, std::size_t size) {
    if (!file_.is_open()) return 0;
    turn_to(Direction::reading);
    return static_cast<std::size_t>(
        file_.sgetn(static_cast<char*>(buffer), static_cast<std::streamsize>(size)));
}

std::size_t FileStream::write(const void* buffer, std::size_t size) {
    if (!file_.is_open()) return 0;
    turn_to(Direction::writing);
    return static_cast<std::size_t>(
        file_.sputn(static_cast<const char*>(buffer), static_cast<std::streamsize>(size)));
}

bool FileStream::eof() {
    if (!file_.is_open()) return true;
    turn_to(Direction::reading);
    // sgetc peeks without consuming, so the byte is still there for the next read.
    return file_.sgetc() == std::filebuf::traits_type::eof();
}

void FileStream::turn_to(Direction direction) {
    // A seek by 0 keeps the position and satisfies the rule for switching; the first transfer
    // needs none.
    if (last_ != Direction::none && last_ != direction) file_.pubseekoff(0, std::ios_base::cur);
    last_ = direction;
}

}  // namespace kit::detail
