// LoadTree of up to 100,000 nodes with three calculated columns (a sum, a three-branch if and an
// image formula) beside the same load without them: both must grow linearly with the node count.
#include "BenchmarkSupport.h"
#include "columns/typed/QelColumns.h"
#include "core/QelApplicationForm.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "treelist/QelTreeList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// The fields are stored as text, and n varies the two numbers: n = 100 gives PRICE 3.25 (100 % 97
// = 3) and QTY 9 (100 % 13 = 9).
ServerNodePtr serverNode(const QString &id, int type, int children, int n)
{
    auto row = std::make_shared<RowData>();
    row->set(QStringLiteral("ELEMENT_ID"), id);
    row->set(QStringLiteral("ELEMENT_NAME"), QStringLiteral("Element ") + id);
    row->set(QStringLiteral("TYPE_ID"), QString::number(type));
    row->set(QStringLiteral("CHILD_COUNT"), QString::number(children));
    row->set(QStringLiteral("PRICE"), QString::number(n % 97) + QStringLiteral(".25"));
    row->set(QStringLiteral("QTY"), QString::number(n % 13));
    return ServerNode::make(row);
}

// A root whose children are count / 100 organisations, each with 99 resources.
ServerNodePtr answer(int count)
{
    std::vector<ServerNodePtr> orgs;
    // An organisation stands for 100 nodes, itself and 99 resources, so a count of 10000 gives 100
    // of them and 10001 nodes with the root. The division drops a remainder, and a count below 100
    // still gives one organisation.
    const int organisations = std::max(1, count / 100);
    int n = 0;
    for (int o = 0; o < organisations; ++o) {
        std::vector<ServerNodePtr> resources;
        for (int r = 0; r < 99; ++r)
            resources.push_back(serverNode(QStringLiteral("%1-%2").arg(o).arg(r), pmeRESOURCE, 0, ++n));
        ServerNodePtr org = serverNode(QString::number(o), pmeORGANIZATION, 99, ++n);
        org->setChildren(std::move(resources));
        orgs.push_back(org);
    }
    ServerNodePtr root = serverNode(QStringLiteral("root"), pmeCUSTOM, organisations, 0);
    root->setChildren(std::move(orgs));
    return root;
}

void load(benchmark::State &state, bool calculated)
{
    QTemporaryDir dir;
    AppFormX.SettingsDir = dir.path();
    // QFile::open creates no missing folders, so this one has to exist before the file is written.
    QDir(dir.path()).mkpath(GetSettingsFolderName());
    if (calculated) {
        QFile file(dir.path() + QLatin1Char('/') + GetSettingsFolderName() +
                   QStringLiteral("/CalCol_bench.ini"));
        file.open(QIODevice::WriteOnly);
        // QTY runs from 0 to 12, so all three Band branches are taken: 9 gives 1, 5 gives 2 and 4
        // gives 3. PRICE runs from 0.25 to 96.25, on both sides of State's 50. Leaving this block
        // flushes and closes the file before the first load.
        file.write(
            "[CalculatedColumn2000]\nType=0\nCaption=Sum\nFormula=Price + Qty\n"
            "[CalculatedColumn2001]\nType=0\nCaption=Band\nFormula=if (Qty > 8) then Result := 1 else "
            "if (Qty > 4) then Result := 2 else Result := 3\n"
            "[CalculatedColumn2002]\nType=1\nCaption=State\nFormula=if (Price > 50) then Result := Red "
            "else Result := Green\n");
    }
    const int count = int(state.range(0));
    // Built once outside the timed loop; the OverrideSelect handler below hands out this same
    // tree, so making the answer is not measured.
    const Variant tree(answer(count));
    for (auto _ : state) {
        TQelTreeList list;
        list.LayoutFileName = QStringLiteral("bench.ini");
        list.SetQelBroker(pebFINSYS_EMPLOYEE_FILTER);
        list.BestFitAfterLoad = false;
        for (const char *key : {"ELEMENT_NAME", "PRICE", "QTY"})
            (new QelTreelistColumn(&list))->QelKey = QString::fromLatin1(key);
        list.OverrideSelect = [&](QObject *, const Variant &, int, int, int, Variant &out) { out = tree; };
        list.LoadTree(nullptr, true);
        benchmark::DoNotOptimize(list.AbsoluteCount());
        // Each round makes a new list and overwrites the counter, so the report shows the last
        // round's parse count, not a sum.
        state.counters["parses"] = list.FormulaExplorer().ParseCount();
        state.PauseTiming();
        list.ClearNodes();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    // AppFormX outlives this call while dir deletes its folder on return, so the global path must
    // not keep pointing there.
    AppFormX.SettingsDir.clear();
}

void BM_LoadWithoutCalculatedColumns(benchmark::State &state)
{
    load(state, false);
}

void BM_LoadWithThreeCalculatedColumns(benchmark::State &state)
{
    load(state, true);
}

// Complexity without an argument lets the library choose the best-fitting curve instead of
// assuming a linear one.
BENCHMARK(BM_LoadWithoutCalculatedColumns)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithThreeCalculatedColumns)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

SORVATH_BENCHMARK_MAIN()
