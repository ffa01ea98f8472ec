// A resize storm of the demo: the real window (MAIN on data/CUSTOMER.dbf,
// offscreen platform) resized 200 times, out and back, the event loop
// running between the steps as it would between two resizes of a real
// window; once with width and height changing at every step, once with the
// width alone. Reports the share
// of the storm's time taken by the layout pass (the main window's resize
// handling, which places the whole tree) and by the paint of each kind of
// control: the title banner, the folders (with their pages and fields) and
// the browses (with their viewports and scroll bars); the rest is Qt's own
// work (event delivery, backing store, the main window's background).
//
// Shares are given in wall time of the GUI thread and in CPU time of the
// whole process (Qt fills large areas on a thread pool while the GUI thread
// waits). Storms alternate between the banner reusing its paint work (as
// shipped) and painting everything afresh, so the banner's paint of the two
// is compared in the same run: min and median over the storms of each figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/stats.h"
#include "controls/error_handler.h"
#include "controls/title.h"
#include "demo_window/main_procedure.h"
#include "kit/qt/app.h"
#include "kit/qt/toplevel.h"

namespace {

enum Part { kLayout, kTitle, kFolder, kBrowse, kOtherPaint, kParts };
const char* const kPartNames[kParts] = {"layout pass", "title paint", "folder paint", "browse paint",
                                        "other paint"};

double Now(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Spent {
    double wall = 0, cpu = 0;
    int count = 0;
};

struct Storm {
    Spent part[kParts];
    Spent total;
};

// The control a widget belongs to, by its own class or its nearest ancestor's.
Part PaintPart(const QObject* o) {
    for (; o; o = o->parent()) {
        const char* name = typeid(*o).name();
        if (std::strstr(name, "TitleWidget")) return kTitle;
        if (std::strstr(name, "FolderWidget")) return kFolder;
        if (std::strstr(name, "BrowseWidget")) return kBrowse;
    }
    return kOtherPaint;
}

// Times the delivery of paint events and of the main window's resizes by
// delivering them itself, in place, from the application's event filter.
class Meter : public QObject {
public:
    Storm* storm = nullptr;

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (!storm || inside_) return false;
        Part part;
        if (e->type() == QEvent::Paint && obj->isWidgetType())
            part = PaintPart(obj);
        else if (e->type() == QEvent::Resize && qobject_cast<kit::qt::TopLevelWidget*>(obj))
            part = kLayout;
        else
            return false;
        inside_ = true;
        const double w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
        static_cast<QObject*>(obj)->event(e);
        Spent& s = storm->part[part];
        s.wall += Now(CLOCK_MONOTONIC) - w0;
        s.cpu += Now(CLOCK_PROCESS_CPUTIME_ID) - c0;
        ++s.count;
        inside_ = false;
        return true;
    }

private:
    bool inside_ = false;
};

using bench::MinMedian;
using bench::Stat;

constexpr int kSteps = 200;

// Both sides change at every step, or the width alone (the banner, as high
// as the window, then keeps its size).
void RunStorm(QWidget* top, Meter& meter, Storm& storm, bool heightToo) {
    const QSize start = top->size();
    meter.storm = &storm;
    const double w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < kSteps; ++i) {
        // Out and back: width 600..1000, height 400..700, both changing.
        const int k = i < kSteps / 2 ? i : kSteps - 1 - i;
        top->resize(600 + 4 * k, heightToo ? 400 + 3 * k : 500);
        QCoreApplication::processEvents();
    }
    storm.total.wall = Now(CLOCK_MONOTONIC) - w0;
    storm.total.cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - c0;
    meter.storm = nullptr;
    top->resize(start);
    QCoreApplication::processEvents();
}

void Report(const char* title, const std::vector<Storm>& storms) {
    std::printf("%s (%zu storms of %d steps)\n", title, storms.size(), kSteps);
    std::vector<double> wall, cpu;
    for (const Storm& s : storms) {
        wall.push_back(s.total.wall * 1e3);
        cpu.push_back(s.total.cpu * 1e3);
    }
    std::printf("  %-14s wall min %8.1f median %8.1f ms   CPU min %8.1f median %8.1f ms\n", "storm",
                MinMedian(wall).min, MinMedian(wall).median, MinMedian(cpu).min, MinMedian(cpu).median);
    for (int p = 0; p < kParts; ++p) {
        std::vector<double> ws, cs, n;
        for (const Storm& s : storms) {
            ws.push_back(100 * s.part[p].wall / s.total.wall);
            cs.push_back(100 * s.part[p].cpu / s.total.cpu);
            n.push_back(s.part[p].count);
        }
        std::printf("  %-14s share of wall min %5.1f median %5.1f %%   of CPU min %5.1f median %5.1f %%   (%.0f calls)\n",
                    kPartNames[p], MinMedian(ws).min, MinMedian(ws).median, MinMedian(cs).min,
                    MinMedian(cs).median, MinMedian(n).median);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) pairs = std::max(1, std::atoi(argv[i] + 8));
    if (::chdir(DEMO_DATA_DIR) != 0) return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "layoutdemo";
    kit::qt::Application app(name);
    kit::controls::InstallErrorHandler();
    Meter meter;
    qApp->installEventFilter(&meter);

    std::vector<Storm> cached[2], fresh[2];
    QTimer::singleShot(0, [&] {
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<kit::qt::TopLevelWidget*>(w) && w->isVisible()) top = w;
        if (!top) std::exit(3);
        QCoreApplication::processEvents();
        // One storm of each to warm up, then alternating pairs, the order
        // flipping every pair.
        for (int kind = 0; kind < 2; ++kind)
            for (int r = -1; r < pairs; ++r) {
                for (int k = 0; k < 2; ++k) {
                    const bool useCache = (r % 2 == 0) == (k == 0);
                    kit::controls::TTitle::SetPaintCache(useCache);
                    Storm s;
                    RunStorm(top, meter, s, kind == 0);
                    if (r >= 0) (useCache ? cached : fresh)[kind].push_back(s);
                }
            }
        kit::controls::TTitle::SetPaintCache(true);
        top->close();
    });
    MAIN();

    const char* kinds[2] = {"width and height change at every step", "the width alone changes"};
    for (int kind = 0; kind < 2; ++kind) {
        std::printf("== %s ==\n", kinds[kind]);
        Report("banner reusing its paint work", cached[kind]);
        Report("banner painting everything afresh", fresh[kind]);
        std::vector<double> ratio;
        for (std::size_t k = 0; k < cached[kind].size(); ++k)
            ratio.push_back(cached[kind][k].part[kTitle].cpu / fresh[kind][k].part[kTitle].cpu);
        std::printf("title paint CPU, reusing / afresh: min %.3f median %.3f\n", MinMedian(ratio).min,
                    MinMedian(ratio).median);
    }
    return 0;
}
