// A view's named layouts with 1,000 rows in its list: saving a new layout, choosing a layout and
// opening the list, each beside a plain QSaveFile write of the list's own bytes, in turns. A save and a
// choice must stay within 20 times the plain write.
#include "BenchmarkSupport.h"
#include "platform/treelistbase/TdxTreeList.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>

namespace
{

// Times three steps on a stored list of layouts against a plain write of the same list file, and
// turns the result into the exit code. A shared View writes the list and its layout files into a
// temporary folder and loads them into a tree. Each benchmark hands its step to sideBySide, which
// times step and plain write in alternating order and adds one ratio per repetition to a global
// vector. After the run, main takes the median of each vector, so the benchmarks must finish
// before the goals are judged.
constexpr int kRows = 1000;
// The highest median ratio that passes. The text "at most 20" in main repeats the number, so
// change both together.
constexpr double kGoal = 20;

// The folder names match the two subfolders View creates. Editing global layouts is allowed
// because the list being saved to is the one in Global.
class ViewTree : public TdxTreeList
{
public:
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    bool MayEditGlobalLayouts() override { return true; }
};

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write returns false and leaves the old file in place.
bool plainWrite(const QString &file, const QByteArray &bytes)
{
    QSaveFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// The view with its list of kRows layouts, each with its file, and the list's bytes as written.
struct View {
    // Declared first so that it is destroyed last: the folder is removed only after the tree is
    // gone.
    QTemporaryDir dir;
    QString global, list;
    QByteArray listBytes;
    std::unique_ptr<ViewTree> tree;
    // Drives LayoutStore.Random. The first draw is 1000 + 1 % 8998 = 1001, and draws stay within
    // 1000 to 9997, clear of the listed files 0000 to 0999.
    int next = 1;
    // Set when the list did not load with kRows rows; sideBySide checks it before timing and skips
    // the benchmark with this text.
    QString error;

    View()
    {
        global = dir.filePath(QStringLiteral("Global"));
        list = global + QStringLiteral("/Layouts.ini");
        QDir().mkpath(global);
        QDir().mkpath(dir.filePath(QStringLiteral("Local")));
        // Item 0 is written here and the loop adds 1 to 999, which makes kRows items. Numbers are
        // padded to four digits, so item 7 names View_Layout_0007.qld.
        QByteArray text = "[View]\r\nView_7=Layout 1\r\n[View_Layout]\r\nCustomLayoutItem0=Default Layout\r\n"
                          "CustomLayoutItemFileName0=View_Layout_0000.qld\r\n";
        plainWrite(global + QStringLiteral("/View_Layout_0000.qld"), "[View]\r\n");
        for (int n = 1; n < kRows; ++n) {
            const QByteArray file = "View_Layout_" + QByteArray::number(n).rightJustified(4, '0') + ".qld";
            text += "CustomLayoutItem" + QByteArray::number(n) + "=Layout " + QByteArray::number(n) +
                    "\r\nCustomLayoutItemFileName" + QByteArray::number(n) + "=" + file + "\r\n";
            plainWrite(global + u'/' + QString::fromLatin1(file), "[View]\r\n");
        }
        text += "LayoutItemCout=" + QByteArray::number(kRows) + "\r\n";
        plainWrite(list, text);
        tree = std::make_unique<ViewTree>();
        tree->IniSectionName = QStringLiteral("View");
        tree->AddBand()->SetName(QStringLiteral("B0"));
        tree->CreateColumn()->SetName(QStringLiteral("a"));
        tree->LayoutFileName = QStringLiteral("Layouts.ini");
        // New layouts take numbers above the listed ones.
        tree->LayoutStore.Random = [this] { return kRows + (next++ % (9998 - kRows)); };
        open();
        listBytes = fileBytes(list);
        if (tree->LayoutStore.Rows.size() != size_t(kRows))
            error = QStringLiteral("the view lists %1 rows").arg(tree->LayoutStore.Rows.size());
    }
    void open()
    {
        QString applied;
        tree->LoadLayoutList(global, QStringLiteral("View"), applied, QStringLiteral("7"));
    }
    // A new layout saved under a new name; false when it is not listed afterwards.
    bool save(const QString &name)
    {
        tree->SetLayoutModified(true);
        // SaveOrDeleteLayout takes no arguments, so the modified mark and the new name have to be
        // set before the call.
        tree->LayoutStore.NewName = name;
        tree->SaveOrDeleteLayout();
        return tree->LayoutState == lsStored && tree->LayoutStore.IndexOf(name) >= 0;
    }
    // Back to the list of kRows rows, untimed.
    void restore()
    {
        // Asked for before open(), since reloading the list can change which layout is current.
        const QString added = tree->GetCurrentLayoutFile();
        plainWrite(list, listBytes);
        QFile::remove(added);
        open();
    }
};

View &view()
{
    return bench::AppFixture<View>();
}

// Ratios of each repetition: the layout list's step over the plain write.
std::vector<double> g_saveRatios, g_chooseRatios, g_openRatios;

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs step and the plain write of the list's bytes in turns; the ratio of their times.
template <class Step, class Untimed>
void sideBySide(benchmark::State &state, Step step, Untimed untimed, std::vector<double> &ratios)
{
    View &v = view();
    if (!v.error.isEmpty()) {
        state.SkipWithError(qPrintable(v.error));
        return;
    }
    const QString plainFile = v.dir.filePath(QStringLiteral("plain.ini"));
    Clock::duration stepTime{}, plainTime{};
    bool stepFirst = true;
    int n = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const QByteArray bytes = fileBytes(v.list); // read outside the times
            const auto start = Clock::now();
            // With stepFirst true, side 0 runs the step and side 1 the plain write; with it false
            // the two swap. Alternating keeps either one from always gaining by going second.
            if ((side == 0) == stepFirst) {
                if (!step(n)) {
                    state.SkipWithError("the step did not do its work");
                    return;
                }
                stepTime += Clock::now() - start;
            } else {
                if (!plainWrite(plainFile, bytes)) {
                    state.SkipWithError("the plain write failed");
                    return;
                }
                plainTime += Clock::now() - start;
            }
        }
        state.PauseTiming();
        untimed();
        state.ResumeTiming();
        stepFirst = !stepFirst;
        ++n;
    }
    const double iterations = double(state.iterations());
    // A plain time of zero gives a ratio of 0 instead of a division by zero.
    const double ratio = ms(plainTime) > 0 ? ms(stepTime) / ms(plainTime) : 0;
    state.counters["step_ms"] = ms(stepTime) / iterations;
    state.counters["plain_ms"] = ms(plainTime) / iterations;
    state.counters["ratio"] = ratio;
    state.counters["list_bytes"] = double(v.listBytes.size());
    ratios.push_back(ratio);
}

