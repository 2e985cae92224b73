// Speed of a full capture of one 3840x2160 screen: the system back-end (with and without
// the cursor) against the toolkit's QScreen::grabWindow, in one run on the same screen.
// It starts its own Xvfb (3840x2160, depth 24), so $DISPLAY does not matter. Run it from
// a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_capture
//   build-release/bench/bench_capture
// Most of the work happens in the X server, so wall time is what counts. Each case runs ten
// times; compare the medians.

#include "BenchXServer.h"
#include "platform/ICapture.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<ICapture> systemCapture;

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

void BM_SystemCapture(benchmark::State &state)
{
    const bool cursor = state.range(0) != 0;
    const QRect rect = screenRect();
    for (auto _ : state) {
        QPixmap pixmap = systemCapture->grab(0, rect, 1, cursor);
        if (pixmap.size() != rect.size()) {
            state.SkipWithError("the capture failed");
            break;
        }
        benchmark::DoNotOptimize(pixmap);
    }
}

void BM_QScreenGrabWindow(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect rect = screenRect();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0, 0, 0, rect.width(), rect.height());
        if (pixmap.size() != rect.size()) {
            state.SkipWithError("the capture failed");
            break;
        }
        benchmark::DoNotOptimize(pixmap);
    }
}

BENCHMARK(BM_SystemCapture)
    ->ArgName("cursor")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QScreenGrabWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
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
        QGuiApplication app(argc, argv);
        systemCapture.reset(Platform::instance()->createCapture());
        benchmark::RunSpecifiedBenchmarks();
        systemCapture.reset();
    }
    benchmark::Shutdown();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
