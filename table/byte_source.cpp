/*
 * Reads at an offset from an owned descriptor or from an in-memory string, each returning how many
 * bytes came back.
 */
#include "table/byte_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace table {

TFileSource::~TFileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileSource::ReadAt(std::uint64_t nOffset, void* buf, std::size_t n) const {
    std::size_t done = 0;
    auto* p = static_cast<unsigned char*>(buf);
    while (done < n) {
        const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(nOffset + done));
        // An interrupted read is retried; an error or end of file (0) ends the loop with the short
        // count.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::uint64_t TFileSource::Size() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::size_t TMemorySource::ReadAt(std::uint64_t nOffset, void* buf, std::size_t n) const {
    // An offset at or past the end reads nothing; otherwise n is cut to what remains, so 10 bytes
    // at offset 7 give at most 3.
    if (nOffset >= bytes_.size()) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - nOffset));
    std::memcpy(buf, bytes_.data() + nOffset, n);
    return n;
}

}  // namespace table
