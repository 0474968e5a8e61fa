// A read-only stream over bytes in memory: a registered asset or a downloaded body.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "kit/stream.h"

namespace kit::detail {

class MemoryStream final : public Stream {
public:
    // Borrows the bytes: they must outlive the stream (registered assets do).
    explicit MemoryStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Owns the bytes.
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : owned_(std::move(bytes)), bytes_(owned_) {}
    // bytes_ may point into owned_, so a copy would read the original's storage.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void*, std::size_t) override { return 0; }
    bool eof() override { return position_ >= bytes_.size(); }
    bool close() override;

private:
    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace kit::detail
