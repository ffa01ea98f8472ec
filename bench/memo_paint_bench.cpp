// One resize and repaint of a browse over 1000 rows that all share one memo:
// the memo 1 MiB long against the same table with a 1 KiB memo (the peer),
// in the same run, and against the floor: the same table whose memo holds
// only the characters the cell shows. The memos start with the same text, so
// every side paints the same pixels. Each pass moves the browse to the other
// of two sizes and runs the event loop until the browse has painted; the
// sides take turns, rounds of passes are timed, and the ratio of each round
// is reported as min and median. Offscreen platform; dBase III tables
// generated into the build directory.
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "controls/browse.h"
#include "controls/browse_widget.h"
#include "kit/core/window.h"
#include "kit/qt/app.h"
#include "kit/qt/widget_peer.h"
#include "table/workarea.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
constexpr int kRounds = 21;
constexpr int kPassesPerRound = 8;

std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// NAME C 20, NOTES M 10, CITY C 15; every record's memo is block 1.
fs::path MakeTable(const std::string& name, std::size_t memoBytes) {
    const fs::path dir = fs::path(BENCH_TABLE_DIR);
    fs::create_directories(dir);
    const fs::path dbf = dir / (name + ".dbf");
    std::string h(32, '\0');
    h[0] = char(0x83);
    h.replace(4, 4, Le32(kRows));
    h.replace(8, 2, Le16(32 + 3 * 32 + 1));
    h.replace(10, 2, Le16(1 + 20 + 10 + 15));
    auto field = [&](const char* n, char type, int len) {
        std::string d(32, '\0');
        d.replace(0, std::string(n).size(), n);
        d[11] = type;
        d[16] = char(len);
        h += d;
    };
    field("NAME", 'C', 20);
    field("NOTES", 'M', 10);
    field("CITY", 'C', 15);
    h += '\r';
    char buf[64];
    for (int i = 1; i <= kRows; ++i) {
        std::snprintf(buf, sizeof buf, " %-20s%10d%-15s", ("Customer " + std::to_string(i)).c_str(), 1, "Springfield");
        h += buf;
    }
    h += '\x1a';
    std::ofstream(dbf, std::ios::binary) << h;

    std::string memo(512, '\0');
    memo.replace(0, 4, Le32(2));
    static const char words[] = "Pays on time; larger order planned for the autumn, discount agreed. ";
    for (std::size_t k = 0; k < memoBytes; ++k) memo.push_back(words[k % (sizeof words - 1)]);
    memo += "\x1a\x1a";
    std::ofstream(dir / (name + ".dbt"), std::ios::binary) << memo;
    return dbf;
}

// A browse of one table on its own shown top-level window.
struct Side {
    explicit Side(const char* n) : name(n) {}
    const char* name;
    std::unique_ptr<kit::TWindow> wnd;
    kit::controls::TXBrowse* brw = nullptr;
    int flip = 0;
    int paints = 0;              // the browse's paints, counted by its paint block
    std::vector<double> rounds;  // seconds per pass

    kit::controls::BrowseWidget* W() const {
        return qobject_cast<kit::controls::BrowseWidget*>(kit::qt::WidgetOf(brw));
    }
    // One resize to the other size, then the event loop until the browse
    // has painted.
    void Pass() {
        flip ^= 1;
        const int before = paints;
        brw->Move(0, 0, flip ? 1100 : 1101, flip ? 900 : 901);
        while (paints == before) QCoreApplication::processEvents();
    }
};

void Open(Side& s, const fs::path& dbf, const std::string& alias) {
    if (!table::DbUseArea(true, {}, dbf.string(), alias, true, true)) std::abort();
    s.wnd = std::make_unique<kit::TWindow>();
    s.wnd->CreateTopLevel({0, 0, 1200, 1000});
    auto* top = new QWidget;
    s.wnd->SetPeer(std::make_unique<kit::qt::WidgetPeer>(top));
    s.brw = kit::controls::XBROWSENEW(s.wnd.get(), 0, 0, 1100, 900, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false,
                            table::ALIAS(), {}, false, {}, true, {}, false, true, {}, {}, {}, {}, false, false,
                            false, false, {}, {}, {}, {}, false, true, "oBrw");
    s.brw->nMarqueeStyle = 7;
    s.brw->bPainted = [&s](void*) {
        ++s.paints;
        return kit::Value{};
    };
    s.brw->CreateFromCode();
    top->resize(1200, 1000);
    top->show();
    for (int i = 0; i < 3; ++i) s.Pass();  // warm: fonts, caches
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime;
    if (!getenv("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/memo_paint_bench.XXXXXX";
        if (mkdtemp(dir)) setenv("XDG_RUNTIME_DIR", (runtime = dir).c_str(), 1);
    }
    {
        kit::qt::Application app(argv[0]);
        kit::qt::InstallPanelPeers();
        Side peer("1 KiB memo"), subject("1 MiB memo"), floor("floor");
        Open(peer, MakeTable("memo_1k", 1024), "PEER");
        Open(subject, MakeTable("memo_1m", 1u << 20), "SUBJECT");
        // The floor's memo: just the characters the memo cell shows.
        const kit::controls::TXBrwColumn& notes = peer.brw->aCols[1];
        const int shown = peer.W()->CellChars(notes.nWidth - 6);
        Open(floor, MakeTable("memo_floor", static_cast<std::size_t>(shown)), "FLOOR");
        std::printf("rows %d, whole rows shown %d, memo cell shows at most %d characters\n", kRows,
                    peer.W()->RowsPerPage(), shown);

        Side* sides[] = {&peer, &subject, &floor};
        // Paints the showing of later windows caused in earlier ones (focus,
        // activation) are done before timing starts.
        for (const auto until = Clock::now() + std::chrono::milliseconds(300); Clock::now() < until;)
            QCoreApplication::processEvents();
        auto paints = [&] {
            int n = 0;
            for (Side* s : sides) n += s->paints;
            return n;
        };
        int foreign = 0;  // paints of the other sides during a side's passes
        for (int r = 0; r < kRounds; ++r) {
            // The order of the sides turns every round.
            for (int k = 0; k < 3; ++k) {
                Side& s = *sides[(r + k) % 3];
                const int before = paints();
                const auto t0 = Clock::now();
                for (int p = 0; p < kPassesPerRound; ++p) s.Pass();
                s.rounds.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / kPassesPerRound);
                foreign += paints() - before - kPassesPerRound;
            }
        }
        for (Side* s : sides) {
            const bench::Stat t = bench::MinMedian(s->rounds);
            std::printf("%-12s per resize: min %8.3f ms, median %8.3f ms\n", s->name, t.min * 1e3, t.median * 1e3);
        }
        if (foreign != 0) std::printf("warning: %d paints of other browses fell into the timed passes\n", foreign);
        const bench::Stat ratio = bench::MinMedian(bench::Ratios(subject.rounds, peer.rounds));
        const bench::Stat floorRatio = bench::MinMedian(bench::Ratios(floor.rounds, peer.rounds));
        std::printf("1 MiB memo / 1 KiB memo: min %.3f, median %.3f (goal: within 1.2)\n", ratio.min, ratio.median);
        std::printf("floor / 1 KiB memo:      min %.3f, median %.3f\n", floorRatio.min, floorRatio.median);
        for (Side* s : sides) s->wnd.reset();
        table::CloseAll();
    }
    if (!runtime.empty()) rmdir(runtime.c_str());
    return 0;
}
