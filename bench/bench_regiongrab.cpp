// Latency of the region overlay on one 3840x2160 screen:
// - OverlayOnScreen: from Grabber::showRegionGrab() until the overlay's first paint has
//   reached the X server (freeze the desktop, map the window, paint, flush, round trip);
// - ReleaseToItem: from the mouse release that ends a drag until Grabber::ready, for a
//   selection of the given width and height (the whole screen is the worst case).
// It starts its own Xvfb (3840x2160, depth 24), so $DISPLAY does not matter. Run it from
// a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_regiongrab
//   build-release/bench/bench_regiongrab
// Each repetition is one request or one release, timed by the wall clock; compare the
// medians.

#include "BenchXServer.h"
#include "capture/Grabber.h"
#include "capture/RegionGrab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<Grabber> grabber;

class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

RegionGrab *openOverlay()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overlay = qobject_cast<RegionGrab *>(widget))
            return overlay;
    return nullptr;
}

// Shows the overlay and returns once its first paint is on the server.
RegionGrab *showPainted()
{
    grabber->showRegionGrab();
    RegionGrab *overlay = openOverlay();
    if (!overlay)
        return nullptr;
    PaintWatch watch;
    overlay->installEventFilter(&watch);
    // The flush follows the paint within the same pass of the event loop.
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    overlay->removeEventFilter(&watch);
    QGuiApplication::sync();
    return overlay;
}

void closeOverlay(RegionGrab *overlay)
{
    QPointer<RegionGrab> guard(overlay);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &escape);
    while (guard)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QGuiApplication::sync();
}

void mouse(RegionGrab *overlay, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, overlay->mapToGlobal(pos), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &event);
}

void BM_OverlayOnScreen(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RegionGrab *overlay = showPainted();
        const qint64 elapsed = timer.nsecsElapsed();
        if (!overlay || overlay->frozenPicture().isNull()) {
            state.SkipWithError("the overlay did not show");
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        closeOverlay(overlay);
    }
}

void BM_ReleaseToItem(benchmark::State &state)
{
    const QPoint from(0, 0);
    const QPoint to(int(state.range(0)) - 1, int(state.range(1)) - 1);
    qint64 readyAt = 0;
    QElapsedTimer timer;
    const QMetaObject::Connection connection =
        QObject::connect(grabber.get(), &Grabber::ready, [&] { readyAt = timer.nsecsElapsed(); });
    for (auto _ : state) {
        RegionGrab *overlay = showPainted();
        if (!overlay) {
            state.SkipWithError("the overlay did not show");
            break;
        }
        QPointer<RegionGrab> guard(overlay);
        mouse(overlay, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(overlay, QEvent::MouseMove, to, Qt::LeftButton);
        readyAt = -1;
        timer.start();
        mouse(overlay, QEvent::MouseButtonRelease, to, Qt::NoButton);
        if (readyAt < 0) {
            state.SkipWithError("no item");
            break;
        }
        state.SetIterationTime(double(readyAt) / 1e9);
        while (guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QObject::disconnect(connection);
}

BENCHMARK(BM_OverlayOnScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReleaseToItem)
    ->ArgNames({"w", "h"})
    ->Args({3840, 2160})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QProcess xvfb;
    const QString display = startBenchXServer(xvfb);
    if (display.isEmpty()) {
        fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        grabber = std::make_unique<Grabber>();
        grabber->setMode(1);
        benchmark::RunSpecifiedBenchmarks();
        grabber.reset();
    }
    benchmark::Shutdown();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
