/*
 * Reads memo text on demand from a byte source in three layouts. FromSource reads at most 24
 * header bytes to fix the block size, and Open first opens a regular file for it. Read turns a
 * block number into an offset and clamps the bound to kMaxMemo. It hands both to the reader of the
 * file's kind, which stops at the end of the file, at its terminator or stored length, and at the
 * bound.
 */
#include "table/memo.h"

#include <algorithm>
#include <cstring>

#include "kit/core/names.h"
#include "table/byte_source.h"
#include "table/dbf.h"
#include "table/io.h"

namespace table {

using io::Be32;
using io::Le32;

// Any path not ending in .fpt goes by the version byte: only 0x83 gives the dBase III layout, and
// every other version the dBase IV one.
TMemoFile::Kind TMemoFile::KindOf(const std::string& cPath, std::uint8_t nVersion) {
    if (cPath.size() >= 4 && kit::SameName(cPath.substr(cPath.size() - 4), ".fpt")) return Kind::Fpt;
    return nVersion == 0x83 ? Kind::Dbt3 : Kind::Dbt4;
}

std::unique_ptr<TMemoFile> TMemoFile::Open(const std::string& cPath, const std::string& cFileName, Kind kind,
                                           bool lReadOnly, TOpenFailure& failure) {
    int os = 0;
    std::string why;
    const int fd = OpenRegularFile(cPath, lReadOnly, os, why);
    if (fd < 0) {
        failure = {kOpenErrorMemo, os, cFileName, std::move(why)};
        return nullptr;
    }
    return FromSource(std::make_unique<TFileSource>(fd), cFileName, kind, failure);
}

std::unique_ptr<TMemoFile> TMemoFile::FromSource(std::unique_ptr<TByteSource> source, const std::string& cFileName,
                                                 Kind kind, TOpenFailure& failure) {
    std::unique_ptr<TMemoFile> m(new TMemoFile);
    // Zeroed so that a short read leaves zeros; got says how many bytes are real.
    unsigned char head[24] = {};
    const std::size_t got = source->ReadAt(0, head, sizeof head);
    m->source_ = std::move(source);
    m->kind_ = kind;
    if (kind == Kind::Fpt) {
        auto fail = [&](const char* why) {
            failure = {kOpenErrorMemo, OS_INVALID_DATA, cFileName, why};
            return nullptr;
        };
        if (got < 8) return fail("memo file header is short");
        // Big-endian at bytes 6 and 7: 00 40 gives 64-byte blocks.
        m->nBlockSize_ = (unsigned(head[6]) << 8) | head[7];
        if (m->nBlockSize_ == 0) return fail("memo block size is 0");
    } else if (kind == Kind::Dbt4 && got >= 22) {
        const unsigned bs = head[20] | (unsigned(head[21]) << 8);
        if (bs != 0) m->nBlockSize_ = bs;
    }
    return m;
}

TMemoFile::~TMemoFile() = default;

std::string TMemoFile::Read(std::uint64_t nBlock, std::uint64_t nMax) const {
    nMax = std::min(nMax, kMaxMemo);
    // Block 0 means the field has no memo.
    if (nBlock == 0 || nMax == 0) return {};
    const std::uint64_t off = nBlock * nBlockSize_;  // < 10^10 * 2^16: no overflow
    switch (kind_) {
        case Kind::Dbt3: return ReadDbt3(off, nMax);
        case Kind::Dbt4: return ReadDbt4(off, nMax);
        case Kind::Fpt: return ReadFpt(off, nMax);
    }
    return {};
}

// Text up to the first 0x1A.
std::string TMemoFile::ReadDbt3(std::uint64_t off, std::uint64_t nMax) const {
    std::string s;
    unsigned char buf[512];
    // Reads 512 bytes at a time; with nMax 700 the reads ask for 512, then 188.
    while (s.size() < nMax) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, nMax - s.size()));
        const std::size_t n = source_->ReadAt(off + s.size(), buf, want);
        if (const void* end = std::memchr(buf, 0x1A, n)) {
            s.append(reinterpret_cast<const char*>(buf), static_cast<const unsigned char*>(end) - buf);
            break;
        }
        s.append(reinterpret_cast<const char*>(buf), n);
        // A short read means the end of the file.
        if (n < want) break;
    }
    return s;
}

// FF FF 08 00, the length including these 8 bytes, then the text which may
// end with 0x1F.
std::string TMemoFile::ReadDbt4(std::uint64_t off, std::uint64_t nMax) const {
    unsigned char head[8];
    if (source_->ReadAt(off, head, 8) < 8) return {};
    const std::uint32_t len = Le32(head + 4);
    // The length counts the 8-byte header: 20 gives 12 bytes of text, and 8 or less gives none.
    if (len <= 8) return {};
    std::string s = ReadString(off + 8, std::min<std::uint64_t>(len - 8, nMax));
    if (auto p = s.find('\x1f'); p != std::string::npos) s.resize(p);
    return s;
}

// Type and length (big-endian), then the data.
std::string TMemoFile::ReadFpt(std::uint64_t off, std::uint64_t nMax) const {
    unsigned char head[8];
    if (source_->ReadAt(off, head, 8) < 8) return {};
    // Bytes 0 to 3, the type, are not looked at.
    return ReadString(off + 8, std::min<std::uint64_t>(Be32(head + 4), nMax));
}

std::string TMemoFile::ReadString(std::uint64_t off, std::uint64_t len) const {
    const std::uint64_t size = source_->Size();
    // Checking the size first keeps a damaged length from allocating more than the file holds; the
    // resize drops whatever a file shrunk since then no longer returns.
    if (len == 0 || off >= size) return {};
    len = std::min(len, size - off);
    std::string s(static_cast<std::size_t>(len), '\0');
    s.resize(source_->ReadAt(off, s.data(), s.size()));
    return s;
}

}  // namespace table