void BM_SaveANewLayout(benchmark::State &state)
{
    View &v = view();
    // The names Bench 0 to Bench 19 come back in every repetition; restore() drops the added
    // layout after each pass, so the name is new again.
    sideBySide(
        state, [&](int n) { return v.save(QStringLiteral("Bench %1").arg(n)); }, [&] { v.restore(); },
        g_saveRatios);
}

void BM_ChooseALayout(benchmark::State &state)
{
    View &v = view();
    sideBySide(
        state,
        [&](int n) {
            // Even passes choose Layout 999 and odd ones Layout 500, so each click moves to a
            // layout other than the current one, also from pass 19 to the next repetition's pass
            // 0.
            const QString name = QStringLiteral("Layout %1").arg(n % 2 ? 500 : 999);
            v.tree->LayoutListClick(name);
            return v.tree->LayoutStore.CurrentName == name;
        },
        [] {}, g_chooseRatios);
}

void BM_OpenTheList(benchmark::State &state)
{
    View &v = view();
    sideBySide(
        state,
        [&](int) {
            v.open();
            return v.tree->LayoutStore.Rows.size() == size_t(kRows);
        },
        [] {}, g_openRatios);
}

} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    // Fixed at 20 passes and 5 repetitions, so each vector ends with 5 ratios. The goal check
    // expects exactly 5, which makes a skipped repetition fail it.
    for (auto [name, fn] :
         {std::pair{"BM_SaveANewLayout", &BM_SaveANewLayout},
          std::pair{"BM_ChooseALayout", &BM_ChooseALayout}, std::pair{"BM_OpenTheList", &BM_OpenTheList}})
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20)
            ->Repetitions(5);
    app.RunBenchmarks();
    bool ok = true;
    // Prints the median for every measure, but only those with isGoal set can change ok.
    // ReportGoal stands before ok in the condition, so a goal is still reported after an earlier
    // one has failed.
    const auto goal = [&](const char *measure, const std::vector<double> &ratios, bool isGoal) {
        const double ratio = bench::Median(ratios);
        std::printf("\n%s, median of %zu: %.2f\n", measure, ratios.size(), ratio);
        if (isGoal)
            ok = bench::ReportGoal(measure, ratio, 2, "at most 20", ratios.size() == 5 && ratio <= kGoal) &&
                 ok;
    };
    goal("a save in a list of 1,000 layouts over a plain write of the list", g_saveRatios, true);
    goal("a choice in a list of 1,000 layouts over a plain write of the list", g_chooseRatios, true);
    goal("opening a list of 1,000 layouts over a plain write of the list", g_openRatios, false);
    return app.Finish(ok ? 0 : 1);
}
