// CSV export of an expanded tree of 100,000 nodes (1,000 roots of 100 children; six columns and one
// column of every registered class of the tree-list family) beside a raw write of the same bytes to
// the same kind of file in the same run, by wall time: the export must keep at least half the raw
// throughput (the median of the repetitions) on a disk folder and on a tmpfs; the program checks
// both after the run. The disk folder is TMPDIR, or the program's own folder when TMPDIR is a tmpfs;
// the tmpfs is /dev/shm.
#include "BenchmarkSupport.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "treelist/QelTreeList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <linux/magic.h>
#include <string>
#include <sys/vfs.h>
#include <vector>

namespace
{

// A stored text of the class's kind for row k: what cells of such columns hold after a load.
QString classText(const char *cls, int k)
{
    const QByteArray name(cls);
    const QString day =
        QStringLiteral("2024-%1-%2").arg(1 + k % 12, 2, 10, QChar(u'0')).arg(1 + k % 28, 2, 10, QChar(u'0'));
    if (name.contains("DateTime"))
        return day +
               QStringLiteral(" %1:%2:00").arg(k % 24, 2, 10, QChar(u'0')).arg(k % 60, 2, 10, QChar(u'0'));
    if (name.contains("Date") && !name.contains("MultyType"))
        return day + QStringLiteral(" 00:00");
    if (name.contains("Time"))
        return QStringLiteral("%1:%2:00").arg(k % 24, 2, 10, QChar(u'0')).arg(k % 60, 2, 10, QChar(u'0'));
    if (name.contains("Image"))
        return QString::number(k % 26);
    if (name.contains("Currency") || name.contains("CalculatedColumn"))
        return QStringLiteral("%1,%2.%3")
            .arg(k % 50)
            .arg(k % 1000, 3, 10, QChar(u'0'))
            .arg(k % 100, 2, 10, QChar(u'0'));
    if (name.contains("Calc") || name.contains("Spin"))
        return QString::number(k % 5000);
    if (name.contains("Hour"))
        return QString::number((k % 200) * 15);
    if (name.contains("Check") || name.contains("Bit"))
        return k % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (name.contains("Pick") || name.contains("DataField"))
        return QStringLiteral("Item %1").arg(k % 9);
    if (name.contains("HyperLink"))
        return QStringLiteral("http://example.org/item/%1").arg(k);
    return QStringLiteral("Note %1 of \"%2\"").arg(k).arg(k % 13);
}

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
        std::vector<std::pair<TdxTreeListColumn *, const char *>> classes;
        for (const TQelColumnClassRow &row : QelColumnClassRows())
            if (row.Family == cfTreeList) {
                classes.emplace_back(row.Factory(&tree), row.Name);
                classes.back().first->Caption = QString::fromLatin1(row.Name);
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
                for (const auto &[column, cls] : classes)
                    node->SetStrings(column->Index(), classText(cls, r * 100 + c));
            }
        }
        tree.EndUpdate();
        tree.FullExpand();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        tree.WriteCsv(buffer);
    }
};

