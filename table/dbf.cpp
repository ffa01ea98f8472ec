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
#include "table/byte_source.h"
#include "table/codepage.h"
#include "table/io.h"
#include "table/memo.h"

namespace table {

using io::Le32;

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
            return OS_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return OS_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return OS_TOO_MANY_OPEN_FILES;
        case EAGAIN:
            return OS_SHARING_VIOLATION;
        default:
            return OS_GENERAL_FAILURE;
    }
}

namespace {

// Why a file of this kind is refused: code and reason.
int RefuseKind(mode_t mode, std::string& cReason) {
    if (S_ISDIR(mode)) {
        cReason = "is a directory";
        return OS_ACCESS_DENIED;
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

namespace {

// The numbers of the 32-byte table header that the reader keeps.
struct THeader {
    std::uint8_t nVersion = 0;
    std::uint32_t nRecCount = 0;
    std::uint32_t nHeaderLen = 0;
    std::uint32_t nRecordLen = 0;
};

// Takes a lock on the whole file: a read lock for a shared or read-only
// open, else a write lock. A file system without such locks is opened
// without. False with the system code and reason when refused.
bool LockTable(int fd, bool lShared, bool lReadOnly, int& nOsCode, std::string& cReason) {
    struct flock lk = {};
    lk.l_type = (lShared || lReadOnly) ? F_RDLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lk) == 0) return true;
    const int err = errno;
    if (err == EAGAIN || err == EACCES) {
        nOsCode = OS_SHARING_VIOLATION;
        cReason = "the table is in use by another";
        return false;
    }
    if (err == EINVAL || err == ENOLCK || err == EOPNOTSUPP) return true;
    nOsCode = OsCodeFromErrno(err);
    cReason = std::strerror(err);
    return false;
}

// Reads and checks the header: a known version, and lengths and a record
// count that the file's size holds. Empty, or why the header is refused.
std::string ParseHeader(const TByteSource& src, THeader& h) {
    const std::uint64_t fileSize = src.Size();
    unsigned char head[32];
    if (fileSize < 32 || src.ReadAt(0, head, 32) < 32) return "header is short";
    // The low three bits give the dBase level: 3 (dBase III and IV, FoxBASE)
    // and 5 (FoxPro 2) are read; 2 (dBase II) and 4 (dBase 7, whose field
    // descriptors are laid out otherwise) are not.
    const std::uint8_t v = head[0];
    if (!((v & 0x07) == 3 || (v & 0x07) == 5 || IsVisualFoxPro(v))) {
        char why[96];
        std::snprintf(why, sizeof why, "table format 0x%02X not supported: dBase III/IV and FoxPro tables are read",
                      unsigned(v));
        return why;
    }
    h.nVersion = v;
    h.nRecCount = Le32(head + 4);
    h.nHeaderLen = head[8] | (unsigned(head[9]) << 8);
    h.nRecordLen = head[10] | (unsigned(head[11]) << 8);
    if (h.nHeaderLen < 33 || h.nHeaderLen > fileSize) return "bad header length";
    if (h.nRecordLen < 1) return "bad record length";
    // The end-of-file position, RecCount() + 1, must fit a record number.
    if (h.nRecCount == UINT32_MAX) return "too many records";
    if (std::uint64_t(h.nHeaderLen) + std::uint64_t(h.nRecCount) * h.nRecordLen > fileSize)
        return "record count larger than the file holds";
    return {};
}

// Reads one 32-byte field descriptor d of a table of version v into f.
// Empty, or why it is refused: an unknown type, or a length the type cannot
// have.
std::string ParseField(const unsigned char* d, std::uint8_t v, TField& f) {
    f.cName = Cp437ToUtf8(d, strnlen(reinterpret_cast<const char*>(d), 11));
    f.cType = static_cast<char>(d[11]);
    f.nLen = d[16];
    f.nDec = d[17];
    if (f.cType == 'C') {  // long character fields keep the high byte in the decimals
        f.nLen |= f.nDec << 8;
        f.nDec = 0;
    }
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
            return why;
        }
    }
    f.lMemo = IsMemoField(f, v);
    if (!ok || f.nLen == 0 || (f.lMemo && f.nLen != 4 && f.nLen != 10)) return "bad length of field " + f.cName;
    return {};
}

