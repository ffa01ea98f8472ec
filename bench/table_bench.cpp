// The table layer's full scan of a 1,000,000-record table beside the floor
// (a plain buffered reader: fread of 64 KiB blocks of records, then per field
// the same trimming, date formatting and CP437 to UTF-8 conversion) and
// beside shapelib's DBF reader, each reading every field of every record and
// the deletion flag. Warm page cache, then cold (POSIX_FADV_DONTNEED before
// every pass; the resident share after the drop is printed). Also the open
// of a 1,000,000-record table against a 10-record one.
//
// Sides alternate within each round (the order flips every round); every
// figure is a ratio per round, printed as min and median over the rounds.
// The table layer and the floor must produce the same text (checked).
//
// Tables: generated once by data/make_customer.py (without the memo field,
// so that all readers do the same work) into the build directory.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "table/codepage.h"
#include "table/dbf.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the path of a table with the given record count. The generator script is run through the
// shell only when that file does not exist yet, so later runs reuse it. A nonzero exit status from
// the generator ends the program with status 1.
std::string Table(int records) {
    const std::string dir = std::string(BENCH_TABLE_DIR) + "/" + std::to_string(records);
    const std::string path = dir + "/CUSTOMER.dbf";
    if (!std::filesystem::exists(path)) {
        const std::string cmd = "/usr/bin/python3 '" + std::string(CUSTOMER_GENERATOR) + "' --no-memo --records " +
                                std::to_string(records) + " --out '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "could not generate %s\n", path.c_str());
            std::exit(1);
        }
    }
    return path;
}

// What a scan produced: bytes of text, and with `check` a checksum over the
// text (left out of the timed passes: it would cost more than the reading).
struct Tally {
    // check is false by default, so the timed passes only count bytes and sum stays 0. The
    // defaulted equality compares check, bytes and sum.
    bool check = false;
    std::uint64_t bytes = 0;
    std::uint64_t sum = 0;
    // sum is a polynomial hash with multiplier 31 that wraps modulo 2^64: for "AB" it goes 0*31+65
    // = 65, then 65*31+66 = 2081.
    void Add(const std::string& s) {
        bytes += s.size();
        if (check)
            for (unsigned char c : s) sum = sum * 31 + c;
    }
    bool operator==(const Tally&) const = default;
};

// Opens the table through TDbfFile::Open and exits with status 1 if that fails. Each record's
// deletion flag is added to bytes as 0 or 1, so deleted records count toward the tally the floor
// must match.
Tally ScanTableLayer(const std::string& path, bool check = false) {
    table::TOpenFailure failure;
    auto t = table::TDbfFile::Open(path, true, true, failure);
    if (!t) std::exit(1);
    Tally tally{check};
    // A single string is reused for every field, so FieldText can reuse its buffer instead of
    // starting a new string each time.
    std::string text;
    const std::size_t fields = t->Fields().size();
    // The table layer numbers records from 1; the floor reads the file's records in order, so both
    // visit the same rows.
    for (std::uint32_t r = 1; r <= t->RecCount(); ++r) {
        tally.bytes += t->Deleted(r);
        for (std::size_t i = 0; i < fields; ++i) {
            t->FieldText(r, i, text);
            tally.Add(text);
        }
    }
    return tally;
}

// --- the floor -----------------------------------------------------------

// UTF-8 of CP437 0x80-0xFF, built from the table layer's own single-byte
// conversion once (the mapping is not what is measured).
struct HighChars {
    // b holds up to three UTF-8 bytes for each high character and n how many of them are used; the
    // 128 entries are indexed by the byte minus 0x80.
    std::array<std::array<char, 3>, 128> b{};
    std::array<unsigned char, 128> n{};
    HighChars() {
        for (int i = 0; i < 128; ++i) {
            const unsigned char c = static_cast<unsigned char>(0x80 + i);
            // Each byte goes through the table layer's converter alone, so the floor's mapping
            // matches the table layer's by construction.
            const std::string s = table::Cp437ToUtf8(&c, 1);
            n[i] = static_cast<unsigned char>(s.size());
            std::memcpy(b[i].data(), s.data(), s.size());
        }
    }
};
// A function-local static: the table is built on the first call and kept for the rest of the
// process.
const HighChars& High() {
    static const HighChars h;
    return h;
}