bool onTmpfs(const QString &path)
{
    struct statfs info = {};
    return statfs(QFile::encodeName(path).constData(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// A folder of one kind for the side-by-side runs; why says what is missing when there is none.
struct Folder {
    const char *kind;
    std::unique_ptr<QTemporaryDir> dir;
    QString why;
    std::vector<double> ratios; // the export's throughput over the raw write's, one a repetition
};

Folder &tmpfsFolder()
{
    static Folder folder = [] {
        Folder f{"tmpfs", nullptr, {}, {}};
        const QString shm = QStringLiteral("/dev/shm");
        if (!onTmpfs(shm)) {
            f.why = shm + QStringLiteral(" is not a tmpfs");
            return f;
        }
        f.dir = std::make_unique<QTemporaryDir>(shm + QStringLiteral("/bench_csv-XXXXXX"));
        if (!f.dir->isValid()) {
            f.why = QStringLiteral("no folder can be made in ") + shm;
            f.dir.reset();
        }
        return f;
    }();
    return folder;
}

Folder &diskFolder()
{
    static Folder folder = [] {
        Folder f{"disk", nullptr, {}, {}};
        QString base = QDir::tempPath();
        if (onTmpfs(base))
            base = QCoreApplication::applicationDirPath();
        if (onTmpfs(base)) {
            f.why = QStringLiteral("both TMPDIR and the program's folder are tmpfs");
            return f;
        }
        f.dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/bench_csv-XXXXXX"));
        if (!f.dir->isValid()) {
            f.why = QStringLiteral("no folder can be made in ") + base;
            f.dir.reset();
        }
        return f;
    }();
    return folder;
}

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

// The processor time of the whole process (every thread), in nanoseconds.
qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Export and raw write in turn, each round timing both: "ratio" is the export's throughput over the
// raw write's in this repetition, from the sums of its rounds.
void BM_CsvExportOverRaw(benchmark::State &state, Folder &(*folderOf)())
{
    BigTree &t = bigTree();
    Folder &folder = folderOf();
    const QString exported = folder.dir->filePath("export.csv");
    const QString raw = folder.dir->filePath("raw.csv");
    using Clock = std::chrono::steady_clock;
    Clock::duration exportTime{}, rawTime{};
    qint64 exportCpu = 0, rawCpu = 0;
    bool exportFirst = true;
    for (auto _ : state) {
        // Each side goes first every other round, so neither always follows the other's write.
        const auto start = Clock::now();
        const qint64 cpuStart = processCpuNs();
        benchmark::DoNotOptimize(exportFirst ? exportTo(t, exported) : rawWriteTo(t, raw));
        const auto middle = Clock::now();
        const qint64 cpuMiddle = processCpuNs();
        benchmark::DoNotOptimize(exportFirst ? rawWriteTo(t, raw) : exportTo(t, exported));
        const auto end = Clock::now();
        const qint64 cpuEnd = processCpuNs();
        exportTime += exportFirst ? middle - start : end - middle;
        rawTime += exportFirst ? end - middle : middle - start;
        exportCpu += exportFirst ? cpuMiddle - cpuStart : cpuEnd - cpuMiddle;
        rawCpu += exportFirst ? cpuEnd - cpuMiddle : cpuMiddle - cpuStart;
        exportFirst = !exportFirst;
    }
    checkBytes(state, t, exported);
    checkBytes(state, t, raw);
    const double n = double(state.iterations());
    const double ratio = exportTime.count() > 0 ? double(rawTime.count()) / double(exportTime.count()) : 0;
    state.counters["export_ms"] = std::chrono::duration<double, std::milli>(exportTime).count() / n;
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / n;
    state.counters["ratio"] = ratio;
    // The processor time of every thread of each side, against its wall time.
    state.counters["export_cpu_ms"] = double(exportCpu) / 1e6 / n;
    state.counters["raw_cpu_ms"] = double(rawCpu) / 1e6 / n;
    state.counters["bytes"] = double(t.bytes.size());
    folder.ratios.push_back(ratio);
}

} // namespace

BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvExportToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvRawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    Folder *folders[] = {&tmpfsFolder(), &diskFolder()};
    // A fixed round count, so that every repetition adds exactly one ratio.
    for (Folder &(*folderOf)() : {&tmpfsFolder, &diskFolder})
        if (folderOf().dir)
            benchmark::RegisterBenchmark((std::string("BM_CsvExportOverRaw/") + folderOf().kind).c_str(),
                                         BM_CsvExportOverRaw, folderOf)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(16)
                ->Repetitions(5);
    app.RunBenchmarks();
    bool ok = !g_mismatch;
    for (Folder *folder : folders) {
        const std::string measure = std::string("CSV export over raw write, ") + folder->kind;
        if (!folder->dir) {
            std::printf("\nno %s folder: %s\n", folder->kind, qPrintable(folder->why));
            ok = bench::ReportGoal(measure.c_str(), 0, 2, "at least 0.5", false) && ok;
        } else if (!folder->ratios.empty()) {
            const double ratio = bench::Median(folder->ratios);
            std::printf("\n%s, median of %zu: %.2f\n", measure.c_str(), folder->ratios.size(), ratio);
            ok = bench::ReportGoal(measure.c_str(), ratio, 2, "at least 0.5", ratio >= 0.5) && ok;
        }
    }
    return app.Finish(ok ? 0 : 1);
}