// Reads the field descriptors, 32 bytes each from offset 32 up to a 0x0D
// inside the header, and checks that they fill the record. Empty, or why
// they are refused.
std::string ParseFieldDescriptors(const TByteSource& src, const THeader& h, std::vector<TField>& aFields) {
    std::vector<unsigned char> desc(h.nHeaderLen - 32);
    if (src.ReadAt(32, desc.data(), desc.size()) < desc.size()) return "header is short";
    unsigned offset = 0;
    std::size_t pos = 0;
    for (; pos < desc.size() && desc[pos] != 0x0D; pos += 32) {
        if (pos + 32 > desc.size()) return "field descriptors run past the header";
        TField f;
        if (std::string why = ParseField(desc.data() + pos, h.nVersion, f); !why.empty()) return why;
        f.nOffset = offset;
        offset += f.nLen;
        aFields.push_back(std::move(f));
    }
    // The terminator belongs to the header: a header length short of it would
    // shift every record.
    if (pos >= desc.size()) return "header ends inside the field descriptors";
    if (offset + 1 != h.nRecordLen) return "record length disagrees with the fields";
    return {};
}

// Opens the memo file beside the table cName (named as the program named
// it) for a table of version v: the extension MemoExtension(v) gives, else
// the other one when only that file exists.
std::unique_ptr<TMemoFile> OpenMemoBeside(const std::string& cName, std::uint8_t v, bool lReadOnly,
                                          TOpenFailure& failure) {
    std::string stem = cName;
    const std::size_t slash = stem.rfind('/');
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
    const char* first = MemoExtension(v);
    const char* second = IsFoxPro(v) ? ".dbt" : ".fpt";
    TResolvedName memoName = ResolveName(stem + first, first);
    struct stat st;
    if (::stat(memoName.cPath.c_str(), &st) != 0 && errno == ENOENT) {
        TResolvedName other = ResolveName(stem + second, second);
        if (::stat(other.cPath.c_str(), &st) == 0) memoName = other;
    }
    return TMemoFile::Open(memoName.cPath, memoName.cFileName, TMemoFile::KindOf(memoName.cPath, v), lReadOnly,
                           failure);
}

}  // namespace

const char* MemoExtension(std::uint8_t nVersion) { return IsFoxPro(nVersion) ? ".fpt" : ".dbt"; }

std::unique_ptr<TDbfFile> TDbfFile::Open(const std::string& cName, bool lShared, bool lReadOnly,
                                         TOpenFailure& failure) {
    const TResolvedName name = ResolveName(cName, ".dbf");
    int os = 0;
    std::string why;
    const int fd = OpenRegularFile(name.cPath, lReadOnly, os, why);
    std::unique_ptr<TFileSource> file(fd >= 0 ? new TFileSource(fd) : nullptr);
    if (!file || !LockTable(fd, lShared, lReadOnly, os, why)) {
        failure = {kOpenErrorTable, os, name.cFileName, std::move(why)};
        return nullptr;
    }
    auto openMemo = [&](std::uint8_t v, TOpenFailure& f) { return OpenMemoBeside(cName, v, lReadOnly, f); };
    return FromSource(std::move(file), name.cFileName, openMemo, failure);
}

