// One DBF table file and its memo file, read on demand.
//
// Open reads the header and the field descriptors only; records are read
// through a byte source (pread on the file, or bytes in memory) into a small
// block cache when asked for, and served from it until Refresh() or a read
// outside that block. Nothing of the file is trusted: a header that does not
// hold together is refused at open, and a record or memo that the file does
// not hold when it is read (a file truncated after open, a memo block past
// the end) reads as empty values. The file is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "table/errors.h"

namespace table {

struct TField {
    std::string cName;      // as stored up to the first NUL, in UTF-8
    char cType = 'C';       // C N F D L M I + Y T @ O B G P V 0
    unsigned nLen = 0;      // bytes in the record
    unsigned nDec = 0;      // decimals (0 for C)
    unsigned nOffset = 0;   // offset in the record, after the deletion flag
    bool lMemo = false;     // holds a memo block number: M G P, and B outside Visual FoxPro
};

// How the display text of a field looks (see TDbfFile::FieldText): what a
// column is aligned and sized by.
struct TFieldShape {
    // The characters of the widest text of a well-formed value (a damaged
    // one is shown as stored).
    enum class Chars {
        Text,      // any character
        Number,    // digits, '-' and '.'
        Float,     // digits, '-', '.', 'e' and '+'
        Hex,       // digits and 'A' to 'F'
        Date,      // "YYYY-MM-DD", digits
        DateTime,  // "YYYY-MM-DD HH:MM:SS", digits
        Logical,   // 'T' or 'F'
    };
    bool lRight = false;  // numbers: right-aligned
    bool lMemo = false;   // text from the memo file, as long as a memo may be
    Chars eChars = Chars::Text;
    std::size_t nChars = 0;  // the most characters the text has
};

// The shape of the texts f can have.
TFieldShape FieldShape(const TField& f);

// Why an open failed.
struct TOpenFailure {
    int nSubCode = kOpenErrorTable;  // 1001 table, 1002 memo
    int nOsCode = 0;                 // 2, 5, 32, OS_INVALID_DATA, ...
    std::string cFileName;           // the file that failed, without directory
    std::string cReason;             // a readable reason, e.g. "record length disagrees with the fields"
};

// A file name resolved for opening.
struct TResolvedName {
    std::string cPath;      // what to open
    std::string cFileName;  // the name as the program gave it, extension added, without directory
};

// Resolves a table or memo name: without an extension, defaultExt is added;
// without a directory, the working directory is meant. Letter case: the name
// exactly as given is used when it exists; otherwise a file in that directory
// whose name equals it ignoring ASCII letter case (the first in byte order
// when several do); otherwise the name as given (whose open then fails).
TResolvedName ResolveName(const std::string& cName, const char* defaultExt);

// Maps an errno of open() to a system code (2, 5, ...).
int OsCodeFromErrno(int err);

// Opens a table or memo file for reading, and for writing too unless
// lReadOnly, close-on-exec. Only a regular file is kept: a directory is
// refused with 5, anything else (a FIFO, a device, a socket) with
// OS_NOT_SUPPORTED, before a byte is read from it; the kind is looked at
// before the open as well, so such a file is normally not opened at all. The
// open itself neither blocks (a FIFO without a writer) nor takes a
// controlling terminal. Returns the descriptor, or -1 with nOsCode and
// cReason set.
int OpenRegularFile(const std::string& cPath, bool lReadOnly, int& nOsCode, std::string& cReason);

class TByteSource;
class TMemoFile;

// The memo file of a table that has memo fields, given the table's version:
// the memo file, or nullptr with failure filled.
using TMemoOpener = std::function<std::unique_ptr<TMemoFile>(std::uint8_t nVersion, TOpenFailure& failure)>;

// The extension of the memo file a table of version nVersion names first:
// ".fpt" for FoxPro tables, ".dbt" for the others.
const char* MemoExtension(std::uint8_t nVersion);

class TDbfFile {
public:
    // Opens the table (and its memo file when it has memo fields). Read-only
    // opens use O_RDONLY, read-write opens O_RDWR (so a table the user may
    // not write fails with 5), though nothing is ever written. Sharing: an
    // open file description lock on the whole table file, a read lock for a
    // shared open and a write lock for an exclusive read-write open; an
    // exclusive read-only open has no write access to lock with and takes a
    // read lock. A conflicting lock is 32. Returns nullptr and fills failure
    // when the open fails.
    static std::unique_ptr<TDbfFile> Open(const std::string& cName, bool lShared, bool lReadOnly,
                                          TOpenFailure& failure);
    // Reads a table's header and field descriptors from source, refusing
    // what Open refuses, and opens its memo file with openMemo when it has
    // memo fields. cFileName names the table in failures.
    static std::unique_ptr<TDbfFile> FromSource(std::unique_ptr<TByteSource> source, const std::string& cFileName,
                                                const TMemoOpener& openMemo, TOpenFailure& failure);
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    const std::vector<TField>& Fields() const { return aFields_; }
    std::uint32_t RecCount() const { return nRecCount_; }
    const std::string& FileName() const { return cFileName_; }

