// The demo's start, from the exec of a fresh process (dynamic linking, Qt's
// start-up, MAIN, the table opens) to the first paint of both browses, and
// the process's peak memory, with a CUSTOMER table of 1,000,000 records
// against one of 10 records (the peer), in the same run. Page down in the
// first browse (key, move, repaint) on 1,000,000 records against 10,000
// (both can page down the whole measured distance; 10 records cannot page).
//
// Each run is this program executed again with --child, on the offscreen
// platform: the parent takes the monotonic clock right before fork and exec,
// the child reports the clock at its first paint, its page-down time and the
// top row reached through a pipe; the peak resident size comes from wait4.
// The tables alternate within each round, the order turning every round;
// ratios are taken per round and printed as min and median.
//
// Tables: generated once by data/make_customer.py into the build directory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "controls/browse_widget.h"
#include "controls/error_handler.h"
#include "demo_window/main_procedure.h"
#include "kit/qt/app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 50;

struct Figures {
    double firstPaintClock = 0;  // CLOCK_MONOTONIC at the first paint of both browses
    double pageDownSeconds = 0;  // per page
    std::uint32_t firstRow = 0;  // top row after the pages
};

double Monotonic() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string TableDir(long records) {
    const fs::path dir = fs::path(BENCH_TABLE_DIR) / std::to_string(records);
    if (!fs::exists(dir / "CUSTOMER.dbf")) {
        const std::string cmd = "python3 '" + std::string(CUSTOMER_GENERATOR) + "' --records " +
                                std::to_string(records) + " --out '" + dir.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return dir.string();
}

// --- the child -------------------------------------------------------------

// Watches the paint events of the browses' viewports; after both have
// painted once, measures page downs in the first and ends the process.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(int fd) : fd_(fd) {}

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            if (auto* b = qobject_cast<kit::controls::BrowseWidget*>(obj->parent())) {
                painted_.insert(b);
                if (painted_.size() == 2) {
                    done_ = true;
                    // Queued: runs once this paint has been completed and flushed.
                    QTimer::singleShot(0, [this, b] { Finish(b); });
                }
            }
        }
        return false;
    }

private:
    void Finish(kit::controls::BrowseWidget* b) {
        Figures f;
        f.firstPaintClock = Monotonic();
        b->setFocus();
        const double t0 = Monotonic();
        for (int i = 0; i < kPages; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(b, &down);
            b->viewport()->repaint();
        }
        f.pageDownSeconds = (Monotonic() - t0) / kPages;
        f.firstRow = b->FirstRow();
        if (::write(fd_, &f, sizeof f) != sizeof f) ::_exit(3);
        ::_exit(0);
    }

    int fd_;
    std::set<kit::controls::BrowseWidget*> painted_;
    bool done_ = false;
};

int Child(const char* dir, int fd) {
    if (::chdir(dir) != 0) return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "layoutdemo";
    kit::qt::Application app(name);
    kit::controls::InstallErrorHandler();
    FirstPaint watch(fd);
    qApp->installEventFilter(&watch);
    MAIN();
    return 4;  // the window closed before both browses painted
}

// --- the parent ------------------------------------------------------------

struct Run {
    double startSeconds = 0;
    double peakMiB = 0;
    double pageDownSeconds = 0;
    std::uint32_t firstRow = 0;
};

Run Launch(const std::string& dir) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const std::string fd = std::to_string(fds[1]);
    const double start = Monotonic();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const char* args[] = {"/proc/self/exe", "--child", dir.c_str(), fd.c_str(), nullptr};
        ::execv(args[0], const_cast<char* const*>(args));
        ::_exit(5);
    }
    ::close(fds[1]);
    Figures f;
    const bool got = ::read(fds[0], &f, sizeof f) == sizeof f;
    ::close(fds[0]);
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the demo did not reach its first paint on %s\n", dir.c_str());
        std::exit(1);
    }
    return {f.firstPaintClock - start, static_cast<double>(ru.ru_maxrss) / 1024.0, f.pageDownSeconds, f.firstRow};
}

using bench::MinMedian;
using bench::Stat;

void Times(const char* what, const std::vector<double>& v, double unit, const char* unitName) {
    const Stat s = MinMedian(v);
    std::printf("  %-46s min %9.2f  median %9.2f %s\n", what, s.min * unit, s.median * unit, unitName);
}

void Ratio(const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t k = 0; k < a.size(); ++k) r.push_back(a[k] / b[k]);
    const Stat s = MinMedian(r);
    std::printf("  %-46s min %6.2f  median %6.2f\n", what, s.min, s.median);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], std::atoi(argv[3]));
    int rounds = 9;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));

    const long sizes[] = {10, 10000, 1000000};
    std::vector<std::string> dirs;
    for (long n : sizes) dirs.push_back(TableDir(n));
    Launch(dirs[0]);  // the first exec reads the program and Qt from disk

    std::vector<Run> runs[3];
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 3; ++k) {
            const int i = (k + r) % 3;
            runs[i].push_back(Launch(dirs[i]));
        }
    auto column = [&](int i, auto field) {
        std::vector<double> v;
        for (const Run& run : runs[i]) v.push_back(field(run));
        return v;
    };
    auto start = [](const Run& r) { return r.startSeconds; };
    auto peak = [](const Run& r) { return r.peakMiB; };
    auto page = [](const Run& r) { return r.pageDownSeconds; };

    std::printf("start to first paint of both browses, from exec (%d rounds):\n", rounds);
    Times("10 records", column(0, start), 1e3, "ms");
    Times("10,000 records", column(1, start), 1e3, "ms");
    Times("1,000,000 records", column(2, start), 1e3, "ms");
    Ratio("1,000,000 records / 10 records", column(2, start), column(0, start));
    std::printf("peak resident memory:\n");
    Times("10 records", column(0, peak), 1, "MiB");
    Times("1,000,000 records", column(2, peak), 1, "MiB");
    Ratio("1,000,000 records / 10 records", column(2, peak), column(0, peak));

    std::printf("page down in the first browse (%d pages):\n", kPages);
    const std::uint32_t rowSmall = runs[1].front().firstRow, rowBig = runs[2].front().firstRow;
    std::printf("  top row after the pages: %u of 10,000, %u of 1,000,000; 10 records: %u (cannot page)\n",
                rowSmall, rowBig, runs[0].front().firstRow);
    if (rowSmall != rowBig) std::printf("  the two tables did not page the same distance: no ratio\n");
    Times("10,000 records", column(1, page), 1e6, "us per page");
    Times("1,000,000 records", column(2, page), 1e6, "us per page");
    if (rowSmall == rowBig) Ratio("1,000,000 records / 10,000 records", column(2, page), column(1, page));
    benchmark::DoNotOptimize(rounds);
    return 0;
}
