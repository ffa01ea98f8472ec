// The table layer: work areas, open errors, damaged files, sharing, reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/error.h"
#include "table/byte_source.h"
#include "table/errors.h"
#include "table/memo.h"
#include "table/workarea.h"

namespace fs = std::filesystem;
using table::DbUseArea;

namespace {

// One field descriptor for TableBytes. dec defaults to 0 and is written only for non-C fields,
// because a C field's byte 17 holds the high byte of its length instead.
struct FieldDef {
    std::string name;
    char type;
    int len;
    int dec = 0;
};

// Two little-endian bytes. Bits above 16 are dropped, so Le16(0x0161) is "\x61\x01".
std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
// Four little-endian bytes, built as the low half followed by the high half.
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The bytes of a DBF table: header, descriptors, records (flag + field bytes).
std::string TableBytes(const std::vector<FieldDef>& fields, const std::vector<std::string>& records,
                       unsigned char version = 0x03) {
    // Starts at 1 for the flag byte that opens every record. WriteSmall's fields give 1 + 6 + 4 =
    // 11, the length of " Ann    1.5".
    unsigned reclen = 1;
    for (auto& f : fields) reclen += f.len;
    // The date bytes 1-3 and everything after offset 11 stay zero.
    std::string h(32, '\0');
    h[0] = char(version);
    h.replace(4, 4, Le32(std::uint32_t(records.size())));
    // Header length is the 32-byte header, plus 32 bytes per descriptor, plus the 1-byte
    // terminator. Two fields give 97.
    h.replace(8, 2, Le16(unsigned(32 + 32 * fields.size() + 1)));
    h.replace(10, 2, Le16(reclen));
    for (auto& f : fields) {
        // The name is copied over the zeroed descriptor from offset 0, so a shorter name stays
        // zero-padded.
        std::string d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.len & 0xFF);
        d[17] = char(f.type == 'C' ? f.len >> 8 : f.dec);  // long C fields: high byte in the decimals
        h += d;
    }
    // The terminator that ends the descriptors. A reader finds it at header length minus 1.
    h += '\r';
    // Records are appended as given. Nothing checks that each one starts with its flag byte and
    // holds exactly reclen bytes, and the damage cases depend on that.
    for (auto& r : records) h += r;
    // The end-of-file mark after the last record.
    return h + '\x1a';
}

// Replaces the file. An empty string leaves an empty file.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A table read from bytes in memory, its memo file from memo as the memo
// file the table names first.
std::unique_ptr<table::TDbfFile> TableInMemory(const std::string& bytes, const std::string& memo,
                                               table::TOpenFailure& failure) {
    // Called by the table reader with the table's version byte. It names the memo "T" plus the
    // extension that version implies, but always serves the same memo bytes, and KindOf picks the
    // memo format from that name and version.
    auto openMemo = [&](std::uint8_t v, table::TOpenFailure& f) {
        const std::string name = std::string("T") + table::MemoExtension(v);
        return table::TMemoFile::FromSource(std::make_unique<table::TMemorySource>(memo), name,
                                            table::TMemoFile::KindOf(name, v), f);
    };
    // The table is named "T.dbf", so in-memory failures report the same file name an open from
    // disk reports.
    return table::TDbfFile::FromSource(std::make_unique<table::TMemorySource>(bytes), "T.dbf", openMemo, failure);
}