    // The stored bytes of record n (1..RecCount()): the deletion flag, then
    // the fields. nullptr when n is out of range or the record cannot be read.
    // The pointer is valid until the next call on this object.
    const unsigned char* Record(std::uint32_t n) const;

    bool Deleted(std::uint32_t n) const;

    // Forgets the cached records: the next read reads the file as it is then,
    // so records it no longer holds read empty whatever was cached. A reader
    // that comes back to records it read before, as a grid repainting its
    // rows does, calls this once per pass (one block read again: 1.4 us of
    // the 12 us a paint's reads take); a scan needs none, as it reads each
    // block when it gets there.
    void Refresh() const { nCacheCount_ = 0; }

    // Display text (UTF-8) of field i of record n; empty when unreadable.
    //  C, V   stored text without trailing blanks and NULs
    //  N, F   stored text without surrounding blanks
    //  D      "YYYY-MM-DD"; "" for a blank date; other stored text as is
    //  L      "T", "F", "" for unknown ('?' or blank); another byte as is
    //  M G P  the memo's text ("" when none); B too outside Visual FoxPro
    //  I +    the 32-bit integer; Y the currency with 4 decimals;
    //  O, B   the double (shortest text that reads back the same);
    //  T @    "YYYY-MM-DD HH:MM:SS", "" when empty; 0 the bytes in hex.
    // nMaxBytes bounds the text of a C, V or memo field to its first
    // nMaxBytes stored bytes (one character each), read and decoded alone:
    // what a grid cell needs, at a cost that does not grow with the value.
    // The other types are short and always come whole.
    void FieldText(std::uint32_t n, std::size_t i, std::string& out, std::size_t nMaxBytes = SIZE_MAX) const;
    std::string FieldText(std::uint32_t n, std::size_t i) const;

private:
    TDbfFile() = default;
    bool LoadBlock(std::uint32_t n) const;
    void Decode(const unsigned char* rec, const TField& f, std::string& out, std::size_t nMaxBytes) const;
    void DecodeMemo(const unsigned char* p, std::size_t n, std::string& out, std::size_t nMaxBytes) const;

    std::unique_ptr<TByteSource> source_;
    std::string cFileName_;
    std::uint32_t nRecCount_ = 0;
    std::uint32_t nHeaderLen_ = 0;
    std::uint32_t nRecordLen_ = 0;
    std::vector<TField> aFields_;
    std::unique_ptr<TMemoFile> memo_;

    // Block cache: records [nCacheFirst_, nCacheFirst_ + nCacheCount_).
    mutable std::vector<unsigned char> cache_;
    mutable std::uint32_t nCacheFirst_ = 0;
    mutable std::uint32_t nCacheCount_ = 0;
    std::uint32_t nBlockRecords_ = 1;
};

}  // namespace table
