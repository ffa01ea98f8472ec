// A resize storm of the demo: the real window (MAIN on data/CUSTOMER.dbf,
// offscreen platform) resized 200 times, out and back, the event loop
// running between the steps as it would between two resizes of a real
// window: from the demo's size with width and height changing at every step,
// from 3840 by 2160 with both changing, and from the demo's size with the
// width alone changing. Reports the share
// of the storm's time taken by the layout pass (the main window's resize
// handling, which places the whole tree) and by the paint of each kind of
// control: the title banner, the folders (with their pages and fields) and
// the browses (with their viewports and scroll bars); the rest is Qt's own
// work (event delivery, backing store, the main window's background).
//
// Shares are given in wall time of the GUI thread and in CPU time of the
// whole process (Qt fills large areas on a thread pool while the GUI thread
// waits): min and median over the storms of each figure, the three kinds of
// storm taking turns.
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

// A storm's first size and its step: both sides change at every step, or
// the width alone (the banner, as high as the window, then keeps its size).
struct StormKind {
    const char* name;
    QSize from, step;
};
const StormKind kKinds[] = {
    {"from 600 x 400, width and height change at every step", {600, 400}, {4, 3}},
    {"from 3840 x 2160, width and height change at every step", {3840, 2160}, {-8, -6}},
    {"from 600 x 500, the width alone changes", {600, 500}, {4, 0}},
};
constexpr int kKindCount = 3;

// Out and back from the kind's first size, 100 steps each way.
void RunStorm(QWidget* top, Meter& meter, Storm& storm, const StormKind& kind) {
    const QSize start = top->size();
    top->resize(kind.from);
    QCoreApplication::processEvents();
    meter.storm = &storm;
    const double w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < kSteps; ++i) {
        const int k = i < kSteps / 2 ? i : kSteps - 1 - i;
        top->resize(kind.from + kind.step * k);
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
    int rounds = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (::chdir(DEMO_DATA_DIR) != 0) return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "layoutdemo";
    kit::qt::Application app(name);
    kit::controls::InstallErrorHandler();
    Meter meter;
    qApp->installEventFilter(&meter);

    std::vector<Storm> storms[kKindCount];
    QTimer::singleShot(0, [&] {
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<kit::qt::TopLevelWidget*>(w) && w->isVisible()) top = w;
        if (!top) std::exit(3);
        QCoreApplication::processEvents();
        // One round to warm up, then the kinds in turn, round after round.
        for (int r = -1; r < rounds; ++r)
            for (int kind = 0; kind < kKindCount; ++kind) {
                Storm s;
                RunStorm(top, meter, s, kKinds[kind]);
                if (r >= 0) storms[kind].push_back(s);
            }
        top->close();
    });
    MAIN();

    for (int kind = 0; kind < kKindCount; ++kind) Report(kKinds[kind].name, storms[kind]);
    return 0;
}