// A temp folder that is the working directory during the test.
class TableTest : public ::testing::Test {
protected:
    // mkdtemp creates the directory with mode 0700. Widening it to 0755 lets a child that InChild
    // has switched to another user reach the files inside it.
    void SetUp() override {
        char tmpl[] = "/tmp/table_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::permissions(dir_, fs::perms(0755));
        old_ = fs::current_path();
        fs::current_path(dir_);
        // Each raised error is recorded. The handler then answers with answers_ in order, and once
        // that list is empty it answers Default.
        kit::SetErrorHandler([this](const kit::TError& e) {
            errors_.push_back(e);
            return answers_.empty() ? kit::ErrorAnswer::Default : Next();
        });
    }
    // Tables are closed before the working directory is restored and the folder removed, so no
    // open file is left inside it. The handler is reset so later tests do not write into this
    // fixture.
    void TearDown() override {
        table::CloseAll();
        kit::SetErrorHandler({});
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // Takes the first queued answer. It is only called when answers_ is not empty.
    kit::ErrorAnswer Next() {
        auto a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    }
    // A small table of three records, record 2 deleted.
    void WriteSmall(const std::string& name) {
        // Record length 11: flag, NAME C6, N N4.1. Record 2 carries the '*' deletion flag, and
        // Cy's number is all blanks.
        WriteFile(name, TableBytes({{"NAME", 'C', 6}, {"N", 'N', 4, 1}},
                                   {" Ann    1.5", "*Bob   -2.0", " Cy        "}));
    }

    // dir_ is the test's folder and old_ the working directory it replaced.
    fs::path dir_, old_;
    std::vector<kit::TError> errors_;
    std::vector<kit::ErrorAnswer> answers_;
};

// The first argument opens a new area, the fifth is shared and the sixth is read-only. Both opens
// here are shared and read-only, so the same table opens twice, once with an explicit driver and
// once with the default.
TEST_F(TableTest, SampleTableOpensTwiceAndBrowses) {
    const std::string sample = LAYOUT_SOURCE_DIR "/data/CUSTOMER";
    ASSERT_TRUE(DbUseArea(true, "DBFNTX", sample, "cust", true, false));
    ASSERT_TRUE(DbUseArea(true, std::nullopt, sample, "Cust2", true, false));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(table::Select(), 2);
    // The alias reads in upper case even though it was given as "Cust2". FindArea then matches
    // "CuSt" regardless of letter case.
    EXPECT_EQ(table::ALIAS(), "CUST2");
    table::TWorkArea* a = table::FindArea("CuSt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, table::WorkArea(1));

    EXPECT_EQ(a->LastRec(), 300u);
    EXPECT_EQ(a->FCount(), 13u);
    // Field positions are zero-based, and FieldPos finds "salary" by a lower-case name.
    EXPECT_EQ(a->Field(a->FieldPos("salary")).nDec, 2u);
    EXPECT_EQ(a->Field(7).cType, 'D');
    EXPECT_EQ(a->RecNo(), 1u);
    EXPECT_EQ(a->FieldText(0), "1");
    EXPECT_EQ(a->FieldText(1), "Dieter");
    EXPECT_EQ(a->FieldText(7), "2011-02-09");
    // FieldTextAt(record, field) reads by record number. The last check shows it leaves the record
    // pointer on record 1.
    EXPECT_EQ(a->FieldTextAt(4, 2), "Hoffmann");
    EXPECT_EQ(a->FieldTextAt(4, 12), "Pays on time. Größere Bestellung im Herbst geplant. Discount 5 % agreed.");
    EXPECT_TRUE(a->DeletedAt(37));
    EXPECT_FALSE(a->DeletedAt(36));
    EXPECT_EQ(a->FieldTextAt(23, 7), "");  // blank date
    EXPECT_EQ(a->RecNo(), 1u);             // reading by number does not move
}

// WriteSmall's table has 3 records. End of file is record 4, one past LastRec.
TEST_F(TableTest, RecordPointerMovesLikeATable) {
    WriteSmall("T.dbf");
    ASSERT_TRUE(DbUseArea(true, {}, "T", {}, false, true));
    table::TWorkArea& a = table::CurrentArea();
    EXPECT_FALSE(a.Bof());
    EXPECT_FALSE(a.Eof());
    a.Skip(1);
    EXPECT_EQ(a.RecNo(), 2u);
    EXPECT_TRUE(a.Deleted());
    EXPECT_EQ(a.FieldText(1), "-2.0");
    // A skip past the end stops at end of file: 2 + 5 lands on record 4 with Eof, and fields there
    // read empty.
    a.Skip(5);
    EXPECT_TRUE(a.Eof());
    EXPECT_EQ(a.RecNo(), 4u);
    EXPECT_EQ(a.FieldText(0), "");
    // Stepping back one from end of file lands on the last record, 3.
    a.Skip(-1);
    EXPECT_EQ(a.RecNo(), 3u);
    EXPECT_FALSE(a.Eof());
    EXPECT_EQ(a.FieldText(1), "");  // blank number
    // A skip before the start stays on record 1 and sets Bof.
    a.Skip(-10);
    EXPECT_TRUE(a.Bof());
    EXPECT_EQ(a.RecNo(), 1u);
    // Record number 0 does not exist, so GoTo(0) goes to end of file.
    a.GoTo(0);
    EXPECT_TRUE(a.Eof());
    a.GoBottom();
    EXPECT_EQ(a.RecNo(), 3u);
    a.GoTop();
    EXPECT_EQ(a.FieldText(0), "Ann");

    // An empty table: at end and at beginning at once.
    WriteFile("E.dbf", TableBytes({{"A", 'C', 2}}, {}));
    // With no records, LastRec is 0 and end of file is record 1. Both Bof and Eof hold there.
    ASSERT_TRUE(DbUseArea(true, {}, "E", {}, true, true));
    table::TWorkArea& e = table::CurrentArea();
    EXPECT_TRUE(e.Bof());
    EXPECT_TRUE(e.Eof());
    EXPECT_EQ(e.RecNo(), 1u);
    e.Skip(1);
    EXPECT_TRUE(e.Eof());
}

// Moves of any size stop at the ends of the table: from the first and the
// last record and from end of file, in tables of 3 records, of none, and of
// the most records a table may have (a sparse file of one-byte records).
TEST_F(TableTest, RecordPointerStopsAtTheEndsForAnyDistance) {
    WriteSmall("T.dbf");
    // A table with neither fields nor records.
    WriteFile("E.dbf", TableBytes({}, {}));
    // Declares UINT32_MAX - 1 records of one byte each (the flag only), so only the bytes count is
    // needed, not field data.
    std::string huge = TableBytes({}, {});
    huge.replace(4, 4, Le32(UINT32_MAX - 1));
    huge.replace(10, 2, Le16(1));
    WriteFile("HUGE.dbf", huge);
    // Extends the file sparsely to cover every declared record. On file systems that refuse this,
    // every HUGE case is skipped.
    const bool hasHuge = ::truncate("HUGE.dbf", off_t(huge.size()) + off_t(UINT32_MAX)) == 0;
    // End of file in HUGE is therefore record UINT32_MAX.
    constexpr std::uint32_t kTop = UINT32_MAX - 1;  // the last record of HUGE
    enum From { First, Last, End };
    struct Case {
        const char* table;
        From from;
        long long n;
        std::uint32_t recNo;
        bool bof, eof;
    };
    // Each row gives the table, the start, the skip and the expected RecNo, Bof and Eof. The
    // LLONG_MIN and LLONG_MAX rows check that huge skips clamp instead of wrapping. The End rows
    // show that -3 from record 4 reaches record 1 without Bof, while -4 overshoots and sets it.
    const Case cases[] = {
        {"T", First, LLONG_MAX, 4, false, true},
        {"T", First, LLONG_MIN, 1, true, false},
        {"T", First, -LLONG_MAX, 1, true, false},
        {"T", First, 2, 3, false, false},
        {"T", First, 3, 4, false, true},
        {"T", First, -1, 1, true, false},
        {"T", Last, LLONG_MAX, 4, false, true},
        {"T", Last, LLONG_MIN, 1, true, false},
        {"T", Last, -2, 1, false, false},
        {"T", End, LLONG_MAX, 4, false, true},
        {"T", End, LLONG_MIN, 1, true, false},
        {"T", End, -1, 3, false, false},
        {"T", End, -3, 1, false, false},
        {"T", End, -4, 1, true, false},
        {"E", First, LLONG_MAX, 1, true, true},
        {"E", First, LLONG_MIN, 1, true, true},
        {"E", End, -1, 1, true, true},
        {"HUGE", First, LLONG_MAX, UINT32_MAX, false, true},
        {"HUGE", First, kTop - 1, kTop, false, false},
        {"HUGE", Last, 1, UINT32_MAX, false, true},
        {"HUGE", Last, LLONG_MIN, 1, true, false},
        {"HUGE", End, LLONG_MAX, UINT32_MAX, false, true},
        {"HUGE", End, -1, kTop, false, false},
        {"HUGE", End, -LLONG_MAX, 1, true, false},
    };
    // Indexed by RecNo. Slot 0 is unused and slot 4 is end of file.
    const char* names[] = {"", "Ann", "Bob", "Cy", ""};  // T's records; end of file reads empty
    for (const Case& c : cases) {
        if (std::string(c.table) == "HUGE" && !hasHuge) continue;
        SCOPED_TRACE(std::string(c.table) + " from " + std::to_string(c.from) + " by " + std::to_string(c.n));
        // The first argument is false, so each case reopens in the current area and closes the
        // previous table there.
        ASSERT_TRUE(DbUseArea(false, {}, c.table, {}, true, true));
        table::TWorkArea& a = table::CurrentArea();
        if (c.from == Last) a.GoBottom();
        if (c.from == End) a.GoTo(0);
        a.Skip(c.n);
        EXPECT_EQ(a.RecNo(), c.recNo);
        EXPECT_EQ(a.Bof(), c.bof);
        EXPECT_EQ(a.Eof(), c.eof);
        if (c.table == std::string("T")) {
            EXPECT_EQ(a.FieldText(0), names[c.recNo]);
        }
    }

    // GoTo past either end, by any record number, is end of file.
    for (const char* name : {"T", "E", "HUGE"}) {
        if (std::string(name) == "HUGE" && !hasHuge) continue;
        ASSERT_TRUE(DbUseArea(false, {}, name, {}, true, true));
        table::TWorkArea& a = table::CurrentArea();
        // Uses 0, the first number past the end, and the largest number. For HUGE the last two
        // coincide at UINT32_MAX, and every one of them lands on LastRec + 1.
        for (std::uint32_t n : {0u, a.LastRec() + 1, UINT32_MAX}) {
            a.GoTo(n);
            EXPECT_EQ(a.RecNo(), a.LastRec() + 1) << name << " " << n;
            EXPECT_TRUE(a.Eof()) << name << " " << n;
            EXPECT_FALSE(a.DeletedAt(n));
            EXPECT_EQ(a.FieldTextAt(n, 0), "");
        }
        // GoTo(LastRec()) is end of file only for the empty table, where LastRec is 0, the same as
        // GoTo(0).
        a.GoTo(a.LastRec());
        EXPECT_EQ(a.Eof(), a.LastRec() == 0) << name;
        // The last record is read, at the end of the largest file too.
        EXPECT_EQ(a.File()->Record(a.LastRec()) != nullptr, a.LastRec() > 0) << name;
    }
}

TEST_F(TableTest, NameFindsTheFileIgnoringLetterCase) {
    WriteSmall("CUSTOMER.dbf");
    // The name is matched regardless of letter case, with or without ".dbf" and a "./" prefix. The
    // default alias is always the upper-case stem.
    for (const char* name : {"CUSTOMER", "customer", "Customer.DBF", "./customer.dbf"}) {
        ASSERT_TRUE(DbUseArea(false, {}, name, {}, true, true)) << name;
        EXPECT_EQ(table::ALIAS(), "CUSTOMER") << name;
        table::DbCloseArea();
    }
    // The exact name wins when both exist.
    WriteFile("customer.dbf", TableBytes({{"ONLY", 'C', 1}}, {}));
    // With both CUSTOMER.dbf and customer.dbf present, "customer" opens the lower-case file, which
    // is recognisable by its single field ONLY.
    ASSERT_TRUE(DbUseArea(false, {}, "customer", {}, true, true));
    EXPECT_EQ(table::CurrentArea().Field(0).cName, "ONLY");
}

TEST_F(TableTest, AliasMustBeANameNotInUse) {
    WriteSmall("T.dbf");
    WriteSmall("1st.dbf");
    // Area 1 holds the alias MAIN for the rest of the test.
    ASSERT_TRUE(DbUseArea(true, {}, "T", "Main", true, true));
    struct Case {
        const char* name;
        std::optional<std::string> alias;
        int subcode;
    } cases[] = {
        {"T", "main", table::kErrAliasInUse},
        {"T", "9lives", table::kErrBadAlias},
        {"T", "a-b", table::kErrBadAlias},
        {"1st", std::nullopt, table::kErrBadAlias},  // default alias from the file name
    };
    for (const Case& c : cases) {
        errors_.clear();
        // Each refused open is attempted in a new area. After each refusal, area 2 is the current
        // area and holds no table.
        EXPECT_FALSE(DbUseArea(true, {}, c.name, c.alias, true, true));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].cSubSystem, "DBCMD");
        EXPECT_EQ(errors_[0].nSubCode, c.subcode);
        EXPECT_EQ(errors_[0].nOsCode, 0);
        EXPECT_FALSE(errors_[0].cDescription.empty());
        // The new area stays current and empty.
        EXPECT_EQ(table::Select(), 2);
        EXPECT_EQ(table::ALIAS(), "");
    }
    // A leading underscore makes a valid alias.
    EXPECT_TRUE(DbUseArea(true, {}, "T", "_x1", true, true));
    // Reusing the current area closes its table, so its alias is free again.
    EXPECT_TRUE(DbUseArea(false, {}, "T", "_X1", true, true));
}

