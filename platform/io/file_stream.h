// A stream over a file on disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include "kit/stream.h"

namespace kit::detail {

class FileStream final : public Stream {
public:
    // Reading opens an existing file; writing alone creates or truncates; both open an existing
    // file for update. Null when the file cannot be opened that way.
    static std::shared_ptr<FileStream> open(const std::filesystem::path& path, bool readable,
                                            bool writeable);

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* buffer, std::size_t size) override;
    bool eof() override;
    // The buffered bytes are written out first: false when that or the close fails. Closing a
    // closed stream again loses nothing.
    bool close() override { return !file_.is_open() || file_.close() != nullptr; }

private:
    enum class Direction { none, reading, writing };
    // A file buffer, like a C file, needs a seek between reading and writing.
    void turn_to(Direction direction);

    std::filebuf file_;
    Direction last_ = Direction::none;
};

}  // namespace kit::detail
