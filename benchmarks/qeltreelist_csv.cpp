// CSV export of an expanded tree of 100,000 visible rows (1,000 roots of 99 children; six columns and
// one column of every registered class of the tree-list family) beside Python's csv module writing
// the same finished cell texts to a file in the same disk folder, in turns in the same run, by wall
// time: the export must take at most half Python's time (the median of the repetitions). Python runs
// as one child process for the whole run; it reads the rows from the export's file once, untimed,
// and then times each write itself: opening the file beside the target, writing every row, syncing
// its data to the disk and putting the file in the target's place, as the export's save file does.
// The disk folder is TMPDIR, or the program's own folder when TMPDIR is a tmpfs.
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
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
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
    QByteArray bytes; // one export, which every side's file must read as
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
            for (int c = 0; c < 99; ++c) {
                TdxTreeListNode *node = tree.AddChild(root);
                GetNodeData(node)->ElementType = pmeTASK;
                node->SetStrings(name->Index(), QStringLiteral("Task %1.%2").arg(r).arg(c));
                node->SetStrings(hours->Index(), QString::number(c * 15));
                node->SetStrings(done->Index(), QString::number(c * 100));
                node->SetStrings(texts[0]->Index(), QStringLiteral("C-%1").arg(r * 99 + c));
                node->SetStrings(texts[1]->Index(), QStringLiteral("Owner \"%1\"").arg(c % 7));
                node->SetStrings(texts[2]->Index(),
                                 c % 10 == 0 ? QStringLiteral("=check") : QStringLiteral("ok"));
                for (const auto &[column, cls] : classes)
                    node->SetStrings(column->Index(), classText(cls, r * 99 + c));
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

// The disk folder of the side-by-side runs; why says what is missing when there is none.
struct Folder {
    std::unique_ptr<QTemporaryDir> dir;
    QString why;
    std::vector<double> ratios; // Python's time over the export's, one a repetition
};

Folder &diskFolder()
{
    static Folder folder = [] {
        Folder f;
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

// Reads the rows of the file named first, then answers each line "write" on its input with the
// milliseconds one write of them to the file named second took, and "check" with whether that file
// reads back as the same rows. Every field is quoted, as the export quotes every cell.
constexpr const char *kPythonWriter = R"(import csv, os, sys, time
source, target = sys.argv[1], sys.argv[2]
with open(source, newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
for command in sys.stdin:
    command = command.strip()
    if command == 'write':
        start = time.perf_counter()
        part = target + '.part'
        with open(part, 'w', newline='', encoding='utf-8-sig') as f:
            csv.writer(f, quoting=csv.QUOTE_ALL).writerows(rows)
            f.flush()
            os.fdatasync(f.fileno())
        os.replace(part, target)
        print('%.3f' % ((time.perf_counter() - start) * 1000), flush=True)
    elif command == 'check':
        with open(target, newline='', encoding='utf-8-sig') as f:
            print('same' if list(csv.reader(f)) == rows else 'different', flush=True)
)";

// The Python side: one child process for the run.
struct PythonWriter {
    QProcess process;
    QString why; // what failed, when anything did
    bool Start(const QString &folder, const QString &source, const QString &target)
    {
        const QString script = folder + QStringLiteral("/writer.py");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(kPythonWriter) < 0) {
            why = QStringLiteral("the script cannot be written to ") + script;
            return false;
        }
        file.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"), {script, source, target});
        if (!process.waitForStarted(10000)) {
            why = QStringLiteral("python3 does not start: ") + process.errorString();
            return false;
        }
        return true;
    }
    // The line Python answers to command; empty when it answers nothing.
    QByteArray Ask(const char *command)
    {
        process.write(QByteArray(command) + '\n');
        while (!process.canReadLine())
            if (!process.waitForReadyRead(120000))
                return {};
        return process.readLine().trimmed();
    }
    ~PythonWriter()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(1000);
    }
};

// Export and Python's write in turn, each going first every other round: "ratio" is Python's time
// over the export's in this repetition, from the sums of its rounds.
void BM_CsvExportBesidePython(benchmark::State &state)
{
    BigTree &t = bigTree();
    Folder &folder = diskFolder();
    const QString exported = folder.dir->filePath("export.csv");
    const QString written = folder.dir->filePath("python.csv");
    if (!exportTo(t, exported) || fileBytes(exported) != t.bytes) {
        state.SkipWithError("the export's file differs from its bytes");
        return;
    }
    PythonWriter &python = bench::AppFixture<PythonWriter>();
    if (python.process.state() == QProcess::NotRunning && python.why.isEmpty() &&
        !python.Start(folder.dir->path(), exported, written) && python.why.isEmpty())
        python.why = QStringLiteral("python3 does not start");
    if (!python.why.isEmpty()) {
        state.SkipWithError(qPrintable(python.why));
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration exportTime{};
    double pythonMs = 0;
    bool exportFirst = true, answered = true;
    for (auto _ : state) {
        for (int side = 0; side < 2 && answered; ++side) {
            if ((side == 0) == exportFirst) {
                const auto start = Clock::now();
                benchmark::DoNotOptimize(exportTo(t, exported));
                exportTime += Clock::now() - start;
            } else {
                const double ms = python.Ask("write").toDouble(&answered);
                pythonMs += ms;
            }
        }
        if (!answered)
            break;
        exportFirst = !exportFirst;
    }
    const char *error = !answered                        ? "python3 gave no time"
                        : fileBytes(exported) != t.bytes ? "the export's file differs from its bytes"
                        : python.Ask("check") != "same"  ? "Python's file does not read as the export's rows"
                                                         : nullptr;
    if (error) {
        state.SkipWithError(error);
        return;
    }
    const double n = double(state.iterations());
    const double exportMs = std::chrono::duration<double, std::milli>(exportTime).count();
    const double ratio = exportMs > 0 ? pythonMs / exportMs : 0;
    state.counters["export_ms"] = exportMs / n;
    state.counters["python_ms"] = pythonMs / n;
    state.counters["ratio"] = ratio;
    state.counters["bytes"] = double(t.bytes.size());
    folder.ratios.push_back(ratio);
}

void BM_CsvExport(benchmark::State &state)
{
    BigTree &t = bigTree();
    const QString path = t.dir.filePath(QStringLiteral("export.csv"));
    for (auto _ : state)
        benchmark::DoNotOptimize(exportTo(t, path));
    if (fileBytes(path) != t.bytes)
        state.SkipWithError("the file differs from the export's bytes");
    state.SetBytesProcessed(state.iterations() * t.bytes.size());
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

} // namespace

BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvExportToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    // A fixed round count, so that every repetition adds exactly one ratio.
    if (diskFolder().dir)
        benchmark::RegisterBenchmark("BM_CsvExportBesidePython", BM_CsvExportBesidePython)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4)
            ->Repetitions(5);
    app.RunBenchmarks();
    const char *measure = "Python's csv time over the CSV export's, disk";
    bool ok = true;
    Folder &folder = diskFolder();
    if (!folder.dir) {
        std::printf("\nno disk folder: %s\n", qPrintable(folder.why));
        ok = bench::ReportGoal(measure, 0, 2, "at least 2", false);
    } else {
        const double ratio = bench::Median(folder.ratios);
        std::printf("\n%s, median of %zu: %.2f\n", measure, folder.ratios.size(), ratio);
        ok = bench::ReportGoal(measure, ratio, 2, "at least 2", folder.ratios.size() == 5 && ratio >= 2);
    }
    return app.Finish(ok ? 0 : 1);
}