// Runs DbUseArea on cName and returns the open errors it raised.
struct OpenCase {
    // Used as the trace label. The "empty file" label also tells the loop to write an empty T.dbf.
    const char* what;
    std::string table;  // bytes of T.dbf; empty: no file
    std::string memo;   // bytes of T.dbt / T.fpt; empty: no file
    const char* memoName;
    // Expected subcode: 1001 for the table, 1002 for the memo file.
    int subcode;
    int os;
    const char* file;
};

TEST_F(TableTest, OpenErrorsNameTheFileAndTheReason) {
    // Valid bytes: one C3 field and one record. The damaged variants below each change a single
    // header byte of this.
    const std::string good = TableBytes({{"A", 'C', 3}}, {" abc"});
    std::string badRecLen = good;
    // Declares a record length of 9 where the descriptors add up to 4.
    badRecLen[10] = 9;
    std::string tooMany = good;
    // Claims 2 records, but the file holds only one.
    tooMany[4] = 2;
    std::string shortHeader = good;
    // A header length of 40 cannot hold the 32 + 32 + 1 = 65 bytes that are present.
    shortHeader[8] = 40;  // descriptors cannot fit
    std::string pastFile = good;
    // Byte 9 is the high byte of the header length, so 65 becomes 65 + 0x1000, well past the end
    // of the file.
    pastFile[9] = 0x10;  // header longer than the file
    std::string dbase2 = good;
    dbase2[0] = 2;
    // Keeps the header and the one descriptor, then a zero byte where the terminator belongs. The
    // header length of 65 ends right after that byte, so the case's reason is a descriptor running
    // past the header.
    std::string noTerminator = good.substr(0, 64) + std::string(1, '\0');
    noTerminator[8] = 65;
    // A version 0x83 table names the memo T.dbt, and 0xF5 names T.fpt, as the expected file names
    // below show.
    const std::string memoTable = TableBytes({{"M", 'M', 10}}, {"          "}, 0x83);
    const std::string foxTable = TableBytes({{"M", 'M', 10}}, {"          "}, 0xF5);
    // An all-zero FoxPro memo header, so the block size reads as 0.
    std::string fptZeroBlock(512, '\0');

    const OpenCase cases[] = {
        {"missing table", "", "", "", 1001, 2, "T.dbf"},
        {"missing memo", memoTable, "", "", 1002, 2, "T.dbt"},
        {"missing FoxPro memo", foxTable, "", "", 1002, 2, "T.fpt"},
        {"FoxPro memo block size 0", foxTable, fptZeroBlock, "T.fpt", 1002, table::OS_INVALID_DATA, "T.fpt"},
        {"empty file", std::string(), "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"short header", good.substr(0, 20), "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"record length disagrees", badRecLen, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"more records than the file holds", tooMany, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"header length too small", shortHeader, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"header past the file", pastFile, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"dBase II", dbase2, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"descriptor past the header", noTerminator, "", "", 1001, table::OS_INVALID_DATA, "T.dbf"},
        {"unsupported type", TableBytes({{"A", 'Q', 3}}, {" abc"}), "", "", 1001, table::OS_INVALID_DATA,
         "T.dbf"},
        {"logical of 2 bytes", TableBytes({{"A", 'L', 2}}, {" TT"}), "", "", 1001, table::OS_INVALID_DATA,
         "T.dbf"},
        {"date of 6 bytes", TableBytes({{"A", 'D', 6}}, {" 240301"}), "", "", 1001, table::OS_INVALID_DATA,
         "T.dbf"},
        {"memo pointer of 7 bytes", TableBytes({{"A", 'M', 7}}, {"       "}), "", "", 1001,
         table::OS_INVALID_DATA, "T.dbf"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts in an emptied folder, so no file from an earlier case is found.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        fs::current_path(dir_);
        // Only this case writes an empty T.dbf. Every other case whose table string is empty
        // writes no file at all.
        if (std::string(c.what) == "empty file") {
            WriteFile("T.dbf", "");
        } else if (!c.table.empty()) {
            WriteFile("T.dbf", c.table);
        }
        if (!c.memo.empty()) WriteFile(c.memoName, c.memo);
        errors_.clear();
        // The driver is given in lower case. The error's subsystem comes back upper case.
        EXPECT_FALSE(DbUseArea(true, "dbfntx", "T", {}, true, false));
        ASSERT_EQ(errors_.size(), 1u);
        const kit::TError& e = errors_[0];
        EXPECT_EQ(e.cSubSystem, "DBFNTX");
        EXPECT_EQ(e.nSubCode, c.subcode);
        EXPECT_EQ(e.cDescription, "Open error");
        EXPECT_EQ(e.nOsCode, c.os);
        EXPECT_EQ(e.cFileName, c.file);
        // cOperation carries the reason text for the refusal.
        EXPECT_FALSE(e.cOperation.empty());  // the reason
        EXPECT_TRUE(e.lCanRetry);
        EXPECT_TRUE(e.lCanDefault);
        EXPECT_EQ(table::ALIAS(), "");
    }
}

// Tables of the real-world set in formats the layer does not read are refused
// for their format, not for a field they seem to hold.
TEST_F(TableTest, DBaseIIAnd7TablesAreRefusedForTheirFormat) {
    // These tables live outside the source tree. The test is skipped when they are absent.
    const std::string dir = LAYOUT_SOURCE_DIR "/../shared/testdata/dbf/infused-dbf/";
    if (!fs::exists(dir)) GTEST_SKIP() << "no real-world tables beside the clone";
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"dbase_02.dbf", "table format 0x02 not supported: dBase III/IV and FoxPro tables are read"},
        {"dbase_8c.dbf", "table format 0x8C not supported: dBase III/IV and FoxPro tables are read"},
    };
    for (const auto& c : cases) {
        errors_.clear();
        // Opens by full path, but cFileName is expected to hold only the file name.
        EXPECT_FALSE(DbUseArea(true, {}, dir + c.file, "T", true, true));
        ASSERT_EQ(errors_.size(), 1u) << c.file;
        EXPECT_EQ(errors_[0].nSubCode, 1001);
        EXPECT_EQ(errors_[0].nOsCode, table::OS_INVALID_DATA);
        EXPECT_EQ(errors_[0].cFileName, c.file);
        EXPECT_EQ(errors_[0].cOperation, c.reason);
    }
}