// Appends the leading ASCII run with a single append, then goes byte by byte: ASCII bytes are
// copied and high bytes are replaced by their stored UTF-8. For 'A', 'B', 0x81 it appends "AB" and
// then entry 1.
void Convert(const unsigned char* p, std::size_t n, std::string& out) {
    std::size_t i = 0;
    while (i < n && p[i] < 0x80) ++i;
    out.append(reinterpret_cast<const char*>(p), i);
    const HighChars& h = High();
    for (; i < n; ++i) {
        if (p[i] < 0x80)
            out.push_back(static_cast<char>(p[i]));
        else
            out.append(h.b[p[i] - 0x80].data(), h.n[p[i] - 0x80]);
    }
}

// offset counts from the first byte after the deletion flag; len is the field width from the
// descriptor.
struct FloorField {
    char type;
    unsigned offset, len;
};

// m must be 1 to 12, which the only caller checks first. Under the Gregorian rule, 2000 is a leap
// year and 1900 is not.
int DaysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : d[m - 1];
}

// out is cleared first, so every return without an append yields empty text. C fields lose
// trailing spaces and NUL bytes; N and F fields lose spaces at both ends.
void FloorText(const unsigned char* p, const FloorField& f, std::string& out) {
    out.clear();
    std::size_t e = f.len;
    switch (f.type) {
        case 'C':
            while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
            Convert(p, e, out);
            return;
        case 'N':
        case 'F': {
            std::size_t b = 0;
            while (e > 0 && p[e - 1] == ' ') --e;
            while (b < e && p[b] == ' ') ++b;
            Convert(p + b, e - b, out);
            return;
        }
        case 'D': {
            // An 8-byte value made only of spaces and zeros gives empty text. Eight digits that
            // form a valid date become YYYY-MM-DD. Anything else falls through to trimmed text, as
            // for C. For example, 19000229 gives year 1900, month 2, day 29; DaysIn returns 28, so
            // the raw digits are returned.
            bool digits = true, blank = true;
            for (int k = 0; k < 8; ++k) {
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
                    const char text[] = {char(p[0]), char(p[1]), char(p[2]), char(p[3]), '-', char(p[4]),
                                         char(p[5]), '-', char(p[6]), char(p[7])};
                    out.append(text, sizeof text);
                    return;
                }
            }
            while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
            Convert(p, e, out);
            return;
        }
        case 'L':
            // Only the first byte counts: the true spellings give "T" and the false ones "F", '?'
            // and space give empty text, and any other byte is converted as it is.
            switch (p[0]) {
                case 'T': case 't': case 'Y': case 'y': out = "T"; return;
                case 'F': case 'f': case 'N': case 'n': out = "F"; return;
                case '?': case ' ': return;
                default: Convert(p, 1, out); return;
            }
        default:
            // Any other field type stops the run with status 1 before any tallies are compared.
            std::fprintf(stderr, "the floor reads C, N, F, D and L fields only\n");
            std::exit(1);
    }
}

// Reads n bytes (at most 4) as a little-endian unsigned number, starting from the last byte. The
// bytes 0x10, 0x27 with n 2 give 0x2710 = 10000.
std::uint32_t Le(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | p[k];
    return v;
}

