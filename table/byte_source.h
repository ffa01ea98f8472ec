// Where the bytes of a table or memo file come from. The readers parse
// through this only: a file is read with pread as needed, never mapped, and
// bytes in memory (a test, the fuzzer) are read the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace table {

class TByteSource {
public:
    virtual ~TByteSource() = default;

    // Reads up to n bytes at nOffset into buf; returns the count read, short
    // at the end or on a read error.
    virtual std::size_t ReadAt(std::uint64_t nOffset, void* buf, std::size_t n) const = 0;

    // The size now: a file may have shrunk or grown since it was opened.
    virtual std::uint64_t Size() const = 0;
};

// An open file, owned: closing it on destruction drops its locks too.
class TFileSource final : public TByteSource {
public:
    explicit TFileSource(int fd) : fd_(fd) {}
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::size_t ReadAt(std::uint64_t nOffset, void* buf, std::size_t n) const override;
    std::uint64_t Size() const override;  // 0 when it cannot be had

private:
    int fd_;
};

// Bytes held in memory, copied in.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t ReadAt(std::uint64_t nOffset, void* buf, std::size_t n) const override;
    std::uint64_t Size() const override { return bytes_.size(); }

private:
    std::string bytes_;
};

}  // namespace table