// The header length counts the descriptors and their terminator; writers may
// keep more after it (a backlink area), but less would shift every record.
TEST_F(TableTest, HeaderLengthMustHoldTheDescriptorTerminator) {
    const std::string bytes = TableBytes({{"A", 'C', 3}, {"B", 'C', 2}}, {" abcde"});
    // 32 + 2 * 32 + 1 = 97, the header length with nothing after the terminator.
    const unsigned exact = 32 + 2 * 32 + 1;
    // -1 ends the header on the last descriptor byte. 1 and 263 insert that many zero bytes after
    // the terminator and raise the header length to match, so records still start at the header
    // length.
    for (int extra : {-1, 0, 1, 263}) {
        SCOPED_TRACE(extra);
        std::string t = bytes;
        if (extra > 0) t.insert(exact, std::string(std::size_t(extra), '\0'));
        t.replace(8, 2, Le16(unsigned(int(exact) + extra)));
        WriteFile("H.dbf", t);
        errors_.clear();
        const bool opened = DbUseArea(true, {}, "H", {}, true, true);
        if (extra < 0) {
            EXPECT_FALSE(opened);
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0].nOsCode, table::OS_INVALID_DATA);
            EXPECT_EQ(errors_[0].cOperation, "header ends inside the field descriptors");
            continue;
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(table::CurrentArea().FieldText(0), "abc");
        EXPECT_EQ(table::CurrentArea().FieldText(1), "de");
        table::DbCloseArea();
    }
}

// Only a regular file is opened. A FIFO or a device, as the table or as its
// memo file, is refused before anything is read (a FIFO without a writer must
// not block the open) with a code that is not access denied; a directory is
// access denied.
TEST_F(TableTest, OnlyRegularFilesAreOpened) {
    const std::string memoTable = TableBytes({{"M", 'M', 10}}, {"          "}, 0x83);
    struct Kind {
        const char* what;
        void (*make)(const char* path);
        int os;
        const char* reason;
    };
    // A named pipe, a symbolic link to a character device, and a directory. Each kind is tried as
    // the table and as the memo file, in read-only and read-write mode.
    const Kind kinds[] = {
        {"FIFO", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0644), 0); }, table::OS_NOT_SUPPORTED,
         "not a regular file (a named pipe)"},
        {"link to /dev/zero", [](const char* p) { fs::create_symlink("/dev/zero", p); }, table::OS_NOT_SUPPORTED,
         "not a regular file (a character device)"},
        {"directory", [](const char* p) { fs::create_directory(p); }, table::OS_ACCESS_DENIED, "is a directory"},
    };
    for (const Kind& k : kinds) {
        for (bool memo : {false, true}) {
            for (bool readOnly : {false, true}) {
                SCOPED_TRACE(std::string(k.what) + (memo ? " as the memo" : " as the table") +
                             (readOnly ? ", read-only" : ", read-write"));
                // Each combination starts with an empty folder.
                fs::remove_all(dir_);
                fs::create_directory(dir_);
                fs::current_path(dir_);
                // The memo table makes the open go on to T.dbt, where the special file is placed.
                if (memo) WriteFile("T.dbf", memoTable);
                k.make(memo ? "T.dbt" : "T.dbf");
                errors_.clear();
                EXPECT_FALSE(DbUseArea(true, {}, "T", {}, true, readOnly));
                ASSERT_EQ(errors_.size(), 1u);
                const kit::TError& e = errors_[0];
                EXPECT_EQ(e.nSubCode, memo ? table::kOpenErrorMemo : table::kOpenErrorTable);
                EXPECT_EQ(e.cFileName, memo ? "T.dbt" : "T.dbf");
                EXPECT_EQ(e.nOsCode, k.os);
                EXPECT_EQ(e.cOperation, k.reason);
                EXPECT_EQ(table::ALIAS(), "");
            }
        }
    }
}

