#include "table/dbf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "kit/core/names.h"
#include "table/codepage.h"
#include "table/io.h"
#include "table/memo.h"

namespace table {

using io::Le32;
using io::ReadAt;

namespace {

constexpr std::size_t kCacheBytes = 64 * 1024;

bool IsFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB; }
bool IsVisualFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

bool IsMemoField(const TField& f, std::uint8_t version) {
    return f.cType == 'M' || f.cType == 'G' || f.cType == 'P' || (f.cType == 'B' && !IsVisualFoxPro(version));
}

std::size_t TrimmedEnd(const unsigned char* p, std::size_t n, bool nul) {
    while (n > 0 && (p[n - 1] == ' ' || (nul && p[n - 1] == 0))) --n;
    return n;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Appends v as exactly `digits` decimal digits (v >= 0, v < 10^digits).
void AppendDigits(unsigned v, int digits, std::string& out) {
    char buf[4];
    for (int k = digits - 1; k >= 0; --k, v /= 10) buf[k] = static_cast<char>('0' + v % 10);
    out.append(buf, static_cast<std::size_t>(digits));
}

// "YYYY-MM-DD" for a valid date of years 1..9999.
void AppendDate(int y, int m, int d, std::string& out) {
    AppendDigits(static_cast<unsigned>(y), 4, out);
    out.push_back('-');
    AppendDigits(static_cast<unsigned>(m), 2, out);
    out.push_back('-');
    AppendDigits(static_cast<unsigned>(d), 2, out);
}

// Civil date from a day count since 1970-01-01.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

void AppendDouble(double v, std::string& out) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

int OsCodeFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return 2;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;
        case EMFILE:
        case ENFILE:
            return 4;
        case EAGAIN:
            return 32;
        default:
            return 31;  // general failure
    }
}

namespace {

// Why a file of this kind is refused: code and reason.
int RefuseKind(mode_t mode, std::string& cReason) {
    if (S_ISDIR(mode)) {
        cReason = "is a directory";
        return 5;
    }
    const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of an unknown kind";
    cReason = std::string("not a regular file (") + kind + ")";
    return OS_NOT_SUPPORTED;
}

}  // namespace

