// The demo's start to the first paint of both browses, and the process's
// peak memory, with a CUSTOMER table of 1,000,000 records against one of 10
// records (the peer), in the same run. Also the cost of one page down in a
// browse (key, move, repaint). Each iteration is a fresh process (fork before
// any Qt), on the offscreen platform; the parent reads the child's figures
// from a pipe and its peak resident size from wait4.
//
// Tables: generated once by data/make_customer.py into the build directory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "controls/browse_widget.h"
#include "controls/error_handler.h"
#include "demo_window/main_procedure.h"
#include "kit/qt/app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double firstPaintSeconds = 0;
    double pageDownSeconds = 0;  // per page
};

std::string TableDir(long records) {
    const fs::path dir = fs::path(BENCH_TABLE_DIR) / std::to_string(records);
    if (!fs::exists(dir / "CUSTOMER.dbf")) {
        const std::string cmd = "python3 '" + std::string(CUSTOMER_GENERATOR) + "' --records " +
                                std::to_string(records) + " --out '" + dir.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return dir.string();
}

// Watches the paint events of the browses' viewports; after both have
// painted once, measures page downs in the first and ends the process.
class FirstPaint : public QObject {
public:
    FirstPaint(Clock::time_point start, int fd) : start_(start), fd_(fd) {}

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
        f.firstPaintSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
        constexpr int kPages = 50;
        const auto t0 = Clock::now();
        for (int i = 0; i < kPages; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(b, &down);
            b->viewport()->repaint();
        }
        f.pageDownSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / kPages;
        if (::write(fd_, &f, sizeof f) != sizeof f) ::_exit(3);
        ::_exit(0);
    }

    Clock::time_point start_;
    int fd_;
    std::set<kit::controls::BrowseWidget*> painted_;
    bool done_ = false;
};

[[noreturn]] void Child(const std::string& dir, int fd) {
    if (::chdir(dir.c_str()) != 0) ::_exit(2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto start = Clock::now();
    static char name[] = "layoutdemo";
    kit::qt::Application app(name);
    kit::controls::InstallErrorHandler();
    FirstPaint watch(start, fd);
    qApp->installEventFilter(&watch);
    MAIN();
    ::_exit(4);  // the window closed before both browses painted
}

void BM_StartToFirstPaint(benchmark::State& state) {
    const std::string dir = TableDir(state.range(0));
    double peakKb = 0, pageDown = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            Child(dir, fds[1]);
        }
        ::close(fds[1]);
        Figures f;
        const bool got = ::read(fds[0], &f, sizeof f) == sizeof f;
        ::close(fds[0]);
        int status = 0;
        rusage ru{};
        ::wait4(pid, &status, 0, &ru);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the demo did not reach its first paint");
            return;
        }
        state.SetIterationTime(f.firstPaintSeconds);
        peakKb += static_cast<double>(ru.ru_maxrss);
        pageDown += f.pageDownSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = peakKb / n / 1024.0;
    state.counters["page_down_us"] = pageDown / n * 1e6;
    state.counters["records"] = static_cast<double>(state.range(0));
}

// The peer first: 10 records, then 1,000,000.
BENCHMARK(BM_StartToFirstPaint)->Arg(10)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