TEST_F(TableTest, RetryOpensAgain) {
    // A missing file raises one error per attempt. Two retries plus the final default make 3
    // errors, and the open fails.
    answers_ = {kit::ErrorAnswer::Retry, kit::ErrorAnswer::Retry, kit::ErrorAnswer::Default};
    EXPECT_FALSE(DbUseArea(true, {}, "NOPE", {}, true, false));
    EXPECT_EQ(errors_.size(), 3u);

    // The file shows up while the handler is asked: the retry succeeds.
    errors_.clear();
    // On its first call this handler creates the missing file and asks for a retry, so the second
    // attempt opens it and only one error is recorded.
    kit::SetErrorHandler([this](const kit::TError& e) {
        errors_.push_back(e);
        WriteSmall("LATE.dbf");
        return kit::ErrorAnswer::Retry;
    });
    EXPECT_TRUE(DbUseArea(true, {}, "LATE", {}, true, false));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(table::ALIAS(), "LATE");
}

// Runs fn in a child process (as user nobody when we are root) and returns its
// exit code.
template <class Fn>
int InChild(Fn fn, bool dropPrivileges) {
    // Flushes stdio buffers before forking, so output still in them is not written twice, once by
    // each process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Supplementary groups and the group id are dropped before the user id, because after the
        // user id changes the process may no longer change them. Exit code 100 marks a failed
        // drop.
        if (dropPrivileges && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                setresuid(65534, 65534, 65534) != 0)
                _exit(100);
        }
        // _exit ends the child without the parent's exit handlers and GoogleTest teardown running
        // a second time.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 101 stands for a child that did not exit normally, for instance one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(TableTest, ReadWriteOpenOfAReadOnlyFileIsAccessDenied) {
    WriteSmall("RO.dbf");
    // The file is read-only for everyone. The opens run as another user, because permission bits
    // do not stop root.
    fs::permissions("RO.dbf", fs::perms(0444));
    // Returns 0 when the open succeeds. Otherwise it returns the OS code of the reported error, or
    // -1 when no error was reported.
    auto open = [](bool readOnly) {
        int os = -1;
        kit::SetErrorHandler([&](const kit::TError& e) {
            os = e.nOsCode;
            return kit::ErrorAnswer::Default;
        });
        return DbUseArea(true, {}, "RO", {}, true, readOnly) ? 0 : os;
    };
    // A read-write open is refused with OS code 5, while a read-only open of the same file
    // succeeds.
    EXPECT_EQ(InChild([&] { return open(false); }, true), 5);
    EXPECT_EQ(InChild([&] { return open(true); }, true), 0);
}

TEST_F(TableTest, ShareLocksConflict) {
    WriteSmall("S.dbf");
    // Another process holds the table exclusively.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // Ends the child after 30 seconds if the parent never releases it.
        alarm(30);
        close(done[1]);
        close(ready[0]);
        int fd = open("S.dbf", O_RDWR);
        // A zeroed flock with a write type covers the whole file. F_OFD_SETLK does not wait, and
        // 'y' reports that the lock was taken.
        struct flock lk = {};
        lk.l_type = F_WRLCK;
        char c = fcntl(fd, F_OFD_SETLK, &lk) == 0 ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        // Blocks until the parent closes done[1] and the read returns end of file. The child then
        // exits, which releases its lock.
        if (read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // While the other process holds its lock, even a shared read-only open is refused with OS code
    // 32.
    EXPECT_FALSE(DbUseArea(true, {}, "S", {}, true, true));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].nOsCode, 32);
    EXPECT_EQ(errors_[0].nSubCode, 1001);
    // Releases the child and waits for it, so its lock is gone before the single-process part
    // begins.
    close(done[1]);
    waitpid(pid, nullptr, 0);

    // In one process: shared openers share, an exclusive one is kept out, and
    // once every opener closed it gets in.
    errors_.clear();
    // Two shared openers coexist. The exclusive open (fifth argument false) is refused with code
    // 32.
    EXPECT_TRUE(DbUseArea(true, {}, "S", "A1", true, false));
    EXPECT_TRUE(DbUseArea(true, {}, "S", "A2", true, true));
    EXPECT_FALSE(DbUseArea(true, {}, "S", "A3", false, false));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].nOsCode, 32);
    table::FindArea("A1")->Close();
    table::FindArea("A2")->Close();
    // Once both shared areas are closed the exclusive open succeeds. From then on even a shared
    // read-only open is kept out.
    EXPECT_TRUE(DbUseArea(false, {}, "S", "A3", false, false));
    EXPECT_FALSE(DbUseArea(true, {}, "S", "A4", true, true));
}

TEST_F(TableTest, UnreadableRecordsAndMemosReadEmpty) {
    // Memo pointers: good, past the end, not a number; then the table is
    // truncated under us.
    std::string memo(512, '\0');
    // Block 1 of the memo starts after the 512-byte header block, holding "hello" and its two 0x1A
    // end marks.
    memo += "hello\x1a\x1a";
    WriteFile("M.dbt", memo);
    // Memo pointers: block 1, block 9999 past the end of the file, and "1x", which is not a
    // number.
    std::vector<std::string> recs = {"         1", "      9999", "      1x  "};
    // Adds the flag byte to each record.
    for (auto& r : recs) r = " " + r;
    WriteFile("M.dbf", TableBytes({{"NOTE", 'M', 10}}, recs, 0x83));
    ASSERT_TRUE(DbUseArea(true, {}, "M", {}, true, true));
    table::TWorkArea& a = table::CurrentArea();
    EXPECT_EQ(a.FieldTextAt(1, 0), "hello");
    EXPECT_EQ(a.FieldTextAt(2, 0), "");
    EXPECT_EQ(a.FieldTextAt(3, 0), "");
    // Field 5 does not exist, and it reads empty as well.
    EXPECT_EQ(a.FieldTextAt(3, 5), "");  // no such field

    // A dBase IV memo whose length runs past the end is cut there; its block
    // size comes from the memo header.
    std::string db4(64, '\0');
    // Sets the memo's block size to 64 from its header, so block 1 starts at offset 64.
    db4[20] = 64;
    // The block marker, a length of 1000, and only 3 bytes of text before the file ends.
    db4 += std::string("\xff\xff\x08\x00", 4) + Le32(1000) + "cut";
    WriteFile("F.dbt", db4);
    WriteFile("F.dbf", TableBytes({{"NOTE", 'M', 10}}, {"          1"}, 0x8B));
    ASSERT_TRUE(DbUseArea(true, {}, "F", {}, true, true));
    EXPECT_EQ(table::CurrentArea().FieldText(0), "cut");

    // 40 bytes is shorter than M's 65-byte header. The area a still holds M, so record 3 is no
    // longer in the file, reads empty and is not deleted.
    fs::resize_file("M.dbf", 40);
    a.GoTo(3);
    EXPECT_EQ(a.FieldText(0), "");
    EXPECT_FALSE(a.Deleted());
}

