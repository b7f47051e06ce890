// CSV export of an expanded tree of 100,000 nodes (1,000 roots of 100 children, six columns) beside
// a raw write of the same bytes to the same kind of file in the same run: the export must keep at
// least half the raw throughput (the median of the repetitions); the program checks it after the run.
#include "BenchmarkSupport.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "treelist/QelTreeList.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

struct BigTree {
    TQelTreeList tree;
    QTemporaryDir dir;
    QByteArray bytes; // one export, for the raw write
    BigTree()
    {
        auto *name = new QelTreelistColumn(&tree);
        name->SetName("colName");
        name->Caption = "Name";
        auto *hours = new QelTreeListHourSpinColumn(&tree);
        hours->Caption = "Work";
        auto *done = new QelTreelistPercentColumn(&tree);
        done->Caption = "Done";
        const char *captions[] = {"Code", "Owner", "Remark"};
        std::vector<QelTreelistColumn *> texts;
        for (const char *caption : captions) {
            texts.push_back(new QelTreelistColumn(&tree));
            texts.back()->Caption = caption;
        }
        TFormatSettings fs;
        tree.CsvFormatSettings = fs;
        tree.BeginUpdate();
        for (int r = 0; r < 1000; ++r) {
            TdxTreeListNode *root = tree.Add();
            GetNodeData(root)->ElementType = pmePROJECT;
            root->SetStrings(name->Index(), QStringLiteral("Project %1").arg(r));
            for (int c = 0; c < 100; ++c) {
                TdxTreeListNode *node = tree.AddChild(root);
                GetNodeData(node)->ElementType = pmeTASK;
                node->SetStrings(name->Index(), QStringLiteral("Task %1.%2").arg(r).arg(c));
                node->SetStrings(hours->Index(), QString::number(c * 15));
                node->SetStrings(done->Index(), QString::number(c * 100));
                node->SetStrings(texts[0]->Index(), QStringLiteral("C-%1").arg(r * 100 + c));
                node->SetStrings(texts[1]->Index(), QStringLiteral("Owner \"%1\"").arg(c % 7));
                node->SetStrings(texts[2]->Index(),
                                 c % 10 == 0 ? QStringLiteral("=check") : QStringLiteral("ok"));
            }
        }
        tree.EndUpdate();
        tree.FullExpand();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        tree.WriteCsv(buffer);
    }
};

BigTree &bigTree()
{
    return bench::AppFixture<BigTree>();
}

bool g_mismatch = false; // a side wrote other bytes than the export's

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool exportTo(BigTree &t, const QString &path)
{
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return t.tree.WriteCsv(file) && file.commit();
}

bool rawWriteTo(BigTree &t, const QString &path)
{
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    bool ok = true;
    for (qsizetype at = 0; at < t.bytes.size() && ok; at += 1 << 16) {
        const qsizetype n = std::min<qsizetype>(1 << 16, t.bytes.size() - at);
        ok = file.write(t.bytes.constData() + at, n) == n;
    }
    return ok && file.commit();
}

// Both sides must have written the same bytes, or the comparison means nothing.
void checkBytes(benchmark::State &state, BigTree &t, const QString &path)
{
    if (fileBytes(path) != t.bytes) {
        g_mismatch = true;
        state.SkipWithError("the file differs from the export's bytes");
    }
}

// One side's writes of the whole file, again and again, with the bytes checked after.
void writeFileRounds(benchmark::State &state, const char *name, bool (*write)(BigTree &, const QString &))
{
    BigTree &t = bigTree();
    const QString path = t.dir.filePath(QLatin1String(name));
    for (auto _ : state)
        benchmark::DoNotOptimize(write(t, path));
    checkBytes(state, t, path);
    state.SetBytesProcessed(state.iterations() * t.bytes.size());
}

void BM_CsvExport(benchmark::State &state)
{
    writeFileRounds(state, "export.csv", exportTo);
}

// The lines alone, built into memory: what the export adds to the file write.
void BM_CsvExportToMemory(benchmark::State &state)
{
    BigTree &t = bigTree();
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(t.tree.WriteCsv(buffer));
    }
    if (bytes != t.bytes)
        state.SkipWithError("the lines differ from the export's bytes");
    state.SetBytesProcessed(state.iterations() * t.bytes.size());
}

void BM_CsvRawWrite(benchmark::State &state)
{
    writeFileRounds(state, "raw.csv", rawWriteTo);
}

std::vector<double> g_ratios; // the export's throughput over the raw write's, one a repetition

// Export and raw write in turn, each round timing both: "ratio" is the export's throughput over the
// raw write's in this repetition, from the sums of its rounds.
void BM_CsvExportOverRaw(benchmark::State &state)
{
    BigTree &t = bigTree();
    const QString exported = t.dir.filePath("export.csv");
    const QString raw = t.dir.filePath("raw.csv");
    using Clock = std::chrono::steady_clock;
    Clock::duration exportTime{}, rawTime{};
    bool exportFirst = true;
    for (auto _ : state) {
        // Each side goes first every other round, so neither always follows the other's write.
        const auto start = Clock::now();
        benchmark::DoNotOptimize(exportFirst ? exportTo(t, exported) : rawWriteTo(t, raw));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(exportFirst ? rawWriteTo(t, raw) : exportTo(t, exported));
        const auto end = Clock::now();
        exportTime += exportFirst ? middle - start : end - middle;
        rawTime += exportFirst ? end - middle : middle - start;
        exportFirst = !exportFirst;
    }
    checkBytes(state, t, exported);
    checkBytes(state, t, raw);
    const double n = double(state.iterations());
    const double ratio = exportTime.count() > 0 ? double(rawTime.count()) / double(exportTime.count()) : 0;
    state.counters["export_ms"] = std::chrono::duration<double, std::milli>(exportTime).count() / n;
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / n;
    state.counters["ratio"] = ratio;
    state.counters["bytes"] = double(t.bytes.size());
    g_ratios.push_back(ratio);
}

} // namespace

BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvRawWrite)->Unit(benchmark::kMillisecond);
// A fixed round count, so that every repetition adds exactly one ratio.
BENCHMARK(BM_CsvExportOverRaw)->Unit(benchmark::kMillisecond)->Iterations(16)->Repetitions(5);

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    app.RunBenchmarks();
    bool ok = !g_mismatch;
    if (!g_ratios.empty()) {
        const double ratio = bench::Median(g_ratios);
        std::printf("\nCSV export over raw write, throughput: %.2f (median of %zu, at least 0.5)%s\n", ratio,
                    g_ratios.size(), ratio >= 0.5 ? "" : " NOT MET");
        ok = ok && ratio >= 0.5;
    }
    return app.Finish(ok ? 0 : 1);
}
