/*
 * Runs the pivot data grid's LoadGrid on scripted answers, and in one test on the fixture's
 * broker, then checks the memory data set, the nodes and the recorded events. A LoadFixture wires
 * data set, source and grid; column() adds a column with its field, answer() sets what the select
 * returns and text() reads a stored cell back. A value travels from a key in the answer to the
 * column with that QelKey, is converted by the column's class and lands in the field the column
 * names. Tests that add columns do so before their first load, and an answer stays in force until
 * it is replaced. The macro stands before the includes because a header sees only what was defined
 * ahead of it.
 */
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "broker/include/ServerRow.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"
#include "core/QelBusyCursor.h"
#include "core/QelMessageBoxHook.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/columns/pivotgrid/PivotResultScript.h"

// After the grid headers: the fixture brings the store's kind names into scope.
#include "tests/support/BrokerFixture.h"

#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using pivotscript::Rows;
using ScriptCursor = pivotscript::Cursor;

Variant cached(const Rows &rows)
{
    return pivotscript::Cached(rows);
}

// The grid with a recording of its events and traces.
struct LoadFixture {
    // Members are destroyed in reverse order, so the grid goes before the source and the data set
    // it points to. Keep these three in this order.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    // Events, selects and trace lines share this one list, so a single comparison checks their
    // order against each other.
    QStringList log;
    std::optional<TQelDxDBGridHooksScope> tracing;
    std::function<void(QObject *, const Variant &, int, int, int, Variant &)> select;
    LoadFixture()
    {
        // The grid is joined to its source while the data set has no fields yet; column() adds
        // them later, one for each column.
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
        grid.QelBroker = 1;
        grid.OnBeforeLoadGrid = [this](QObject *) { log << QStringLiteral("before"); };
        // The question mark would show up in the log if the grid raised the event with handled
        // already true. The handler leaves handled as it is, so the grid goes on with its own
        // load.
        grid.OnLoadGrid = [this](QObject *, bool &handled) {
            log << (handled ? QStringLiteral("load?") : QStringLiteral("load"));
        };
        grid.OnFinishLoadGrid = [this](QObject *) { log << QStringLiteral("finish"); };
        grid.OnAfterLoadGrid = [this](QObject *) { log << QStringLiteral("after"); };
        // Starts from the hooks now in force and replaces Trace alone, so the other hooks keep
        // working as before. Only the text before the first colon is logged; a line without a
        // colon is logged whole.
        TQelDxDBGridHooks hooks = DxDBGridHooks();
        hooks.Trace = [this](const QString &line) { log << line.section(QLatin1Char(':'), 0, 0); };
        tracing.emplace(std::move(hooks));
    }
    // The Trace hook captures this fixture, so its scope ends before any member is destroyed; a
    // trace line coming later would write to a dead log.
    ~LoadFixture() { tracing.reset(); }
    // Creates a column by class name and the string field it loads into. For the key COST the
    // column is named colCOST, answers to the key COST and stores in fldCOST. T must fit the class
    // named in cls: the cast gives null otherwise, and the next statements use it unchecked. A
    // negative decimals keeps the class's own number of places.
    template <class T> T *column(const char *cls, const char *key, int decimals = -1)
    {
        auto *c = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(cls), &grid));
        const QString name = QString::fromLatin1(key);
        c->SetName(QStringLiteral("col") + name);
        // The key and the field name belong to other base classes than the tree list column, so
        // each is reached by a cast at run time from the common column type.
        dynamic_cast<TQelColumnKeyRights *>(static_cast<TdxTreeListColumn *>(c))->QelKey = name;
        dynamic_cast<TdxDBGridColumnLink *>(static_cast<TdxTreeListColumn *>(c))->FieldName =
            QStringLiteral("fld") + name;
        data.AddField(QStringLiteral("fld") + name, ftString, 100);
        // Checked at compile time, so the template also builds for column classes that have no
        // DecimalPlaces; for those the decimals argument has no effect.
        if constexpr (requires { c->DecimalPlaces; })
            if (decimals >= 0)
                c->DecimalPlaces = decimals;
        return c;
    }
    // Replaces the select with one that logs its key, type and level and hands out the given
    // result. The result is captured by value, so the caller's variant may go away, and repeated
    // loads get the same answer until the next call.
    void answer(const Variant &result)
    {
        grid.OverrideSelect = [this, result](QObject *, const Variant &uid, int type, int level, int,
                                             Variant &out) {
            log << QStringLiteral("select %1 %2 %3")
                       .arg(uid.isNull() ? QStringLiteral("null") : uid.toString())
                       .arg(type)
                       .arg(level);
            out = result;
        };
    }
    // Reads a cell by record number without moving to that record. The key must have been given to
    // column() before, since the field found is used without a check.
    QString text(int record, const char *key)
    {
        return data.RecordText(record,
                               data.FindField(QStringLiteral("fld") + QString::fromLatin1(key))->Index());
    }
};

