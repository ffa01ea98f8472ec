#include "table/memo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "table/dbf.h"
#include "table/io.h"

namespace table {

using io::Le32;
using io::ReadAt;

namespace {

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Reads up to len bytes at off into a string, cut at end of file.
std::string ReadString(int fd, std::uint64_t off, std::uint64_t len) {
    struct stat st;
    if (len == 0 || ::fstat(fd, &st) != 0 || off >= static_cast<std::uint64_t>(st.st_size)) return {};
    len = std::min(len, static_cast<std::uint64_t>(st.st_size) - off);
    std::string s(static_cast<std::size_t>(len), '\0');
    s.resize(ReadAt(fd, s.data(), s.size(), off));
    return s;
}

}  // namespace

std::unique_ptr<TMemoFile> TMemoFile::Open(const std::string& cPath, const std::string& cFileName, Kind kind,
                                           bool lReadOnly, TOpenFailure& failure) {
    auto fail = [&](int os, std::string why) {
        failure = {kOpenErrorMemo, os, cFileName, std::move(why)};
        return nullptr;
    };
    int os = 0;
    std::string why;
    const int fd = OpenRegularFile(cPath, lReadOnly, os, why);
    if (fd < 0) return fail(os, std::move(why));
    std::unique_ptr<TMemoFile> m(new TMemoFile);
    m->fd_ = fd;
    m->kind_ = kind;
    unsigned char head[24] = {};
    std::size_t got = ReadAt(fd, head, sizeof head, 0);
    if (kind == Kind::Fpt) {
        if (got < 8) return fail(OS_INVALID_DATA, "memo file header is short");
        m->nBlockSize_ = (unsigned(head[6]) << 8) | head[7];
        if (m->nBlockSize_ == 0) return fail(OS_INVALID_DATA, "memo block size is 0");
    } else if (kind == Kind::Dbt4) {
        if (got >= 22) {
            unsigned bs = head[20] | (unsigned(head[21]) << 8);
            if (bs != 0) m->nBlockSize_ = bs;
        }
    }
    return m;
}

TMemoFile::~TMemoFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TMemoFile::Read(std::uint64_t nBlock, std::uint64_t nMax) const {
    nMax = std::min(nMax, kMaxMemo);
    if (nBlock == 0 || nMax == 0) return {};
    const std::uint64_t off = nBlock * nBlockSize_;  // < 10^10 * 2^16: no overflow
    switch (kind_) {
        case Kind::Dbt3: {
            // Text up to the first 0x1A.
            std::string s;
            unsigned char buf[512];
            while (s.size() < nMax) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, nMax - s.size()));
                std::size_t n = ReadAt(fd_, buf, want, off + s.size());
                const void* end = std::memchr(buf, 0x1A, n);
                if (end) {
                    s.append(reinterpret_cast<const char*>(buf), static_cast<const unsigned char*>(end) - buf);
                    break;
                }
                s.append(reinterpret_cast<const char*>(buf), n);
                if (n < want) break;
            }
            return s;
        }
        case Kind::Dbt4: {
            // FF FF 08 00, the length including these 8 bytes, then the text
            // which may end with 0x1F.
            unsigned char head[8];
            if (ReadAt(fd_, head, 8, off) < 8) return {};
            std::uint32_t len = Le32(head + 4);
            if (len <= 8) return {};
            std::string s = ReadString(fd_, off + 8, std::min<std::uint64_t>(len - 8, nMax));
            if (auto p = s.find('\x1f'); p != std::string::npos) s.resize(p);
            return s;
        }
        case Kind::Fpt: {
            // Type and length (big-endian), then the data.
            unsigned char head[8];
            if (ReadAt(fd_, head, 8, off) < 8) return {};
            return ReadString(fd_, off + 8, std::min<std::uint64_t>(Be32(head + 4), nMax));
        }
    }
    return {};
}

}  // namespace table
