// Work areas: a process-wide set of numbered areas (1..kMaxAreas), one of
// them current, each holding at most one open table with its own record
// pointer. Not thread-safe: use from one thread (the GUI thread).
//
// Table names: a name without an extension gets ".dbf", one without a
// directory is looked up in the working directory. Letter case: the name as
// given is used when that file exists, otherwise a file in the same directory
// whose name matches ignoring ASCII letter case ("customer", "CUSTOMER.dbf"
// and "Customer.DBF" all find CUSTOMER.dbf). The memo file is found the same
// way from the table's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "table/dbf.h"
#include "table/errors.h"

namespace table {

inline constexpr int kMaxAreas = 255;

class TWorkArea {
public:
    bool Used() const { return file_ != nullptr; }
    const std::string& Alias() const { return cAlias_; }  // upper case; "" when unused
    const TDbfFile* File() const { return file_.get(); }

    // Fields; i is 0-based. FieldPos gives the 0-based index of a field by
    // name (ignoring letter case), or -1.
    std::size_t FCount() const;
    const TField& Field(std::size_t i) const;
    int FieldPos(std::string_view cName) const;

    // Records are 1..LastRec(), in stored order, deleted ones included.
    std::uint32_t LastRec() const;
    // The current record; LastRec() + 1 at end of file.
    std::uint32_t RecNo() const { return nRecNo_; }
    bool Bof() const { return lBof_; }
    bool Eof() const { return lEof_; }

    // GoTo to a record outside 1..LastRec() goes to end of file.
    void GoTo(std::uint32_t n);
    void GoTop();
    void GoBottom();
    // Moves n records; past the last record to end of file, before the first
    // to record 1 with Bof() true. From end of file Skip(-1) reaches the last.
    void Skip(long long n = 1);

    // The current record: deleted flag and display text (see
    // TDbfFile::FieldText); empty values at end of file.
    bool Deleted() const;
    std::string FieldText(std::size_t i) const;

    // Record n without moving the record pointer: what a lazy grid asks for.
    // Reads come from a block cache, so neighbouring rows are cheap.
    bool DeletedAt(std::uint32_t n) const;
    std::string FieldTextAt(std::uint32_t n, std::size_t i) const;
    // With nMaxBytes: a C, V or memo field's first nMaxBytes stored bytes
    // only (see TDbfFile::FieldText).
    void FieldTextAt(std::uint32_t n, std::size_t i, std::string& out, std::size_t nMaxBytes = SIZE_MAX) const;
    // Forgets the cached records, so that the next reads show the file as it
    // is then (see TDbfFile::Refresh): a grid calls it before each paint.
    void Refresh() const;

    void Close();

private:
    friend bool DbUseArea(bool, const std::optional<std::string>&, const std::string&,
                          const std::optional<std::string>&, bool, bool);
    std::unique_ptr<TDbfFile> file_;
    std::string cAlias_;
    std::uint32_t nRecNo_ = 0;
    bool lBof_ = true;
    bool lEof_ = true;
};

// Opens table cName in a work area. With lNewArea the first free work area is
// selected first and stays current whatever the outcome; otherwise the
// current area is used (closing what it holds). cDriver: only "DBFNTX"
// (the default). cAlias defaults to the file name without extension; it must
// be a name (a letter or '_', then letters, digits, '_') not used by another
// area. Sharing: see TDbfFile::Open. An open error goes to the error handler
// (kit::RaiseError): Retry opens again, Default leaves the area empty and
// returns false. On success the area is on its first record.
bool DbUseArea(bool lNewArea, const std::optional<std::string>& cDriver, const std::string& cName,
               const std::optional<std::string>& cAlias, bool lShared, bool lReadOnly);

// The current area's alias, or "" when it holds no table.
std::string ALIAS();

// The current work area and its number.
TWorkArea& CurrentArea();
int Select();
// Makes area n (1..kMaxAreas) current; false when out of range.
bool DbSelectArea(int n);

// Area n, or nullptr when out of range.
TWorkArea* WorkArea(int n);
// The area whose alias matches (ignoring letter case), or nullptr.
TWorkArea* FindArea(std::string_view cAlias);

// Closes the current area's table.
void DbCloseArea();
// Closes every open table (also run at program end) and selects area 1.
void CloseAll();

}  // namespace table