// Adds nothing to the broker fixture but gives the tests their own suite name. The cursor test
// uses its log-on and submit helpers; the scripted tests answer the select themselves.
class PivotLoad : public BrokerFixture
{
};

// Checks one full load step by step, then loads that must stop early. After either kind the update
// lock and the disabled controls have to be released again.
TEST_F(PivotLoad, StepsAndEventsInOrderWithEarlyEnds)
{
    LoadFixture f;
    f.column<TQelGridColumn>("TQelGridColumn", "NAME");
    f.answer(cached({{{"NAME", "a"}}, {{"NAME", "b"}}}));
    // A null load key reaches the select as a null uid, which answer() logs as the word null; the
    // cases below set k and see k.
    f.grid.SetLoadKey(QString());
    f.grid.LoadGrid(nullptr, false, true);
    // The lone 2 is a trace line as well, since none of the event handlers logs a bare number. It
    // has to come after the completion line and before the after event.
    EXPECT_EQ(f.log, (QStringList{"before", ">> Pivot load", "select null 1 -1", ">> Pivot data received",
                                  "load", ">> DataSet ready", "finish", ">> Pivot complete", "2", "after"}));
    EXPECT_EQ(f.data.RecordCount(), 2);
    EXPECT_EQ(f.grid.Count(), 2);
    // The answer is not held on to once its rows are in the data set.
    EXPECT_TRUE(f.grid.CurrentResultSet.isNull());
    EXPECT_TRUE(f.grid.ShowSummaryFooter);
    EXPECT_TRUE(f.grid.GridOptions().testFlag(egoExtCustomizing));
    EXPECT_EQ(f.grid.SelectedCount(), 1);
    EXPECT_FALSE(f.grid.IsUpdating());
    EXPECT_FALSE(f.data.ControlsDisabled());

    // The cases run in order on one grid, and records counts what is left after each. The first
    // two leave the two rows of the full load above in place; the third gets an answer that is
    // present but has no rows, which empties the data set. A load that ends early raises neither
    // finish nor after.
    struct Case {
        const char *name;
        int broker;
        Variant result;
        QStringList log;
        int records;
    } cases[] = {
        {"broker 0 makes no select", 0, cached({{{"NAME", "x"}}}), {"before", ">> Pivot load"}, 2},
        {"an empty answer keeps the rows", 1, Variant(), {"before", ">> Pivot load", "select k 1 -1"}, 2},
        {"no rows in cache mode",
         1,
         cached({}),
         {"before", ">> Pivot load", "select k 1 -1", ">> Pivot data received", "load"},
         0},
    };
    // The log is cleared for each case, but the data set is not, so the expected record counts
    // depend on the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.log.clear();
        f.grid.QelBroker = c.broker;
        f.grid.SetLoadKey(QStringLiteral("k"));
        f.answer(c.result);
        f.grid.LoadGrid(nullptr, false, true);
        EXPECT_EQ(f.log, c.log);
        EXPECT_EQ(f.data.RecordCount(), c.records);
        EXPECT_FALSE(f.grid.IsUpdating());
        EXPECT_FALSE(f.data.ControlsDisabled());
        EXPECT_EQ(BusyCursorLevel, 0);
    }

    // OverrideSelectEx wins over OverrideSelect.
    f.log.clear();
    f.grid.QelBroker = 1;
    // The plain override from the last case is still installed, so the missing select entry proves
    // that it was passed over. The entry ex 5 1 holds the SelectBitFlag of 5 and a 1 for the null
    // node.
    f.grid.OverrideSelectEx = [&](QObject *, const Variant &, int, int, int bits, TdxTreeListNode *node,
                                  Variant &out) {
        f.log << QStringLiteral("ex %1 %2").arg(bits).arg(node == nullptr);
        out = cached({{{"NAME", "z"}}});
    };
    f.grid.SelectBitFlag = 5;
    f.grid.LoadGrid(nullptr, false, false);
    EXPECT_TRUE(f.log.contains(QStringLiteral("ex 5 1")));
    EXPECT_FALSE(f.log.filter(QStringLiteral("select")).size());
}

