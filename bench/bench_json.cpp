// Json::parse and Json::generate against QJsonDocument on the same ~1 MB text shaped like
// the replies of an image host.
#include "util/Json.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Builds the test text on the first call and returns the same array to every benchmark, so
// building it is never timed.
const QByteArray &replies()
{
    // A function-local static: the lambda runs once, however many benchmarks call replies().
    static const QByteArray text = [] {
        QByteArray out = "[";
        // Records are added until the text reaches 1,000,000 bytes, so the last record carries it
        // slightly past. The index i goes into the id, title, account, deletehash and owner id, so
        // no two records repeat.
        for (int i = 0; out.size() < 1000000; ++i) {
            const QByteArray n = QByteArray::number(i);
            // A comma goes before every record except the first, which keeps the array valid.
            if (i > 0)
                out += ',';
            out += R"({"data": {"id": "aB3dE)" + n + R"(", "title": "Screenshot \u00e9t\u00e9 #)" +
                   n + R"(", "description": null, "datetime": )" +
                   QByteArray::number(1714550400 + i) +
                   R"(, "type": "image/png", "animated": false, "width": 1920, "height": 1080, )"
                   R"("size": )" +
                   QByteArray::number(123456 + i * 37) +
                   R"(, "views": 0, "bandwidth": 9876543210, "ratio": 1.7777, "vote": null, )"
                   R"("favorite": false, "nsfw": false, "section": "", "account_url": "user_)" +
                   n + R"(", "deletehash": "Qx7Lm9Pz)" + n +
                   R"(", "link": "https://i.example.com/aB3dE.png", )"
                   R"("tags": ["screen", "capture", "\u263a\ud83d\ude00"], )"
                   R"("owner": {"id": )" +
                   n +
                   R"(, "name": "Ren\u00e9e", "score": -12.5, "pro": true}}, )"
                   R"("success": true, "status": 200})";
        }
        // The array is closed only after the loop, once the size limit has been passed.
        out += ']';
        return out;
    }();
    return text;
}

void parseJson(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(replies()));
    // Throughput counts the size of the input text, so every benchmark reports bytes per second on
    // the same basis.
    state.SetBytesProcessed(state.iterations() * replies().size());
}

void parseQJsonDocument(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(replies()));
    state.SetBytesProcessed(state.iterations() * replies().size());
}

// The same product as Json::parse: variants.
void parseQJsonDocumentToVariant(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(replies()).toVariant());
    state.SetBytesProcessed(state.iterations() * replies().size());
}

void generateJson(benchmark::State &state)
{
    // Parsing happens outside the loop, so only Json::generate is timed. Throughput still counts
    // the input size, not the size of the generated output.
    const QVariant value = Json::parse(replies());
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::generate(value));
    state.SetBytesProcessed(state.iterations() * replies().size());
}

void generateQJsonDocument(benchmark::State &state)
{
    // The document is parsed once outside the loop; only compact serialisation is timed.
    const QJsonDocument document = QJsonDocument::fromJson(replies());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact));
    state.SetBytesProcessed(state.iterations() * replies().size());
}

} // namespace

// Each iteration handles about a megabyte, so times are shown in milliseconds.
BENCHMARK(parseJson)->Unit(benchmark::kMillisecond);
BENCHMARK(parseQJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(parseQJsonDocumentToVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(generateJson)->Unit(benchmark::kMillisecond);
BENCHMARK(generateQJsonDocument)->Unit(benchmark::kMillisecond);

// BENCHMARK_MAIN supplies main. No Qt application object is created here, so only non-GUI classes
// are measured.
BENCHMARK_MAIN();
