/*
 * Keeps kMaxAreas work areas in one process-wide table, each created when first reached, with a
 * current area number that starts at 1. DbUseArea picks or reuses an area, closes what it held,
 * checks the driver and alias, then opens the table, trying again for as long as the error handler
 * answers Retry. Navigation moves the record number within 1..LastRec()+1 with BOF and EOF flags,
 * and the field accessors pass it on to TDbfFile.
 */
#include "table/workarea.h"

#include <array>
#include <cctype>

#include "kit/core/error.h"
#include "kit/core/names.h"
#include "table/errors.h"

namespace table {

namespace {

// Slot n-1 holds area n; a slot stays null until Get reaches it.
struct TAreas {
    std::array<std::unique_ptr<TWorkArea>, kMaxAreas> a;
    int nCurrent = 1;
    bool lAtEndRegistered = false;

    // n must be 1..kMaxAreas, which callers check; creating on first use means a valid n never
    // yields a null area.
    TWorkArea& Get(int n) {
        auto& p = a[static_cast<std::size_t>(n - 1)];
        if (!p) p = std::make_unique<TWorkArea>();
        return *p;
    }
};

TAreas& Areas() {
    static TAreas areas;
    return areas;
}

std::string Upper(std::string_view s) {
    std::string u(s);
    // The cast through unsigned char keeps bytes above 127 from reaching toupper as negative
    // values.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// ASCII only: a letter or underscore first, then letters, digits or underscores, so "_a1" passes
// and "1a" or "" does not.
bool IsName(const std::string& s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// Raises a command error that may only be defaulted; the caller then fails.
void CommandError(int nSubCode, const std::string& cDescription, const std::string& cFileName) {
    kit::TError e;
    e.cSubSystem = kCommandSubsystem;
    e.nSubCode = nSubCode;
    e.cDescription = cDescription;
    e.cFileName = cFileName;
    e.cOperation = "DbUseArea";
    // Only defaulting is offered; the answer of RaiseError is not looked at.
    e.lCanDefault = true;
    kit::RaiseError(e);
}

// What the error report shows of the work areas.
std::string WorkAreasReport() {
    std::string out = "Current area: " + std::to_string(Select());
    const std::string alias = ALIAS();
    out += alias.empty() ? " (no table open)\n" : " (" + alias + ")\n";
    bool any = false;
    for (int n = 1; n <= kMaxAreas; ++n) {
        // WorkArea creates every area it is asked for, so a report fills all kMaxAreas slots.
        const TWorkArea* area = WorkArea(n);
        if (!area || !area->Used()) continue;
        any = true;
        out += "  " + std::to_string(n) + ": " + area->Alias() + "  " + area->File()->FileName() +
               "  record " + std::to_string(area->RecNo()) + " of " + std::to_string(area->LastRec()) +
               ", " + std::to_string(area->FCount()) + " fields" + (area->Eof() ? ", at end of file" : "") +
               "\n";
    }
    if (!any) out += "  no open tables\n";
    return out;
}

// Any program that links the work areas has the kit's error handler answer
// their refused opens quietly and report their state.
const bool kRegisteredWithErrorHandler =
    kit::AddQuietRule(IsQuietRefusal) && kit::AddReportSection("Work areas", WorkAreasReport);

}  // namespace

std::size_t TWorkArea::FCount() const { return file_ ? file_->Fields().size() : 0; }

// A static empty field answers an index out of range or an area without a table.
const TField& TWorkArea::Field(std::size_t i) const {
    static const TField none;
    return file_ && i < file_->Fields().size() ? file_->Fields()[i] : none;
}

int TWorkArea::FieldPos(std::string_view cName) const {
    for (std::size_t i = 0; i < FCount(); ++i)
        if (kit::SameName(file_->Fields()[i].cName, cName)) return static_cast<int>(i);
    return -1;
}

std::uint32_t TWorkArea::LastRec() const { return file_ ? file_->RecCount() : 0; }

// With 10 records, GoTo(5) lands on 5, while GoTo(0) or GoTo(11) land on 11 with EOF set. Any GoTo
// on an empty table sets BOF.
void TWorkArea::GoTo(std::uint32_t n) {
    const std::uint32_t last = LastRec();
    lBof_ = last == 0;
    if (n >= 1 && n <= last) {
        nRecNo_ = n;
        lEof_ = false;
    } else {
        nRecNo_ = last + 1;
        lEof_ = true;
    }
}

void TWorkArea::GoTop() { GoTo(1); }

// On an empty table this goes to record 1, which is LastRec()+1, with BOF and EOF both set.
void TWorkArea::GoBottom() { GoTo(LastRec() == 0 ? 1 : LastRec()); }

void TWorkArea::Skip(long long n) {
    if (n == 0 || !file_) return;
    // Compared as distances to either end, so that no n overflows a sum.
    const long long last = LastRec(), here = nRecNo_;
    // With 10 records at 8, Skip(5) passes the end (5 > 2) and lands on 11; Skip(-9) passes the
    // start (-9 < -7) and lands on 1. From EOF at 11, Skip(-1) lands on 10.
    if (n > last - here) {
        nRecNo_ = static_cast<std::uint32_t>(last + 1);
        lEof_ = true;
        lBof_ = last == 0;
    } else if (n < 1 - here) {
        nRecNo_ = 1;
        lBof_ = true;
        lEof_ = last == 0;
    } else {
        nRecNo_ = static_cast<std::uint32_t>(here + n);
        lBof_ = lEof_ = false;
    }
}

bool TWorkArea::Deleted() const { return DeletedAt(nRecNo_); }

std::string TWorkArea::FieldText(std::size_t i) const { return FieldTextAt(nRecNo_, i); }

bool TWorkArea::DeletedAt(std::uint32_t n) const { return file_ && file_->Deleted(n); }

std::string TWorkArea::FieldTextAt(std::uint32_t n, std::size_t i) const {
    std::string s;
    FieldTextAt(n, i, s);
    return s;
}

void TWorkArea::FieldTextAt(std::uint32_t n, std::size_t i, std::string& out, std::size_t nMaxBytes) const {
    if (file_) {
        file_->FieldText(n, i, out, nMaxBytes);
    } else {
        out.clear();
    }
}

void TWorkArea::Refresh() const {
    if (file_) file_->Refresh();
}

void TWorkArea::Close() {
    file_.reset();
    cAlias_.clear();
    nRecNo_ = 0;
    // Record 0 with both flags set marks an area without a table.
    lBof_ = lEof_ = true;
}

bool DbUseArea(bool lNewArea, const std::optional<std::string>& cDriver, const std::string& cName,
               const std::optional<std::string>& cAlias, bool lShared, bool lReadOnly) {
    TAreas& areas = Areas();
    // CloseAll is registered once, on the first call.
    if (!areas.lAtEndRegistered) {
        areas.lAtEndRegistered = true;
        kit::AtProgramEnd([] { CloseAll(); });
    }
    if (lNewArea) {
        int n = 1;
        while (n <= kMaxAreas && areas.Get(n).Used()) ++n;
        if (n > kMaxAreas) {
            CommandError(kErrNoFreeArea, "No free work area", cName);
            return false;
        }
        areas.nCurrent = n;
    }
    TWorkArea& area = areas.Get(areas.nCurrent);
    // The area is emptied before anything is checked, so every failure below leaves it without a
    // table.
    area.Close();

    if (cDriver && !cDriver->empty() && !kit::SameName(*cDriver, kOpenSubsystem)) {
        CommandError(kErrBadDriver, "Unknown table driver: " + *cDriver, cName);
        return false;
    }

    std::string alias;
    if (cAlias && !cAlias->empty()) {
        alias = *cAlias;
    } else {
        // By default the alias is the name after the last '/' up to its first dot: "data/cust.dbf"
        // gives CUST, and "data/.dbf" gives an empty alias, which is refused.
        alias = cName.substr(cName.rfind('/') == std::string::npos ? 0 : cName.rfind('/') + 1);
        if (auto dot = alias.find('.'); dot != std::string::npos) alias.resize(dot);
    }
    if (!IsName(alias)) {
        CommandError(kErrBadAlias, "Invalid alias name: \"" + alias + "\"", cName);
        return false;
    }
    alias = Upper(alias);
    if (FindArea(alias)) {
        CommandError(kErrAliasInUse, "Alias already in use: " + alias, cName);
        return false;
    }

    for (;;) {
        TOpenFailure failure;
        std::unique_ptr<TDbfFile> file = TDbfFile::Open(cName, lShared, lReadOnly, failure);
        if (file) {
            area.file_ = std::move(file);
            area.cAlias_ = alias;
            area.GoTop();
            return true;
        }
        kit::TError e;
        e.cSubSystem = kOpenSubsystem;
        e.nSubCode = failure.nSubCode;
        e.cDescription = "Open error";
        e.cFileName = failure.cFileName;
        e.nOsCode = failure.nOsCode;
        e.cOperation = failure.cReason;
        e.lCanRetry = true;
        e.lCanDefault = true;
        // Any answer but Retry leaves the area closed and returns false.
        if (kit::RaiseError(e) != kit::ErrorAnswer::Retry) return false;
    }
}

std::string ALIAS() { return CurrentArea().Alias(); }

TWorkArea& CurrentArea() { return Areas().Get(Areas().nCurrent); }

int Select() { return Areas().nCurrent; }

// Unlike WorkArea, selecting does not create the area; CurrentArea creates it when reached.
bool DbSelectArea(int n) {
    if (n < 1 || n > kMaxAreas) return false;
    Areas().nCurrent = n;
    return true;
}

TWorkArea* WorkArea(int n) { return n >= 1 && n <= kMaxAreas ? &Areas().Get(n) : nullptr; }

// An empty alias never matches, and areas not yet created are passed over rather than created.
TWorkArea* FindArea(std::string_view cAlias) {
    if (cAlias.empty()) return nullptr;
    for (auto& p : Areas().a)
        if (p && p->Used() && kit::SameName(p->Alias(), cAlias)) return p.get();
    return nullptr;
}

void DbCloseArea() { CurrentArea().Close(); }

void CloseAll() {
    for (auto& p : Areas().a)
        if (p) p->Close();
    Areas().nCurrent = 1;
}

}  // namespace table