// Loads one row per case, so row and case share an index, and compares the stored text with the
// one expected for the column's class.
TEST_F(PivotLoad, ValuesAreConvertedByColumnKind)
{
    LoadFixture f;
    f.column<TQelGridColumn>("TQelGridColumn", "NAME");
    f.column<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "COST");
    f.column<TQelGridNumericColumn>("TQelGridNumericColumn", "QTY");
    // Asks for four decimals, so 1.23456 is stored as 1.2346, while QTY keeps the class's two and
    // turns 3 into 3.00.
    f.column<TQelGridNumericColumn>("TQelGridNumericColumn", "RATE", 4);
    f.column<TQelGridImageColumn>("TQelGridImageColumn", "IMG");
    f.column<TQelGridDateColumn>("TQelGridDateColumn", "DUE");
    auto *pick = f.column<TQelGridPickColumn>("TQelGridPickColumn", "PICK");
    // The value is a position counted from 0: 2 gives high and an empty value counts as 0 and
    // gives low. A whole number past the end, such as 5, is stored as it came.
    pick->Items = {QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")};
    auto *field = f.column<TQelGridDataFieldColumn>("TQelGridDataFieldColumn", "DF");
    field->SetQelDataFieldType(7);
    // Items and ItemKeys run in parallel. The code 12 is second among the keys and so gives Blue;
    // 0 and the unknown 99 give an empty text rather than the code.
    field->Items = {QStringLiteral("Red"), QStringLiteral("Blue")};
    field->ItemKeys = {QStringLiteral("11"), QStringLiteral("12")};
    f.column<TQelGridTimeColumn>("TQelGridTimeColumn", "TIME");
    // The override keeps the column's own items; otherwise the lookup list replaces them.
    f.grid.OverrideDataFieldLoad = [](QObject *, TdxTreeListColumn *, int, QStringList &) {};
    struct Case {
        const char *name;
        const char *key;
        QString value;
        QString stored;
    } cases[] = {
        {"Unicode text kept", "NAME", QStringLiteral("Привет €"), QStringLiteral("Привет €")},
        {"currency twelve and a half", "COST", QStringLiteral("12.5"), QStringLiteral("12.50")},
        {"empty currency", "COST", QString(), QString()},
        {"numeric three", "QTY", QStringLiteral("3"), QStringLiteral("3.00")},
        {"numeric keeps four decimals", "RATE", QStringLiteral("1.23456"), QStringLiteral("1.2346")},
        {"image 0", "IMG", QStringLiteral("0"), QStringLiteral("-1")},
        {"image empty", "IMG", QString(), QStringLiteral("-1")},
        {"image 4", "IMG", QStringLiteral("4"), QStringLiteral("4")},
        {"date in 1899", "DUE", QStringLiteral("1899-12-30"), QString()},
        {"date no date", "DUE", QStringLiteral("soon"), QString()},
        {"pick 2 of three", "PICK", QStringLiteral("2"), QStringLiteral("high")},
        {"pick 5 of three", "PICK", QStringLiteral("5"), QStringLiteral("5")},
        {"pick empty counts as 0", "PICK", QString(), QStringLiteral("low")},
        {"data field by code", "DF", QStringLiteral("12"), QStringLiteral("Blue")},
        {"data field 0", "DF", QStringLiteral("0"), QString()},
        {"data field unknown", "DF", QStringLiteral("99"), QString()},
        {"time unchanged", "TIME", QStringLiteral("10:30"), QStringLiteral("10:30")},
    };
    // Each row carries a single key, so the columns of the other cases find no value in it. The
    // load must cope with such gaps as well.
    Rows rows;
    for (const Case &c : cases)
        rows.push_back({{QString::fromLatin1(c.key), c.value}});
    f.answer(cached(rows));
    f.grid.LoadGrid(nullptr, false, true);
    ASSERT_EQ(f.data.RecordCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(f.text(i, cases[i].key), cases[i].stored);
    }
    // Without the override the (here empty) lookup list of the type replaces the items.
    f.grid.OverrideDataFieldLoad = nullptr;
    // The code 12 was stored as Blue above. With the items gone it matches nothing, so the record
    // gets an empty text.
    f.answer(cached({{{"DF", "12"}}}));
    f.grid.LoadGrid(nullptr, false, true);
    EXPECT_TRUE(field->Items.isEmpty());
    EXPECT_EQ(f.text(0, "DF"), QString());
    // A stored date is a date.
    Rows dated{{{"DUE", "2024-05-06 10:00:00"}}};
    f.answer(cached(dated));
    f.grid.LoadGrid(nullptr, false, true);
    // FieldByName reads the current record, not a numbered one, which is why this answer has a
    // single row.
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("fldDUE"))->Value().toDateTime().date(), QDate(2024, 5, 6));
}