// A file truncated after open: once the reader refreshes (as the browse does
// before each paint), the records it no longer holds read empty and the
// others read as stored, whichever block was cached; grown back, it reads
// whole again.
TEST_F(TableTest, ATruncatedFileReadsItsMissingRecordsEmptyWhateverIsCached) {
    // Record length: flag 1 + ID 6 + PAD 43 = 50 bytes.
    std::vector<std::string> recs;
    for (int i = 1; i <= 3000; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%6d", i);
        recs.push_back(" " + std::string(buf) + std::string(43, 'x'));
    }
    // Records of 50 bytes: 1310 to a cache block.
    const std::string whole = TableBytes({{"ID", 'N', 6}, {"PAD", 'C', 43}}, recs);
    // 97 header bytes + 10 * 50 = 597, so exactly records 1 to 10 survive the truncation.
    const std::uintmax_t tenRecords = 32 + 2 * 32 + 1 + 10 * 50;
    WriteFile("B.dbf", whole);
    ASSERT_TRUE(DbUseArea(true, {}, "B", {}, true, true));
    const table::TWorkArea& a = table::CurrentArea();
    // The record read before the truncation, so that a different block is cached each time: none,
    // near the cut at 10, or on either side of the block boundary at 1310/1311.
    for (std::uint32_t cached : {0u, 1u, 10u, 11u, 1310u, 1311u, 3000u}) {
        SCOPED_TRACE(cached);
        // Each round restores the whole file and refreshes, so the cached block comes from the
        // full table.
        WriteFile("B.dbf", whole);
        a.Refresh();
        if (cached) {
            EXPECT_EQ(a.FieldTextAt(cached, 0), std::to_string(cached));
        }
        fs::resize_file("B.dbf", tenRecords);
        a.Refresh();
        // Probes on both sides of the cut at 10 and of the block boundaries 1310/1311 and
        // 2620/2621.
        for (std::uint32_t n : {1u, 10u, 11u, 12u, 1310u, 1311u, 2620u, 2621u, 3000u}) {
            EXPECT_EQ(a.FieldTextAt(n, 0), n <= 10 ? std::to_string(n) : "") << n;
            EXPECT_EQ(a.FieldTextAt(n, 1), n <= 10 ? std::string(43, 'x') : "") << n;
            EXPECT_FALSE(a.DeletedAt(n)) << n;
        }
    }
    // Once the file grows back and the reader refreshes, records past 10 read as stored again.
    WriteFile("B.dbf", whole);
    a.Refresh();
    EXPECT_EQ(a.FieldTextAt(11, 0), "11");
    EXPECT_EQ(a.FieldTextAt(3000, 0), "3000");
}

// A bounded read gives the prefix of the whole value: memos of every kind,
// with and without their end marks and with length fields past the end of
// the file (huge sparse memo files included), and character fields.
TEST_F(TableTest, BoundedReadsGiveThePrefixOfTheValue) {
    // Big-endian, as the FoxPro memo header and block header are written here.
    auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; };
    std::string text(3000, '\0');
    // 3000 bytes of a to z repeated.
    for (std::size_t k = 0; k < text.size(); ++k) text[k] = char('a' + k % 26);
    std::string unmarked = text;                                     // dBase III without 0x1A
    std::string marked = text.substr(0, 50) + "\x1a" + text;         // dBase III, ends at 50
    std::string db4 = std::string(512, '\0') + std::string("\xff\xff\x08\x00", 4) + Le32(1u << 30) +
                      text.substr(0, 1500) + "\x1f" + text;          // length past the end, 0x1F at 1500
    // FoxPro memo: bytes 6-7 hold the block size 0x0200, which is 512. Block 1 at offset 512
    // starts with a type word and a length of 0xFFFFFFFF, followed by 3000 bytes of text.
    std::string fpt = std::string(6, '\0') + std::string("\x02\x00", 2) + std::string(504, '\0') + be32(1) + be32(0xFFFFFFFF) + text;
    struct Case {
        const char* name;
        unsigned char version;
        const char* memoExt;
        std::string memo;
        std::uint64_t sparseTo;  // the memo file's size, when larger
        std::size_t wholeSize;   // the unbounded read's size
    };
    const Case cases[] = {
        {"dbt3_unmarked", 0x83, ".dbt", std::string(512, '\0') + unmarked, 0, 3000},
        {"dbt3_marked", 0x83, ".dbt", std::string(512, '\0') + marked, 0, 50},
        {"dbt4_long_length", 0x8B, ".dbt", db4, 0, 1500},
        {"fpt_long_length", 0xF5, ".fpt", fpt, 0, 3000},
        {"dbt3_huge_sparse", 0x83, ".dbt", std::string(512, '\0') + "x", std::uint64_t(1) << 32, table::TMemoFile::kMaxMemo},
        {"fpt_huge_sparse", 0xF5, ".fpt", fpt.substr(0, 520), std::uint64_t(1) << 32, table::TMemoFile::kMaxMemo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string(c.name) + c.memoExt, c.memo);
        if (c.sparseTo && ::truncate((std::string(c.name) + c.memoExt).c_str(), off_t(c.sparseTo)) != 0)
            GTEST_SKIP() << "no sparse file";
        WriteFile(std::string(c.name) + ".dbf",
                  TableBytes({{"NOTE", 'M', 10}, {"NAME", 'C', 8}}, {"          1Ann Lee "}, c.version));
        ASSERT_TRUE(DbUseArea(true, {}, c.name, {}, true, true));
        const table::TWorkArea& a = table::CurrentArea();
        const std::string whole = a.FieldTextAt(1, 0);
        EXPECT_EQ(whole.size(), c.wholeSize);
        // Bounds of 0, 1, inside the value, and past its end. substr clamps, so a bound past the
        // end expects the whole value.
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(100), std::size_t(1600), std::size_t(5000)}) {
            std::string part;
            a.FieldTextAt(1, 0, part, n);
            EXPECT_EQ(part, whole.substr(0, n)) << n;
        }
        std::string name;
        // The bound counts characters of the character field. A bound of 50 gives the value with
        // its trailing blank trimmed.
        a.FieldTextAt(1, 1, name, 5);
        EXPECT_EQ(name, "Ann L");
        a.FieldTextAt(1, 1, name, 50);
        EXPECT_EQ(name, "Ann Lee");
    }
}