int OpenRegularFile(const std::string& cPath, bool lReadOnly, int& nOsCode, std::string& cReason) {
    struct stat st;
    if (::stat(cPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        nOsCode = RefuseKind(st.st_mode, cReason);
        return -1;
    }
    // O_NONBLOCK: the open of a FIFO or a device swapped in meanwhile must
    // not wait; the descriptor is checked before anything is read.
    const int fd = ::open(cPath.c_str(), (lReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        nOsCode = OsCodeFromErrno(err);
        cReason = std::strerror(err);
        return -1;
    }
    int flags = 0;
    if (::fstat(fd, &st) != 0 || (flags = ::fcntl(fd, F_GETFL)) < 0) {
        const int err = errno;
        ::close(fd);
        nOsCode = OsCodeFromErrno(err);
        cReason = std::strerror(err);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        nOsCode = RefuseKind(st.st_mode, cReason);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

TResolvedName ResolveName(const std::string& cName, const char* defaultExt) {
    std::string dir, base = cName;
    if (auto slash = cName.rfind('/'); slash != std::string::npos) {
        dir = cName.substr(0, slash + 1);
        base = cName.substr(slash + 1);
    }
    if (base.find('.') == std::string::npos) base += defaultExt;
    TResolvedName r{dir + base, base};
    struct stat st;
    if (::stat(r.cPath.c_str(), &st) == 0 || errno != ENOENT) return r;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return r;
    std::string best;
    while (dirent* e = ::readdir(d)) {
        if (kit::SameName(base, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    ::closedir(d);
    if (!best.empty()) r.cPath = dir + best;
    return r;
}

std::unique_ptr<TDbfFile> TDbfFile::Open(const std::string& cName, bool lShared, bool lReadOnly,
                                         TOpenFailure& failure) {
    const TResolvedName name = ResolveName(cName, ".dbf");
    auto fail = [&](int os, std::string why) {
        failure = {kOpenErrorTable, os, name.cFileName, std::move(why)};
        return nullptr;
    };
    int os = 0;
    std::string why;
    const int fd = OpenRegularFile(name.cPath, lReadOnly, os, why);
    if (fd < 0) return fail(os, std::move(why));
    std::unique_ptr<TDbfFile> t(new TDbfFile);
    t->fd_ = fd;
    t->cFileName_ = name.cFileName;

    struct flock lk = {};
    lk.l_type = (lShared || lReadOnly) ? F_RDLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
        int err = errno;
        if (err == EAGAIN || err == EACCES) return fail(32, "the table is in use by another");
        if (err != EINVAL && err != ENOLCK && err != EOPNOTSUPP) return fail(OsCodeFromErrno(err), std::strerror(err));
    }

    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(OsCodeFromErrno(errno), std::strerror(errno));
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);

    unsigned char head[32];
    if (fileSize < 32 || ReadAt(fd, head, 32, 0) < 32) return fail(OS_INVALID_DATA, "header is short");
    const std::uint8_t v = head[0];
    if (!((v & 0x07) == 3 || (v & 0x07) == 4 || (v & 0x07) == 5 || IsVisualFoxPro(v)))
        return fail(OS_INVALID_DATA, "not a dBase III/IV or FoxPro table");
    t->nVersion_ = v;
    t->nRecCount_ = Le32(head + 4);
    t->nHeaderLen_ = head[8] | (unsigned(head[9]) << 8);
    t->nRecordLen_ = head[10] | (unsigned(head[11]) << 8);
    if (t->nHeaderLen_ < 33 || t->nHeaderLen_ > fileSize) return fail(OS_INVALID_DATA, "bad header length");
    if (t->nRecordLen_ < 1) return fail(OS_INVALID_DATA, "bad record length");
    // The end-of-file position, RecCount() + 1, must fit a record number.
    if (t->nRecCount_ == UINT32_MAX) return fail(OS_INVALID_DATA, "too many records");
    if (std::uint64_t(t->nHeaderLen_) + std::uint64_t(t->nRecCount_) * t->nRecordLen_ > fileSize)
        return fail(OS_INVALID_DATA, "record count larger than the file holds");

    // Field descriptors: 32 bytes each from offset 32 up to a 0x0D.
    std::vector<unsigned char> desc(t->nHeaderLen_ - 32);
    if (ReadAt(fd, desc.data(), desc.size(), 32) < desc.size()) return fail(OS_INVALID_DATA, "header is short");
    unsigned offset = 0;
    bool hasMemo = false;
    std::size_t pos = 0;
    for (; pos < desc.size() && desc[pos] != 0x0D; pos += 32) {
        if (pos + 32 > desc.size()) return fail(OS_INVALID_DATA, "field descriptors run past the header");
        const unsigned char* d = desc.data() + pos;
        TField f;
        f.cName = Cp437ToUtf8(d, strnlen(reinterpret_cast<const char*>(d), 11));
        f.cType = static_cast<char>(d[11]);
        f.nLen = d[16];
        f.nDec = d[17];
        if (f.cType == 'C') {
            f.nLen |= f.nDec << 8;
            f.nDec = 0;
        }
        f.nOffset = offset;
        bool ok = true;
        switch (f.cType) {
            case 'C': case 'N': case 'F': case 'V': case '0': case 'M': case 'G': case 'P':
                break;
            case 'D': ok = f.nLen == 8; break;
            case 'L': ok = f.nLen == 1; break;
            case 'I': case '+': ok = f.nLen == 4; break;
            case 'Y': case 'T': case '@': case 'O': ok = f.nLen == 8; break;
            case 'B': ok = !IsVisualFoxPro(v) || f.nLen == 8; break;
            default: {
                char why[64];
                std::snprintf(why, sizeof why, "unsupported field type 0x%02X", unsigned(d[11]));
                return fail(OS_INVALID_DATA, why);
            }
        }
        if (!ok || f.nLen == 0) return fail(OS_INVALID_DATA, "bad length of field " + f.cName);
        if (IsMemoField(f, v)) {
            if (f.nLen != 4 && f.nLen != 10) return fail(OS_INVALID_DATA, "bad length of field " + f.cName);
            hasMemo = true;
        }
        offset += f.nLen;
        t->aFields_.push_back(std::move(f));
    }
    // The terminator belongs to the header: a header length short of it would
    // shift every record.
    if (pos >= desc.size()) return fail(OS_INVALID_DATA, "header ends inside the field descriptors");
    if (offset + 1 != t->nRecordLen_) return fail(OS_INVALID_DATA, "record length disagrees with the fields");

    if (hasMemo) {
        // The memo file beside the table: named after the table as the program
        // named it, .fpt for FoxPro tables and .dbt otherwise (the other
        // extension is tried next).
        std::string stem = cName;
        std::size_t slash = stem.rfind('/');
        std::size_t dot = stem.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
        const char* first = IsFoxPro(v) ? ".fpt" : ".dbt";
        const char* second = IsFoxPro(v) ? ".dbt" : ".fpt";
        TResolvedName memoName = ResolveName(stem + first, first);
        struct stat ms;
        if (::stat(memoName.cPath.c_str(), &ms) != 0 && errno == ENOENT) {
            TResolvedName other = ResolveName(stem + second, second);
            if (::stat(other.cPath.c_str(), &ms) == 0) memoName = other;
        }
        const std::string& p = memoName.cPath;
        bool fpt = p.size() >= 4 && kit::SameName(p.substr(p.size() - 4), ".fpt");
        TMemoFile::Kind kind = fpt ? TMemoFile::Kind::Fpt
                                   : (v == 0x83 ? TMemoFile::Kind::Dbt3 : TMemoFile::Kind::Dbt4);
        t->memo_ = TMemoFile::Open(memoName.cPath, memoName.cFileName, kind, lReadOnly, failure);
        if (!t->memo_) return nullptr;
    }

    t->nBlockRecords_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kCacheBytes / t->nRecordLen_));
    return t;
}

TDbfFile::~TDbfFile() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

bool TDbfFile::LoadBlock(std::uint32_t n) const {
    const std::uint32_t first = n - (n - 1) % nBlockRecords_;
    const std::uint32_t want = std::min(nBlockRecords_, nRecCount_ - first + 1);
    cache_.resize(std::size_t(nBlockRecords_) * nRecordLen_);
    const std::uint64_t off = nHeaderLen_ + std::uint64_t(first - 1) * nRecordLen_;
    std::size_t got = ReadAt(fd_, cache_.data(), std::size_t(want) * nRecordLen_, off);
    nCacheFirst_ = first;
    nCacheCount_ = static_cast<std::uint32_t>(got / nRecordLen_);
    return n - first < nCacheCount_;
}

const unsigned char* TDbfFile::Record(std::uint32_t n) const {
    if (n < 1 || n > nRecCount_) return nullptr;
    if (n < nCacheFirst_ || n - nCacheFirst_ >= nCacheCount_) {
        if (!LoadBlock(n)) return nullptr;
    }
    return cache_.data() + std::size_t(n - nCacheFirst_) * nRecordLen_;
}

bool TDbfFile::Deleted(std::uint32_t n) const {
    const unsigned char* r = Record(n);
    return r && r[0] == '*';
}

std::string TDbfFile::FieldText(std::uint32_t n, std::size_t i) const {
    std::string s;
    FieldText(n, i, s);
    return s;
}

void TDbfFile::FieldText(std::uint32_t n, std::size_t i, std::string& out, std::size_t nMaxBytes) const {
    out.clear();
    if (i >= aFields_.size()) return;
    const unsigned char* r = Record(n);
    if (!r) return;
    Decode(r, aFields_[i], out, nMaxBytes);
}

void TDbfFile::Decode(const unsigned char* rec, const TField& f, std::string& out, std::size_t nMaxBytes) const {
    const unsigned char* p = rec + 1 + f.nOffset;
    std::size_t n = f.nLen;
    auto raw = [&] { AppendCp437AsUtf8(p, TrimmedEnd(p, n, true), out); };
    if (IsMemoField(f, nVersion_)) {
        std::uint64_t block = 0;
        if (n == 4) {
            block = Le32(p);
        } else {
            std::size_t b = 0, e = TrimmedEnd(p, n, true);
            while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
            for (std::size_t k = b; k < e; ++k) {
                if (p[k] < '0' || p[k] > '9') return;  // not a block number
                block = block * 10 + (p[k] - '0');
            }
        }
        if (memo_ && block > 0) {
            std::string m = memo_->Read(block, nMaxBytes);
            AppendCp437AsUtf8(reinterpret_cast<const unsigned char*>(m.data()), m.size(), out);
        }
        return;
    }
    switch (f.cType) {
        case 'C':
        case 'V':
            AppendCp437AsUtf8(p, std::min(TrimmedEnd(p, n, true), nMaxBytes), out);
            return;
        case 'N':
        case 'F': {
            std::size_t b = 0, e = TrimmedEnd(p, n, false);
            while (b < e && p[b] == ' ') ++b;
            AppendCp437AsUtf8(p + b, e - b, out);
            return;
        }
        case 'D': {
            bool digits = true, blank = true;
            for (std::size_t k = 0; k < 8; ++k) {
                digits = digits && p[k] >= '0' && p[k] <= '9';
                blank = blank && (p[k] == ' ' || p[k] == '0');
            }
            if (blank) return;
            if (digits) {
                auto num = [&](int a, int len) {
                    int x = 0;
                    for (int k = a; k < a + len; ++k) x = x * 10 + (p[k] - '0');
                    return x;
                };
                int y = num(0, 4), m = num(4, 2), d = num(6, 2);
                if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m)) {
                    AppendDate(y, m, d, out);
                    return;
                }
            }
            raw();
            return;
        }
        case 'L':
            switch (p[0]) {
                case 'T': case 't': case 'Y': case 'y': out = "T"; return;
                case 'F': case 'f': case 'N': case 'n': out = "F"; return;
                case '?': case ' ': return;
                default: raw(); return;
            }
        case 'I':
        case '+':
            out = std::to_string(static_cast<std::int32_t>(Le32(p)));
            return;
        case 'Y': {
            std::uint64_t u = Le32(p) | (std::uint64_t(Le32(p + 4)) << 32);
            std::int64_t v = static_cast<std::int64_t>(u);
            std::uint64_t mag = v < 0 ? 0 - u : u;
            char buf[40];
            std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v < 0 ? "-" : "", (unsigned long long)(mag / 10000),
                          (unsigned long long)(mag % 10000));
            out = buf;
            return;
        }
        case 'O':
        case 'B': {
            std::uint64_t u = Le32(p) | (std::uint64_t(Le32(p + 4)) << 32);
            double d;
            std::memcpy(&d, &u, sizeof d);
            AppendDouble(d, out);
            return;
        }
        case 'T':
        case '@': {
            if (TrimmedEnd(p, 8, false) == 0) return;
            std::uint32_t day = Le32(p), ms = Le32(p + 4);
            // Julian day 2440588 is 1970-01-01; years 1..9999 only.
            if (day < 1721426 || day > 5373484) return;
            std::uint32_t s = ms / 1000;
            int y, m, d;
            CivilFromDays(static_cast<long long>(day) - 2440588 + s / 86400, y, m, d);
            if (y > 9999) return;
            AppendDate(y, m, d, out);
            out.push_back(' ');
            AppendDigits((s / 3600) % 24, 2, out);
            out.push_back(':');
            AppendDigits((s / 60) % 60, 2, out);
            out.push_back(':');
            AppendDigits(s % 60, 2, out);
            return;
        }
        case '0': {
            static const char hex[] = "0123456789ABCDEF";
            for (std::size_t k = 0; k < n; ++k) {
                out.push_back(hex[p[k] >> 4]);
                out.push_back(hex[p[k] & 15]);
            }
            return;
        }
        default:
            raw();
            return;
    }
}

}  // namespace table