// Compares nodes with records cell by cell in three states: flat, grouped, and reloaded while
// grouped. Grouping reorders the nodes, so each is matched through its record index and not by its
// place in the tree.
TEST_F(PivotLoad, EveryNodeShowsTheCellsOfItsRecord)
{
    LoadFixture f;
    f.column<TQelGridColumn>("TQelGridColumn", "NAME");
    f.column<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "COST");
    auto *town = f.column<TQelGridColumn>("TQelGridColumn", "TOWN");
    // Created directly and not through column(), so it has no key and no field. Its cells must
    // stay empty instead of showing a neighbour's text.
    auto *loose = CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &f.grid); // no field
    Rows rows;
    // The texts vary in length and some are empty, so a cell taken from the wrong record shows up.
    // Row 0 has an empty name, row 2 has name 2 twice and row 3 costs 4.5; the towns fall into
    // three values, one of them empty.
    for (int i = 0; i < 30; ++i)
        rows.push_back({{"NAME", QStringLiteral("name %1 ").arg(i).repeated(i % 4)},
                        {"COST", QString::number(i * 1.5)},
                        {"TOWN", i % 3 ? QStringLiteral("town %1").arg(i % 3) : QString()}});
    f.answer(cached(rows));
    f.grid.LoadGrid(nullptr, false, true);
    ASSERT_EQ(f.data.RecordCount(), 30);
    const char *keys[] = {"NAME", "COST", "TOWN"};
    const auto expectCells = [&](const char *step) {
        int dataNodes = 0;
        // Walks the whole tree, group rows included. Those have no record and give a negative
        // index, so they are skipped. Columns 0 to 2 are in the order of keys because they were
        // created in that order.
        for (TdxTreeListNode *n = f.grid.TopNode(); n; n = n->GetNext()) {
            const int record = f.grid.RecordIndexOf(n);
            if (record < 0)
                continue;
            ++dataNodes;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(n->Strings(c), f.text(record, keys[c])) << step << ", record " << record;
            EXPECT_EQ(n->Strings(loose->Index()), QString()) << step;
        }
        // Without this count the comparison would also pass on a tree with no data nodes at all.
        EXPECT_EQ(dataNodes, 30) << step;
    };
    expectCells("flat");
    EXPECT_EQ(f.grid.Items(2)->Strings(0), QStringLiteral("name 2 name 2 "));
    EXPECT_EQ(f.grid.Items(3)->Strings(1), QStringLiteral("4.50"));
    town->SetGroupIndex(0);
    // Brings the pending regrouping into the nodes before they are walked. The load after it needs
    // no such call.
    f.grid.ApplyPendingRefresh();
    expectCells("grouped by town");
    f.grid.LoadGrid(nullptr, false, true);
    expectCells("loaded again into the grouped grid");
}