TEST_F(TableTest, ReadsByNumberAcrossCacheBlocks) {
    // Records of 1000 bytes: 65 to a cache block.
    std::vector<std::string> recs;
    for (int i = 1; i <= 500; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%6d", i);
        // Record length 1 + 6 + 993 = 1000. Every 7th record carries the deletion flag.
        recs.push_back((i % 7 ? " " : "*") + std::string(buf) + std::string(993, 'x'));
    }
    WriteFile("B.dbf", TableBytes({{"ID", 'N', 6}, {"PAD", 'C', 993}}, recs));
    ASSERT_TRUE(DbUseArea(true, {}, "B", {}, true, true));
    table::TWorkArea& a = table::CurrentArea();
    EXPECT_EQ(a.Field(1).nLen, 993u);
    // Read out of order across the block boundaries 64/65/66 and 130/131, so the reader keeps
    // switching blocks.
    for (std::uint32_t n : {500u, 1u, 65u, 66u, 130u, 131u, 64u, 499u, 250u, 7u, 14u}) {
        EXPECT_EQ(a.FieldTextAt(n, 0), std::to_string(n));
        EXPECT_EQ(a.DeletedAt(n), n % 7 == 0);
    }
    // Record 501 is one past the end and 0 is no record. Both read empty.
    EXPECT_EQ(a.FieldTextAt(501, 0), "");
    EXPECT_EQ(a.FieldTextAt(0, 0), "");
}

// 2^32 - 1 records of one byte (no fields) in a sparse file: the end of file
// would be record 0.
TEST_F(TableTest, ARecordCountWithoutRoomForTheEndOfFileIsRefused) {
    // UINT32_MAX records would put end of file at UINT32_MAX + 1, which wraps to 0 in 32 bits. The
    // open is therefore refused.
    std::string head = TableBytes({}, {});
    head.replace(4, 4, Le32(UINT32_MAX));
    head.replace(10, 2, Le16(1));
    WriteFile("HUGE.dbf", head);
    if (::truncate("HUGE.dbf", off_t(head.size()) + off_t(UINT32_MAX)) != 0) GTEST_SKIP() << "no sparse file";
    EXPECT_FALSE(DbUseArea(true, {}, "HUGE", {}, true, true));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].nSubCode, 1001);
    EXPECT_EQ(errors_[0].nOsCode, table::OS_INVALID_DATA);
    EXPECT_EQ(errors_[0].cOperation, "too many records");
}

TEST_F(TableTest, ProgramEndClosesEveryTable) {
    WriteSmall("T.dbf");
    ASSERT_TRUE(DbUseArea(true, {}, "T", "ONE", true, true));
    ASSERT_TRUE(DbUseArea(true, {}, "T", "TWO", true, true));
    // The program-end actions close every area, so neither alias is found afterwards and no alias
    // is current.
    kit::RunProgramEndActions();
    EXPECT_EQ(table::FindArea("ONE"), nullptr);
    EXPECT_EQ(table::FindArea("TWO"), nullptr);
    EXPECT_EQ(table::ALIAS(), "");
}

