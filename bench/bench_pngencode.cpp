// PNG encoding of a heavy synthetic screen (code, a photo, flat interface) at 3840x2160
// and 1920x1080: the toolkit's PNG writer against the program's encoder, in one run, with
// the output sizes as counters ("bytes"). Run it from a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_pngencode
//   build-release/bench/bench_pngencode
// The encoder is reused between iterations as the program reuses it between captures;
// "strips" 1 keeps it on one thread, 0 lets it use every core.
// With --screen=FILE it writes the 3840x2160 screen as PNG and ends (the end-to-end
// script shows it on its X server).

#include "SyntheticScreen.h"
#include "pipeline/PngEncoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include <benchmark/benchmark.h>

namespace {

const QImage &screen(int width)
{
    static const QImage big = syntheticScreen(3840, 2160);
    static const QImage small = syntheticScreen(1920, 1080);
    return width == 3840 ? big : small;
}

void BM_ToolkitWriter(benchmark::State &state)
{
    const QImage &image = screen(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.write(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_PngEncoder(benchmark::State &state)
{
    const QImage &image = screen(int(state.range(0)));
    PngEncoder encoder;
    encoder.setMaxStrips(int(state.range(1)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray png = encoder.encode(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = double(bytes);
}

BENCHMARK(BM_ToolkitWriter)
    ->ArgName("width")
    ->Arg(3840)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PngEncoder)
    ->ArgNames({"width", "strips"})
    ->Args({3840, 1})
    ->Args({3840, 0})
    ->Args({1920, 1})
    ->Args({1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the synthetic screen
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--screen="))
            return screen(3840).save(QString::fromLocal8Bit(arg.mid(9)), "PNG") ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    screen(3840);
    screen(1920);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