// Checks that the override events can change a value on its way to the record, and what the two
// switches of LoadGrid do to rich text and to the layout list.
TEST_F(PivotLoad, OverrideEventsRichTextPercentAndTheLayoutListSteps)
{
    LoadFixture f;
    auto *name = f.column<TQelGridColumn>("TQelGridColumn", "NAME");
    auto *cost = f.column<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "COST");
    auto *share = f.column<TQelGridPercentColumn>("TQelGridPercentColumn", "SHARE");
    f.column<TQelGridRTFColumn>("TQelGridRTFColumn", "NOTE");
    auto *field = f.column<TQelGridDataFieldColumn>("TQelGridDataFieldColumn", "DF");
    field->SetQelDataFieldType(3);
    QStringList seen;
    // The sender is the grid, not the column, and the row arrives as an object. What the handler
    // leaves in value is stored, so a becomes a!.
    name->OverrideValue = [&](QObject *sender, const Variant &row, QString &value) {
        seen << QStringLiteral("name %1 %2").arg(sender == &f.grid).arg(row.isObject());
        value += QStringLiteral("!");
    };
    cost->OverrideCurrencyValue = [&](QObject *, const Variant &, QString &value) {
        seen << QStringLiteral("cost ") + value; // after the two-decimal text
    };
    // The text returned here replaces the 1 from the answer and is stored as it stands, without
    // further formatting.
    share->OverridePercentValue = [&](QObject *, const Variant &, QString &value) {
        value = QStringLiteral("2.5");
    };
    // Called with the column, its data field type and its current items, none here, before the
    // first row is converted. That is why its entry heads the list.
    f.grid.OverrideDataFieldLoad = [&](QObject *, TdxTreeListColumn *column, int type, QStringList &items) {
        seen << QStringLiteral("df %1 %2 %3").arg(column == field).arg(type).arg(items.size());
    };
    f.grid.ShowLayoutFilter = true;
    int asked = 0;
    // One load with the layout asks for the location twice. The item id becomes the grid's section
    // name, while path and section become the directory and section of the layout list.
    f.grid.OnLoadLayoutIniFile = [&](TCustomdxTreeList *, QString &path, QString &section, QString &itemId) {
        ++asked;
        path = QStringLiteral("/layouts");
        section = QStringLiteral("Grids");
        itemId = QStringLiteral("Item7");
    };
    f.answer(cached(
        {{{"NAME", "a"}, {"COST", "4"}, {"SHARE", "1"}, {"NOTE", "{\\rtf1\\ansi {\\b Bold} text\\par}"}}}));
    f.grid.LoadGrid(nullptr, false, true);
    EXPECT_EQ(seen, (QStringList{"df 1 3 0", "name 1 1", "cost 4.00"}));
    EXPECT_EQ(f.text(0, "NAME"), QStringLiteral("a!"));
    EXPECT_EQ(f.text(0, "SHARE"), QStringLiteral("2.5"));
    EXPECT_EQ(f.text(0, "NOTE").trimmed(), QStringLiteral("Bold text"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.grid.IniSectionName, QStringLiteral("Item7"));
    EXPECT_EQ(f.grid.LayoutListDirectory, QStringLiteral("/layouts"));
    EXPECT_EQ(f.grid.LayoutListSection, QStringLiteral("Grids"));
    // Kept rich text stays as read; without a reloaded layout the list is not read.
    f.grid.LoadGrid(nullptr, true, false);
    // The second argument of LoadGrid was true this time, so the markup is stored; the first load
    // passed false and stored plain text. The third argument was false, so the count of layout
    // requests stays at 2.
    EXPECT_TRUE(f.text(0, "NOTE").startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(asked, 2);
}

// Groups by region and then by town, with the expand level set to the column at index 0, and
// checks that the load opens the tree exactly that far.
TEST_F(PivotLoad, TheRememberedGroupLevelAppliesAfterTheLoad)
{
    LoadFixture f;
    auto *region = f.column<TQelGridColumn>("TQelGridColumn", "REGION");
    auto *town = f.column<TQelGridColumn>("TQelGridColumn", "TOWN");
    region->SetGroupIndex(0);
    town->SetGroupIndex(1);
    f.grid.GroupExpandColumn = 0;
    f.grid.GroupExpandMode = true;
    // Three rows give two regions: n with the towns a and b, and s with the town c.
    f.answer(cached({{{"REGION", "n"}, {"TOWN", "a"}},
                     {{"REGION", "n"}, {"TOWN", "b"}},
                     {{"REGION", "s"}, {"TOWN", "c"}}}));
    f.grid.LoadGrid(nullptr, false, true);
    // Count is the number of top nodes, here the two regions, and not the three records.
    ASSERT_EQ(f.grid.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TdxTreeListNode *top = f.grid.Items(i);
        EXPECT_TRUE(top->Expanded());
        // The children of a region are its town groups. They must stay closed, since the
        // remembered level stops at the region.
        for (int k = 0; k < top->Count(); ++k)
            EXPECT_FALSE(top->Items(k)->Expanded());
    }
    EXPECT_EQ(f.grid.SelectedCount(), 1);
}

// A value that cannot be converted makes LoadGrid throw out of the middle of a load. The test
// checks that everything switched on for the load is switched off again on the way out.
TEST_F(PivotLoad, BadNumbersEndTheLoadWithTheGridUsable)
{
    LoadFixture f;
    f.column<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "COST");
    auto *pick = f.column<TQelGridPickColumn>("TQelGridPickColumn", "PICK");
    pick->Items = {QStringLiteral("a"), QStringLiteral("b")};
    // twelve is no number, and 2.5 is no whole number, as a pick position has to be. That differs
    // from a whole number out of range, which is kept as text.
    for (const char *bad : {"COST=twelve", "PICK=2.5"}) {
        SCOPED_TRACE(bad);
        const QStringList kv = QString::fromLatin1(bad).split(QLatin1Char('='));
        f.log.clear();
        f.answer(cached({{{kv[0], kv[1]}}}));
        EXPECT_THROW(f.grid.LoadGrid(nullptr, false, true), EConvertError);
        // The after event belongs to a finished load, so a handler for it must not count on being
        // called for every load that began.
        EXPECT_FALSE(f.log.contains(QStringLiteral("after")));
        EXPECT_FALSE(f.grid.IsUpdating());
        EXPECT_FALSE(f.data.ControlsDisabled());
        EXPECT_EQ(BusyCursorLevel, 0);
        // The data set stays open and the partly read answer is let go, which leaves the grid
        // ready for the next load.
        EXPECT_TRUE(f.data.Active());
        EXPECT_TRUE(f.grid.CurrentResultSet.isNull());
    }
    // The grid loads again afterwards.
    f.answer(cached({{{"COST", "1"}}}));
    // Uses the same grid as the two failed loads, so anything they left locked or half set would
    // show here.
    f.grid.LoadGrid(nullptr, false, true);
    EXPECT_EQ(f.text(0, "COST"), QStringLiteral("1.00"));
}