Tally ScanFloor(const std::string& path, bool check = false) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::exit(1);
    unsigned char head[32];
    if (std::fread(head, 1, 32, f) != 32) std::exit(1);
    // From the 32-byte header: the record count at offset 4, the header length at 8 and the record
    // length at 10.
    const std::uint32_t count = Le(head + 4, 4), headerLen = Le(head + 8, 2), recLen = Le(head + 10, 2);
    std::vector<FloorField> fields;
    unsigned offset = 0;
    // Reads 32-byte descriptors (type at byte 11, width at byte 16) until the next one would pass
    // headerLen, a read comes up short, or the 0x0D terminator appears.
    for (unsigned char d[32]; std::ftell(f) + 32 <= long(headerLen) && std::fread(d, 1, 32, f) == 32 && d[0] != 0x0D;) {
        fields.push_back({char(d[11]), offset, d[16]});
        offset += d[16];
    }
    // Records start at headerLen rather than right after the terminator, so any bytes between the
    // two are skipped.
    std::fseek(f, headerLen, SEEK_SET);
    // Whole records per 64 KiB read, at least one: a record length of 200 gives 327 records, or
    // 65400 bytes, per fread.
    const std::size_t perBlock = std::max<std::size_t>(1, 65536 / recLen);
    std::vector<unsigned char> block(perBlock * recLen);
    Tally tally{check};
    std::string text;
    for (std::uint32_t done = 0; done < count;) {
        // The last read asks only for the records still left, so bytes after count records are
        // never parsed as records.
        const std::size_t want = std::min<std::size_t>(perBlock, count - done);
        const std::size_t got = std::fread(block.data(), recLen, want, f);
        // got counts only complete records; a file shorter than the header says ends the scan with
        // what was read.
        if (got == 0) break;
        for (std::size_t k = 0; k < got; ++k) {
            const unsigned char* rec = block.data() + k * recLen;
            // Byte 0 is the deletion flag, and '*' adds 1, as the table layer's Deleted does.
            tally.bytes += rec[0] == '*';
            for (const FloorField& fd : fields) {
                // rec + 1 skips the flag byte, which is why field offsets start at 0.
                FloorText(rec + 1 + fd.offset, fd, text);
                tally.Add(text);
            }
        }
        done += static_cast<std::uint32_t>(got);
    }
    std::fclose(f);
    return tally;
}

// Returns the summed string lengths plus the number of deleted records; shapelib numbers records
// from 0. This total is only kept alive through DoNotOptimize and is never compared with the
// others.
std::uint64_t ScanShapelib(const std::string& path) {
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h) std::exit(1);
    std::uint64_t bytes = 0;
    const int records = DBFGetRecordCount(h), fields = DBFGetFieldCount(h);
    for (int r = 0; r < records; ++r) {
        bytes += DBFIsRecordDeleted(h, r);
        for (int i = 0; i < fields; ++i) bytes += std::strlen(DBFReadStringAttribute(h, r, i));
    }
    DBFClose(h);
    return bytes;
}

// --- page cache ----------------------------------------------------------