std::unique_ptr<TDbfFile> TDbfFile::FromSource(std::unique_ptr<TByteSource> source, const std::string& cFileName,
                                               const TMemoOpener& openMemo, TOpenFailure& failure) {
    THeader h;
    std::vector<TField> aFields;
    std::string why = ParseHeader(*source, h);
    if (why.empty()) why = ParseFieldDescriptors(*source, h, aFields);
    if (!why.empty()) {
        failure = {kOpenErrorTable, OS_INVALID_DATA, cFileName, std::move(why)};
        return nullptr;
    }
    std::unique_ptr<TDbfFile> t(new TDbfFile);
    t->source_ = std::move(source);
    t->cFileName_ = cFileName;
    t->nRecCount_ = h.nRecCount;
    t->nHeaderLen_ = h.nHeaderLen;
    t->nRecordLen_ = h.nRecordLen;
    t->aFields_ = std::move(aFields);
    t->nBlockRecords_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kCacheBytes / h.nRecordLen));
    const bool hasMemo = std::any_of(t->aFields_.begin(), t->aFields_.end(), [](const TField& f) { return f.lMemo; });
    if (hasMemo && !(t->memo_ = openMemo(h.nVersion, failure))) return nullptr;
    return t;
}

TDbfFile::~TDbfFile() = default;

bool TDbfFile::LoadBlock(std::uint32_t n) const {
    const std::uint32_t first = n - (n - 1) % nBlockRecords_;
    const std::uint32_t want = std::min(nBlockRecords_, nRecCount_ - first + 1);
    cache_.resize(std::size_t(nBlockRecords_) * nRecordLen_);
    const std::uint64_t off = nHeaderLen_ + std::uint64_t(first - 1) * nRecordLen_;
    const std::size_t got = source_->ReadAt(off, cache_.data(), std::size_t(want) * nRecordLen_);
    // A short read (the file ends inside the block, or a read error) keeps
    // the whole records read; each of the others is read again when asked for.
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

namespace {

// Stored text as it is, without trailing blanks and NULs.
void DecodeRaw(const unsigned char* p, std::size_t n, std::string& out) {
    AppendCp437AsUtf8(p, TrimmedEnd(p, n, true), out);
}

// C, V: the stored text without trailing blanks and NULs, of at most
// nMaxBytes bytes.
void DecodeText(const unsigned char* p, std::size_t n, std::size_t nMaxBytes, std::string& out) {
    AppendCp437AsUtf8(p, std::min(TrimmedEnd(p, n, true), nMaxBytes), out);
}

// N, F: the stored text without surrounding blanks.
void DecodeNumber(const unsigned char* p, std::size_t n, std::string& out) {
    std::size_t b = 0;
    const std::size_t e = TrimmedEnd(p, n, false);
    while (b < e && p[b] == ' ') ++b;
    AppendCp437AsUtf8(p + b, e - b, out);
}

// D (8 bytes): "YYYY-MM-DD" for a valid date, nothing for a blank one, the
// stored text for anything else.
void DecodeDate(const unsigned char* p, std::string& out) {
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
        const int y = num(0, 4), m = num(4, 2), d = num(6, 2);
        if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m)) {
            AppendDate(y, m, d, out);
            return;
        }
    }
    DecodeRaw(p, 8, out);
}

// L (1 byte): "T", "F", nothing for unknown, another byte as stored.
void DecodeLogical(const unsigned char* p, std::string& out) {
    switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': out += 'T'; return;
        case 'F': case 'f': case 'N': case 'n': out += 'F'; return;
        case '?': case ' ': return;
        default: DecodeRaw(p, 1, out); return;
    }
}

// I, + (4 bytes): a signed 32-bit integer.
void DecodeInteger(const unsigned char* p, std::string& out) {
    out += std::to_string(static_cast<std::int32_t>(Le32(p)));
}

std::uint64_t Le64(const unsigned char* p) { return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32); }

// Y (8 bytes): a signed 64-bit count of ten-thousandths, with 4 decimals.
void DecodeCurrency(const unsigned char* p, std::string& out) {
    const std::uint64_t u = Le64(p);
    const bool negative = static_cast<std::int64_t>(u) < 0;
    const std::uint64_t mag = negative ? 0 - u : u;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", (unsigned long long)(mag / 10000),
                  (unsigned long long)(mag % 10000));
    out += buf;
}