// With the cache off the rows are read through a cursor. The first half takes them from the
// fixture's broker, the second from a scripted cursor.
TEST_F(PivotLoad, CursorModeThroughTheBrokersSelectNoCache)
{
    logOnAdmin();
    // The element can only be inserted in a working session, so a failed log-on ends the test
    // here.
    ASSERT_TRUE(lastSubmit == Variant(true));
    insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), QStringLiteral("Wbs One"),
                    storekinds::pmeFOLDER);
    LoadFixture f;
    f.column<TQelGridColumn>("TQelGridColumn", "ELEMENT_NAME");
    f.grid.WithCache = false;
    // No answer is set for this load, so the select goes to the broker with this kind. The grid's
    // Broker then holds an object.
    f.grid.QelBroker = storekinds::pebFINSYS_COMPLEXWBS;
    f.grid.LoadGrid(nullptr, false, true);
    QStringList names;
    for (int i = 0; i < f.data.RecordCount(); ++i)
        names << f.text(i, "ELEMENT_NAME");
    // Looks for the inserted name only, so other elements of the same kind do not disturb the
    // test.
    EXPECT_TRUE(names.contains(QStringLiteral("Wbs One"))) << names.join(',').toStdString();
    EXPECT_TRUE(f.log.contains(QStringLiteral("after")));
    EXPECT_TRUE(f.grid.Broker.isObject());

    // A scripted cursor gives the same rows as its SetRow and next walk them.
    f.grid.QelBroker = 1;
    // From here the override takes the select away from the broker; the cache is still off, so the
    // answer is read as a cursor.
    f.answer(Variant(std::make_shared<ScriptCursor>(Rows{{{"ELEMENT_NAME", "p"}}, {{"ELEMENT_NAME", "q"}}})));
    f.grid.LoadGrid(nullptr, false, true);
    ASSERT_EQ(f.data.RecordCount(), 2);
    EXPECT_EQ(f.text(1, "ELEMENT_NAME"), QStringLiteral("q"));
}
// Server nodes and row cursors hand their texts over by column position: rows whose columns stand
// in other orders, lack a column or have more load the same records as rows read by name.
TEST_F(PivotLoad, BrokerRowsLoadTheirTextsWhateverTheColumnOrder)
{
    const QStringList keys{"NAME", "COST", "TOWN"};
    Rows byName;
    QList<RowPtr> brokerRows;
    // Builds the same seven rows twice: by name for the expected result, and as broker rows whose
    // columns change place.
    for (int i = 0; i < 7; ++i) {
        QHash<QString, QString> texts{{"NAME", QStringLiteral("n%1").arg(i)},
                                      {"COST", QString::number(i * 2.5)},
                                      {"TOWN", QStringLiteral("t%1").arg(i % 3)}};
        if (i == 4)
            texts.remove("TOWN"); // a row without the column
        byName.push_back(texts);
        auto row = std::make_shared<RowData>();
        if (i == 5)
            row->cols.append({QStringLiteral("EXTRA"), QStringLiteral("x")}); // a column before the others
        for (int k = 0; k < 3; ++k) {
            // The starting column moves on by one with each row: row 0 runs NAME, COST, TOWN and
            // row 1 runs COST, TOWN, NAME. Row 4 has just COST and NAME, and row 5 puts EXTRA
            // before TOWN, NAME and COST. Positions remembered from one row are therefore wrong
            // for the next.
            const QString &key = keys[(k + i) % 3]; // the order turns from row to row
            if (texts.contains(key))
                row->cols.append({key, texts.value(key)});
        }
        brokerRows.append(row);
    }
    // Loads an answer into a new grid and returns each record as one line of text. The new fixture
    // makes sure no column positions or rows survive from the load before.
    const auto loaded = [&](const Variant &answer, bool cache) {
        LoadFixture f;
        f.column<TQelGridColumn>("TQelGridColumn", "NAME");
        f.column<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "COST");
        f.column<TQelGridColumn>("TQelGridColumn", "TOWN");
        f.grid.WithCache = cache;
        f.answer(answer);
        f.grid.LoadGrid(nullptr, false, true);
        QStringList records;
        for (int r = 0; r < f.data.RecordCount(); ++r)
            records << f.text(r, "NAME") + "|" + f.text(r, "COST") + "|" + f.text(r, "TOWN");
        return records;
    };
    // The rows read by name set the standard. The checks below pin it down first, so that the
    // later comparisons are not made against a wrong or empty list: row 4 costs 4 * 2.5 and has no
    // town.
    const QStringList expected = loaded(cached(byName), true);
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(expected[4], QStringLiteral("n4|10.00|"));
    EXPECT_EQ(expected[5], QStringLiteral("n5|12.50|t2"));

    std::vector<ServerNodePtr> children;
    for (const RowPtr &row : brokerRows)
        children.push_back(ServerNode::make(row));
    // The head carries no columns here and gives no record of its own; the records come from its
    // seven children.
    ServerNodePtr head = ServerNode::make(std::make_shared<RowData>());
    head->setChildren(std::move(children));
    VariantArray tree;
    tree.append(Variant(head));
    EXPECT_EQ(loaded(Variant(tree), true), expected) << "server nodes";
    EXPECT_EQ(loaded(Variant(std::make_shared<RowCursor>(keys, brokerRows)), false), expected)
        << "a row cursor";
}
// A shown grid repaints after loads that rebuild its columns from the names in the answer, with
// fewer and then more rows than before.
TEST_F(PivotLoad, AShownGridPaintsAfterEveryDynamicLoad)
{
    // The columns are built from these names, so no call to column() is needed. Names and the
    // values of a row are matched by position: both lists have 20 entries and must be changed
    // together.
    const QStringList names{"MAIN_NAME__T",   "MAIN_REGION__T",   "MAIN_TOWN__T",   "MAIN_CODE_ID",
                            "MAIN_PIC_IM",    "MAIN_SECRET__H",   "COSTS_PLAN__D",  "COSTS_UNITS__I",
                            "COSTS_SHARE__P", "COSTS_RATE_P3",    "COSTS_PRICE__M", "DATES_DUE_DA",
                            "DATES_DAY_DT",   "DATES_MONTH_MM",   "DATES_YEAR_YY",  "DATES_QTR_QQ",
                            "DATES_TIME_TM",  "MAIN_STATUS_7_DF", "MAIN_ATTS_AT",   "TAGS"};
    const QString attributes =
        QStringLiteral("s\n1\nProject\nColour\nabcName 1\nred 1\rm\n3\nRisks\nLevel\ndefRisk 1\n1.5");
    const auto answer = [&](int count) {
        std::vector<ServerNodePtr> children;
        for (int i = 0; i < count; ++i) {
            auto row = std::make_shared<RowData>();
            // Many values repeat with different periods and stay in range for their column, such
            // as days 1 to 28, months 1 to 12 and quarters 1 to 4, whatever the row count.
            const QStringList values{QStringLiteral("Element %1").arg(i),
                                     QStringLiteral("Region %1").arg(i % 7),
                                     QStringLiteral("Town %1").arg(i % 70),
                                     QString::number(i),
                                     QStringLiteral("1"),
                                     QStringLiteral("hidden"),
                                     QString::number(i / 8.0),
                                     QString::number(i % 50),
                                     QString::number(i % 100),
                                     QString::number(i % 333),
                                     QString::number(i * 0.25),
                                     QStringLiteral("2024-03-01 10:00:00"),
                                     QString::number(1 + i % 28),
                                     QString::number(1 + i % 12),
                                     QStringLiteral("2024"),
                                     QString::number(1 + i % 4),
                                     QStringLiteral("10:00"),
                                     QString::number(i % 3),
                                     attributes,
                                     QStringLiteral("t1;t2")};
            for (int c = 0; c < names.size(); ++c)
                row->cols.append({names[c], values[c]});
            children.push_back(ServerNode::make(row));
        }
        // The head lists the column names with empty texts, so an answer with no children still
        // tells the grid which columns to build.
        auto head = std::make_shared<RowData>();
        for (const QString &name : names)
            head->cols.append({name, QString()});
        ServerNodePtr node = ServerNode::make(head);
        node->setChildren(std::move(children));
        VariantArray tree;
        tree.append(Variant(node));
        return Variant(tree);
    };
    LoadFixture f;
    f.grid.WithCache = true;
    f.grid.DynamicColumns = true;
    f.grid.resize(400, 300);
    f.grid.show();
    // Waits until the window is really on screen, since the test is about a grid that is visible
    // while its columns are replaced.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    // The counts shrink, drop to nothing and then grow past the first load, so anything still
    // pointing at old rows or columns would be met while painting.
    for (const int count : {300, 40, 0, 500}) {
        f.answer(answer(count));
        f.grid.LoadGrid(nullptr, false, false);
        ASSERT_EQ(f.grid.Count(), count);
        // Lets queued updates and paint events run first; grab() then draws the grid once more
        // into a picture, so painting happens for each count.
        QCoreApplication::processEvents();
        const QImage painted = f.grid.grab().toImage();
        EXPECT_FALSE(painted.isNull()) << count << " rows";
    }
}
} // namespace