void DropFromPageCache(const std::string& path) {
    // Writes any dirty data first, because DONTNEED does not drop dirty pages. If the open fails,
    // nothing is dropped and that pass runs warm.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The share of the file's pages in the page cache.
double ResidentShare(const std::string& path) {
    // Maps the file and asks mincore which pages are resident; the low bit of each entry marks a
    // resident page. Returns a share from 0 to 1, or -1 when the open, the map or mincore fails.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st {};
    ::fstat(fd, &st);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: 10000 bytes with 4096-byte pages make 3 pages.
    const std::size_t pages = (static_cast<std::size_t>(st.st_size) + page - 1) / page;
    void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (m == MAP_FAILED) return -1;
    std::vector<unsigned char> vec(pages);
    double share = -1;
    if (::mincore(m, static_cast<std::size_t>(st.st_size), vec.data()) == 0)
        share = static_cast<double>(std::count_if(vec.begin(), vec.end(), [](unsigned char v) { return v & 1; })) /
                static_cast<double>(pages);
    ::munmap(m, static_cast<std::size_t>(st.st_size));
    return share;
}

// --- rounds --------------------------------------------------------------

double Seconds(const std::function<void()>& f) {
    // steady_clock is not affected by changes to the system clock during a pass.
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

using bench::MinMedian;
using bench::Stat;

// Runs the sides in alternating order for `rounds` rounds; returns the time
// of each side in each round.
std::vector<std::vector<double>> Alternate(int rounds, const std::vector<std::function<void()>>& sides,
                                           const std::function<void()>& before = {}) {
    // Results are indexed by side, not by run order, so t[s][r] is side s in round r whatever
    // order the sides ran in.
    std::vector<std::vector<double>> t(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            // Odd rounds run the sides in reverse: with three sides, round 0 runs 0, 1, 2 and
            // round 1 runs 2, 1, 0.
            const std::size_t s = r % 2 ? sides.size() - 1 - k : k;
            // before runs ahead of each side and outside its timing; for the cold passes it drops
            // the table from the page cache.
            if (before) before();
            t[s].push_back(Seconds(sides[s]));
        }
    }
    return t;
}

void PrintRatio(const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    // a and b must come from the same Alternate call so that index k is the same round on both
    // sides and the sizes match.
    for (std::size_t k = 0; k < a.size(); ++k) r.push_back(a[k] / b[k]);
    const Stat s = MinMedian(r);
    std::printf("  %-44s min %6.2f  median %6.2f\n", what, s.min, s.median);
}

// unit converts seconds: 1e3 gives ms, and 1e6 / 200 gives microseconds per open when each timing
// covers 200 opens.
void PrintTimes(const char* what, const std::vector<double>& t, double unit, const char* unitName) {
    const Stat s = MinMedian(t);
    std::printf("  %-44s min %9.2f  median %9.2f %s\n", what, s.min * unit, s.median * unit, unitName);
}

void Scans(const std::string& big, int rounds, bool cold) {
    Tally a, b;
    std::uint64_t c = 0;
    const auto t = Alternate(rounds,
                             {[&] { a = ScanTableLayer(big); }, [&] { b = ScanFloor(big); },
                              [&] { c = ScanShapelib(big); }},
                             cold ? std::function<void()>([&] { DropFromPageCache(big); }) : nullptr);
    // Only the last round's tallies are compared, on byte count alone, since the timed passes take
    // no checksum.
    if (!(a == b)) std::exit(1);
    benchmark::DoNotOptimize(c);
    std::printf("full scan, %s page cache (%d rounds, %llu bytes of text):\n", cold ? "cold" : "warm", rounds,
                (unsigned long long)a.bytes);
    // The extra drop and the share printed after it show how much of the table the advice evicts;
    // a share close to 0 means the cold passes start from an empty page cache.
    if (cold) {
        DropFromPageCache(big);
        std::printf("  resident share of the table after the drop: %.3f\n", ResidentShare(big));
    }
    PrintTimes("table layer", t[0], 1e3, "ms");
    PrintTimes("floor (plain buffered reader)", t[1], 1e3, "ms");
    PrintTimes("shapelib", t[2], 1e3, "ms");
    PrintRatio("table layer / floor", t[0], t[1]);
    PrintRatio("table layer / shapelib", t[0], t[2]);
    PrintRatio("shapelib / floor", t[2], t[1]);
}

}  // namespace

int main(int argc, char** argv) {
    // --rounds=N sets the count; a value below 1, or text atoi reads as 0, becomes 1.
    int rounds = 9;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    // Both tables are generated before any timing, so generation never falls inside a measured
    // pass.
    const std::string small = Table(10), big = Table(1000000);

    // Open: header only, so about 1.
    const auto open = [](const std::string& path) {
        // Each timing covers 200 opens; DoNotOptimize on RecCount keeps the open's result in use.
        for (int k = 0; k < 200; ++k) {
            table::TOpenFailure failure;
            auto t = table::TDbfFile::Open(path, true, true, failure);
            if (!t) std::exit(1);
            benchmark::DoNotOptimize(t->RecCount());
        }
    };
    const auto o = Alternate(rounds, {[&] { open(big); }, [&] { open(small); }});
    std::printf("open (200 opens per round, %d rounds):\n", rounds);
    PrintTimes("1,000,000 records", o[0], 1e6 / 200, "us per open");
    PrintTimes("10 records", o[1], 1e6 / 200, "us per open");
    PrintRatio("open 1,000,000 records / open 10 records", o[0], o[1]);

    // The same text on both sides (this also warms the page cache).
    const Tally a = ScanTableLayer(big, true), b = ScanFloor(big, true);
    // Unlike the timed passes, both scans here carry the checksum, so matching byte counts with
    // different text still fail.
    if (!(a == b)) {
        std::fprintf(stderr, "the table layer and the floor disagree: %llu / %llu bytes\n",
                     (unsigned long long)a.bytes, (unsigned long long)b.bytes);
        return 1;
    }
    Scans(big, rounds, false);
    // Cold passes use a third of the rounds, but at least 3: 9 rounds give 3, and 30 give 10.
    Scans(big, std::max(3, rounds / 3), true);
    return 0;
}