// O, and B of Visual FoxPro (8 bytes): a double.
void DecodeDouble(const unsigned char* p, std::string& out) {
    const std::uint64_t u = Le64(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    AppendDouble(d, out);
}

// T, @ (8 bytes): a Julian day and milliseconds since midnight, shown as
// "YYYY-MM-DD HH:MM:SS" for years 1..9999, nothing otherwise.
void DecodeDateTime(const unsigned char* p, std::string& out) {
    if (TrimmedEnd(p, 8, false) == 0) return;
    const std::uint32_t day = Le32(p), ms = Le32(p + 4);
    // Julian day 2440588 is 1970-01-01.
    if (day < 1721426 || day > 5373484) return;
    const std::uint32_t s = ms / 1000;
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
}

// 0: the bytes in hex.
void DecodeHex(const unsigned char* p, std::size_t n, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t k = 0; k < n; ++k) {
        out.push_back(hex[p[k] >> 4]);
        out.push_back(hex[p[k] & 15]);
    }
}

// The block number of a memo field: 4 bytes binary, or 10 of decimal text
// between blanks or NULs. 0 when there is none.
std::uint64_t MemoBlock(const unsigned char* p, std::size_t n) {
    if (n == 4) return Le32(p);
    std::uint64_t block = 0;
    std::size_t b = 0;
    const std::size_t e = TrimmedEnd(p, n, true);
    while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
    for (std::size_t k = b; k < e; ++k) {
        if (p[k] < '0' || p[k] > '9') return 0;  // not a block number
        block = block * 10 + (p[k] - '0');
    }
    return block;
}

}  // namespace

void TDbfFile::DecodeMemo(const unsigned char* p, std::size_t n, std::string& out, std::size_t nMaxBytes) const {
    const std::uint64_t block = MemoBlock(p, n);
    if (!memo_ || block == 0) return;
    const std::string m = memo_->Read(block, nMaxBytes);
    AppendCp437AsUtf8(reinterpret_cast<const unsigned char*>(m.data()), m.size(), out);
}

void TDbfFile::Decode(const unsigned char* rec, const TField& f, std::string& out, std::size_t nMaxBytes) const {
    const unsigned char* p = rec + 1 + f.nOffset;
    const std::size_t n = f.nLen;
    if (f.lMemo) return DecodeMemo(p, n, out, nMaxBytes);
    switch (f.cType) {
        case 'C': case 'V': return DecodeText(p, n, nMaxBytes, out);
        case 'N': case 'F': return DecodeNumber(p, n, out);
        case 'D': return DecodeDate(p, out);
        case 'L': return DecodeLogical(p, out);
        case 'I': case '+': return DecodeInteger(p, out);
        case 'Y': return DecodeCurrency(p, out);
        case 'O': case 'B': return DecodeDouble(p, out);
        case 'T': case '@': return DecodeDateTime(p, out);
        case '0': return DecodeHex(p, n, out);
        default: return DecodeRaw(p, n, out);
    }
}

TFieldShape FieldShape(const TField& f) {
    using Chars = TFieldShape::Chars;
    const unsigned len = f.nLen;
    // A binary memo keeps the right alignment of the type letter it shares
    // with the Visual FoxPro double.
    if (f.lMemo) return {f.cType == 'B', true, Chars::Text, static_cast<std::size_t>(TMemoFile::kMaxMemo)};
    switch (f.cType) {
        case 'D': return {false, false, Chars::Date, 10};
        case 'T': case '@': return {false, false, Chars::DateTime, 19};
        case 'L': return {false, false, Chars::Logical, 1};
        case 'N': case 'F': return {true, false, Chars::Number, len};
        case 'I': case '+': return {true, false, Chars::Number, 11};  // -2147483648
        case 'Y': return {true, false, Chars::Number, 21};            // -922337203685477.5808
        case 'O': case 'B': return {true, false, Chars::Float, 24};   // -1.7976931348623157e+308
        case '0': return {false, false, Chars::Hex, 2 * std::size_t(len)};
        default: return {false, false, Chars::Text, len};
    }
}

}  // namespace table