// The sample table read from its bytes in memory reads as from its files,
// and damaged bytes are refused in memory as in a file.
TEST_F(TableTest, BytesInMemoryReadAsTheFile) {
    const std::string sample = LAYOUT_SOURCE_DIR "/data/CUSTOMER";
    table::TOpenFailure failure;
    // The same sample opened from its files, to compare against the copy read from memory.
    auto file = table::TDbfFile::Open(sample, true, true, failure);
    ASSERT_TRUE(file) << failure.cReason;
    auto mem = TableInMemory(ReadFile(sample + ".dbf"), ReadFile(sample + ".dbt"), failure);
    ASSERT_TRUE(mem) << failure.cReason;
    ASSERT_EQ(mem->RecCount(), file->RecCount());
    ASSERT_EQ(mem->Fields().size(), file->Fields().size());
    // Runs from 0 to RecCount + 1, so the out-of-range numbers are compared as well.
    for (std::uint32_t r = 0; r <= file->RecCount() + 1; ++r) {
        EXPECT_EQ(mem->Deleted(r), file->Deleted(r)) << r;
        for (std::size_t i = 0; i < file->Fields().size(); ++i)
            EXPECT_EQ(mem->FieldText(r, i), file->FieldText(r, i)) << r << " " << i;
    }

    const std::string good = TableBytes({{"A", 'C', 3}}, {" abc"});
    std::string badRecLen = good;
    badRecLen[10] = 9;
    const std::string foxTable = TableBytes({{"M", 'M', 10}}, {"          "}, 0xF5);
    struct Case {
        const char* what;
        std::string table, memo;
    };
    const Case cases[] = {
        {"short header", good.substr(0, 20), ""},
        {"record length disagrees", badRecLen, ""},
        {"unsupported type", TableBytes({{"A", 'Q', 3}}, {" abc"}), ""},
        {"FoxPro memo block size 0", foxTable, std::string(512, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("T.dbf", c.table);
        // Writes T.fpt even when memo is empty, which leaves an empty file.
        WriteFile("T.fpt", c.memo);
        table::TOpenFailure inFile, inMemory;
        ASSERT_FALSE(table::TDbfFile::Open("T", true, true, inFile));
        ASSERT_FALSE(TableInMemory(c.table, c.memo, inMemory));
        EXPECT_EQ(inMemory.nSubCode, inFile.nSubCode);
        // Each damaged case is refused in memory as invalid data, with the same subcode, file name
        // and reason as the file open.
        EXPECT_EQ(inMemory.nOsCode, table::OS_INVALID_DATA);
        EXPECT_EQ(inMemory.nOsCode, inFile.nOsCode);
        EXPECT_EQ(inMemory.cFileName, inFile.cFileName);
        EXPECT_EQ(inMemory.cReason, inFile.cReason);
    }
}

// What a field's shape promises holds for the widest values each type has:
// the text has at most nChars characters of its class, and reaches nChars.
TEST(FieldShape, WidestValuesFitTheirShape) {
    using Chars = table::TFieldShape::Chars;
    // Eight little-endian bytes: low word then high word.
    auto le64 = [](std::uint64_t v) { return Le32(std::uint32_t(v)) + Le32(std::uint32_t(v >> 32)); };
    std::uint64_t minusMax;
    const double d = -DBL_MAX;
    // The bit pattern of -DBL_MAX, stored in the O and B fields.
    std::memcpy(&minusMax, &d, sizeof d);
    struct Case {
        FieldDef field;
        std::string stored;
        std::string text;
        bool right;
        Chars chars;
    };
    // Each row holds a field, its stored bytes, the text expected, right alignment, and character
    // class. For example, I's 0x80000000 reads as -2147483648, 11 characters, and Y's 1 << 63
    // reads as -922337203685477.5808 with four decimals.
    const std::vector<Case> cases = {
        {{"C", 'C', 5}, "abcde", "abcde", false, Chars::Text},
        {{"V", 'V', 4}, "wxyz", "wxyz", false, Chars::Text},
        {{"N", 'N', 7, 2}, "-1234.5", "-1234.5", true, Chars::Number},
        {{"F", 'F', 4, 1}, "-1.5", "-1.5", true, Chars::Number},
        {{"D", 'D', 8}, "99991231", "9999-12-31", false, Chars::Date},
        {{"L", 'L', 1}, "F", "F", false, Chars::Logical},
        {{"I", 'I', 4}, Le32(0x80000000u), "-2147483648", true, Chars::Number},
        {{"P", '+', 4}, Le32(0x80000000u), "-2147483648", true, Chars::Number},
        {{"Y", 'Y', 8}, le64(std::uint64_t(1) << 63), "-922337203685477.5808", true, Chars::Number},
        {{"O", 'O', 8}, le64(minusMax), "-1.7976931348623157e+308", true, Chars::Float},
        {{"B", 'B', 8}, le64(minusMax), "-1.7976931348623157e+308", true, Chars::Float},
        {{"T", 'T', 8}, Le32(5373484) + Le32(86399999), "9999-12-31 23:59:59", false, Chars::DateTime},
        {{"A", '@', 8}, Le32(5373484) + Le32(86399999), "9999-12-31 23:59:59", false, Chars::DateTime},
        {{"H", '0', 3}, "\xab\x01\xff", "AB01FF", false, Chars::Hex},
    };
    // The characters each class allows. Text allows any character.
    auto inClass = [](char c, Chars chars) {
        const bool digit = c >= '0' && c <= '9';
        switch (chars) {
            case Chars::Text: return true;
            case Chars::Number: return digit || c == '-' || c == '.';
            case Chars::Float: return digit || c == '-' || c == '.' || c == 'e' || c == '+';
            case Chars::Hex: return digit || (c >= 'A' && c <= 'F');
            case Chars::Date: return digit || c == '-';
            case Chars::DateTime: return digit || c == '-' || c == ' ' || c == ':';
            case Chars::Logical: return c == 'T' || c == 'F';
        }
        return false;
    };
    std::vector<FieldDef> fields;
    std::string record = " ";
    // All fields go into one record behind a single flag byte, so each value is read as field i of
    // record 1.
    for (const Case& c : cases) {
        fields.push_back(c.field);
        record += c.stored;
    }
    table::TOpenFailure failure;
    auto t = TableInMemory(TableBytes(fields, {record}, 0x30), "", failure);  // Visual FoxPro: B is a double
    ASSERT_TRUE(t) << failure.cReason;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(1, c.field.type));
        const table::TFieldShape shape = table::FieldShape(t->Fields()[i]);
        const std::string text = t->FieldText(1, i);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(shape.lRight, c.right);
        EXPECT_FALSE(shape.lMemo);
        EXPECT_EQ(shape.eChars, c.chars);
        // The widest value must fill the promised width exactly, not merely fit inside it.
        EXPECT_EQ(shape.nChars, text.size());
        for (char ch : text) EXPECT_TRUE(inClass(ch, shape.eChars)) << text;
    }

    // Memo fields: text of any length; a dBase binary memo keeps the right
    // alignment of its letter.
    auto memos = TableInMemory(TableBytes({{"M", 'M', 10}, {"G", 'G', 10}, {"P", 'P', 4}, {"B", 'B', 10}},
                                          {" " + std::string(34, ' ')}, 0x8B),
                               "", failure);
    // Version 0x8B, where B is a memo rather than the double it is in 0x30. The record is a flag
    // byte plus 34 blanks, covering the 10 + 10 + 4 + 10 field bytes.
    ASSERT_TRUE(memos) << failure.cReason;
    for (const table::TField& f : memos->Fields()) {
        SCOPED_TRACE(f.cName);
        const table::TFieldShape shape = table::FieldShape(f);
        EXPECT_TRUE(shape.lMemo);
        // Of these four memo fields only B keeps right alignment. Every memo promises kMaxMemo
        // characters of text.
        EXPECT_EQ(shape.lRight, f.cType == 'B');
        EXPECT_EQ(shape.eChars, Chars::Text);
        EXPECT_EQ(shape.nChars, table::TMemoFile::kMaxMemo);
    }
}

// Only an open refusal that may be defaulted, for access (5) or sharing (32),
// is passed over without asking.
TEST(TableErrors, QuietOnlyForARefusedOpenThatMayBeDefaulted) {
    // Builds an error that allows a retry. Only the subsystem, subcode, OS code and whether it may
    // be defaulted vary between cases.
    auto error = [](const char* sub, int code, int os, bool canDefault = true) {
        kit::TError e;
        e.cSubSystem = sub;
        e.nSubCode = code;
        e.nOsCode = os;
        e.lCanRetry = true;
        e.lCanDefault = canDefault;
        return e;
    };
    const struct {
        kit::TError e;
        bool quiet;
    } cases[] = {
        {error("DBFNTX", 1001, 5), true},
        {error("DBFNTX", 1001, 32), true},
        {error("DBFNTX", 1002, 5), true},
        {error("DBFNTX", 1002, 32), true},
        {error("DBFNTX", 1001, 5, false), false},
        {error("DBFNTX", 1002, 32, false), false},
        {error("DBFNTX", 1001, 2), false},
        {error("DBFNTX", 1002, 13), false},
        {error("DBFNTX", 1001, 50), false},
        {error("DBFNTX", 1001, 31), false},
        {error("DBFNTX", 1003, 32), false},
        {error("DBCMD", 2002, 32), false},
        {error("WINKIT", 1001, 5), false},
    };
    // Each failure message shows the error's description line.
    for (const auto& c : cases)
        EXPECT_EQ(table::IsQuietRefusal(c.e), c.quiet) << kit::DescriptionLine(c.e);
}

}  // namespace
