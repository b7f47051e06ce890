/*
 * Drives a real pivot grid widget over an in-memory data set and checks its starting options, its
 * menus, its customize form, help keys, layout files and cell editing. A shared fixture wires data
 * set, source, grid and three bound columns together, and a test adds records through it before
 * asking the grid for nodes. Changes to rows or groups reach the tree through a pending refresh,
 * so the tests apply that refresh before they read nodes. Tests that need rectangles, hits or
 * exposed windows size and show the grid first. Program-wide hooks are replaced through scope
 * objects, so each test leaves them as it found them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"
#include "platform/base/IniFile.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/DialogScript.h"
#include "tests/support/CellKeys.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"

namespace
{
// Makes a column by its class name, as a stored form would, and returns it as the type asked for.
// The class name must name a registered class that is a T, because the cast result is used
// unchecked. The name also becomes the caption, and the help key test later finds it in its keys
// ("Pivot/colTown").
template <class T>
T *addColumn(TQelDxDBGrid &grid, const char *className, const char *name, const char *field)
{
    auto *c = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(className), &grid));
    c->SetName(QString::fromLatin1(name));
    c->Caption = QString::fromLatin1(name);
    // The data link is a separate base, reached by a cast across from the column base; a column
    // without it keeps no field name. Tests pass an empty field for columns that show no data.
    if (auto *link = dynamic_cast<TdxDBGridColumnLink *>(static_cast<TdxTreeListColumn *>(c)))
        link->FieldName = QString::fromLatin1(field);
    return c;
}

// A grid on a data set of regions, towns and amounts.
struct PivotFixture {
    // The declaration order matters: members are destroyed in reverse, so the grid goes before the
    // source and the data set it reads from. The column pointers are plain references that the
    // fixture does not delete.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    TQelGridColumn *region = nullptr;
    TQelGridColumn *town = nullptr;
    TQelGridCurrencyColumn *amount = nullptr;
    PivotFixture()
    {
        // The object name is not decoration: help keys begin with it while no web prefix is set,
        // and the layout file's sections carry it ("_Pivot").
        grid.setObjectName(QStringLiteral("Pivot"));
        data.AddField(QStringLiteral("Region"), ftString, 20);
        data.AddField(QStringLiteral("Town"), ftString, 20);
        // Amounts are kept as text like the other two fields, so the currency column works on
        // strings such as "1.5".
        data.AddField(QStringLiteral("Amount"), ftString, 20);
        data.Open();
        source.SetDataSet(&data);
        // The creation order fixes the column indexes the tests use as bare numbers: region 0,
        // town 1, amount 2. Columns a test adds later start at 3.
        region = addColumn<TQelGridColumn>(grid, "TQelGridColumn", "colRegion", "Region");
        town = addColumn<TQelGridColumn>(grid, "TQelGridColumn", "colTown", "Town");
        amount = addColumn<TQelGridCurrencyColumn>(grid, "TQelGridCurrencyColumn", "colAmount", "Amount");
        grid.SetDataSource(&source);
    }
    // Appends one record and posts it. The nodes do not have to follow at once; callers apply the
    // pending refresh when they need them.
    void add(const char *r, const char *t, const char *a)
    {
        data.Append();
        data.FieldByName(QStringLiteral("Region"))->SetAsString(QString::fromLatin1(r));
        data.FieldByName(QStringLiteral("Town"))->SetAsString(QString::fromLatin1(t));
        data.FieldByName(QStringLiteral("Amount"))->SetAsString(QString::fromLatin1(a));
        data.Post();
    }
    // Builds two group levels, region over town: "north" holds groups "a" and "b", "south" holds
    // "c". The expansion texts in the tests rest on this shape.
    void fillGrouped()
    {
        // The controls are switched off around the three appends and on again before grouping, so
        // the final refresh sees the complete record set.
        data.DisableControls();
        add("north", "a", "1");
        add("north", "b", "2");
        add("south", "c", "3");
        data.EnableControls();
        region->SetGroupIndex(0);
        town->SetGroupIndex(1);
        grid.ApplyPendingRefresh();
    }
    // "open/closed" of the top groups and their first child groups.
    QString expansion()
    {
        // One word per top group: a capital for the group itself, then a small letter per child
        // group. "Occ Oc" reads as north open with a and b closed, south open with c closed.
        QStringList out;
        for (int i = 0; i < grid.Count(); ++i) {
            TdxTreeListNode *top = grid.Items(i);
            QString s = top->Expanded() ? QStringLiteral("O") : QStringLiteral("C");
            for (int k = 0; k < top->Count(); ++k)
                s += top->Items(k)->Expanded() ? QStringLiteral("o") : QStringLiteral("c");
            out << s;
        }
        return out.join(QLatin1Char(' '));
    }
};

// Finds a menu item by object name, not by its text. A null menu and a missing item both give
// null, which the header menu test uses to tell items that are not offered.
QAction *item(QMenu *menu, const QString &name)
{
    return menu ? menu->findChild<QAction *>(name) : nullptr;
}

TEST(QelDxDBGrid, CreationSettingsAndTheParserFieldLookup)
{
    PivotFixture f;
    TQelDxDBGrid &g = f.grid;
    EXPECT_EQ(g.ClassName(), QStringLiteral("TQelDxDBGrid"));
    EXPECT_TRUE(g.UsesPlatformFocusChange());
    EXPECT_FALSE(g.Editable);
    EXPECT_TRUE(g.WithCache);
    EXPECT_TRUE(g.UseSecurity);
    EXPECT_FALSE(g.DynamicColumns);
    EXPECT_TRUE(g.LoadKey.isNull());
    EXPECT_FALSE(g.DefaultLayout());
    EXPECT_TRUE(g.ShowGroupPanel());
    EXPECT_EQ(g.LookAndFeel, lfFlat);
    EXPECT_EQ(g.PaintStyle, psOutlook);
    // fromRgb ignores the alpha byte, so this is an opaque grey of 192 in each channel even though
    // the number has no alpha part.
    EXPECT_EQ(g.FixedBandLineColor, QColor::fromRgb(0xC0C0C0));
    // -1 means no group box has been picked yet; the group panel test below relies on this start.
    EXPECT_EQ(g.GroupTargetLevel(), -1);
    // Grid options reach the tree-list options they stand for.
    EXPECT_TRUE(g.GridOptions().testFlag(egoLoadAllRecords));
    EXPECT_TRUE(g.OptionsEx().testFlag(egoAnsiSort));
    const TdxTreeListOptions o = g.Options();
    // Both lists are checked because an option that is wrongly on is as much a change as one that
    // is missing. The number streamed after the check names the failing option.
    for (TdxTreeListOption on :
         {aoEditing, aoMultiSelect, aoTabThrough, aoColumnSizing, aoColumnMoving, aoDrawEndEllipsis,
          aoShowHourGlass, aoBandHeaderWidth, aoEnterShowEditor, aoAutoSort, aoMultiSort, aoAutoSearch})
        EXPECT_TRUE(o.testFlag(on)) << int(on);
    for (TdxTreeListOption off : {aoExtCustomizing, aoRowSelect, aoTabs, aoCaseInsensitive})
        EXPECT_FALSE(o.testFlag(off)) << int(off);
    EXPECT_TRUE(g.ShowIndicator);
    EXPECT_TRUE(g.HideFocusRect);

    QMenu *groupMenu = g.GroupPanelMenu();
    ASSERT_NE(groupMenu, nullptr);
    EXPECT_EQ(groupMenu->objectName(), QStringLiteral("TreeFGroupConMenu"));
    EXPECT_EQ(item(groupMenu, QStringLiteral("ExpandHere"))->data().toInt(), 1);
    EXPECT_EQ(item(groupMenu, QStringLiteral("CollapseHere"))->text(), QStringLiteral("Collapse to here"));

    ASSERT_NE(g.Evaluator(), nullptr);
    EXPECT_EQ(g.Evaluator()->DecimalPoint(), QChar(u'.'));
    f.add("north", "a", "1.5");
    f.add("south", "b", "2");
    // The lookup answers from the current record, so the cursor goes back to the first one: "a",
    // not the "b" appended last. Asking for "town" also shows that the case of the field name does
    // not count.
    f.data.MoveTo(0);
    EXPECT_EQ(g.ParserFieldValue(QStringLiteral("town")), QStringLiteral("a"));
    EXPECT_EQ(g.ParserFieldValue(QStringLiteral("Missing")), QString());
}

// Create on the customize form asks for the caption in an input box and adds a hidden band,
// listed on the bands page; Cancel still adds one, without caption.
TEST(QelDxDBGrid, CreateOnTheCustomizeFormAsksForTheCaptionAndListsTheNewBand)
{
    PivotFixture f;
    TQelDxDBGrid &g = f.grid;
    // The new band is later found by index, so the test needs a known start: at least one visible
    // band, whose count is taken just before the click.
    if (g.BandCount() == 0)
        g.AddBand()->Caption = QStringLiteral("Main");
    g.SetShowBands(true);
    g.CanCustomizeBands = true; // as a load leaves it
    g.resize(400, 300);
    g.show();
    g.ColumnsCustomizing();
    // A failed ASSERT leaves the function at once, so the guard closes the form on that path too.
    // It is declared after the fixture and therefore runs while the grid still exists.
    const auto close = qScopeGuard([&g] { g.EndColumnsCustomizing(); });
    TdxTreeListCustomizeForm *form = g.CustomizeForm();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->CreateButton(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const int bands = g.BandCount();

    TDialogScript script;
    // The answer has to be ready before the click, since the input box opens inside it and the
    // click returns after the box is closed. A failed ASSERT in the handler leaves just the
    // handler.
    script.Interact([](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("Costs 2024"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(form->CreateButton(), Qt::LeftButton);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, "Create Band");
    EXPECT_EQ(script.Shown()[0].Message, "Input band name:");
    EXPECT_TRUE(script.Shown()[0].IsInput);
    EXPECT_TRUE(script.Shown()[0].Value.isEmpty());
    ASSERT_EQ(g.BandCount(), bands + 1);
    // New bands go to the end, so the count taken before the click is the index of the new one.
    const TdxTreeListBand *made = g.Bands(bands);
    EXPECT_EQ(made->Caption, "Costs 2024");
    EXPECT_FALSE(made->Visible());
    EXPECT_TRUE(made->QVNCanCustomizeCaption);
    // The internal name is generated and has 32 characters; the typed text goes to the caption
    // alone.
    EXPECT_EQ(made->Name().size(), 32);
    // The page lists the hidden new band and not the visible one, hence one entry although the
    // grid has more bands.
    ASSERT_EQ(form->BandsList()->count(), 1);
    EXPECT_EQ(form->BandsList()->item(0)->text(), "Costs 2024");

    // Cancel adds nothing, even after a name was typed.
    script.Interact([](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("Dropped"));
        auto *cancel = d.findChild<QPushButton *>(QStringLiteral("Cancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    // Two answers now wait in order: the first click meets the typed and cancelled box, the second
    // a plain Cancel. With the accepted box that makes three shown, while the band count stays at
    // one more than the start.
    script.Press("Cancel");
    form->CreateButton()->click();
    form->CreateButton()->click();
    ASSERT_EQ(script.Shown().size(), 3);
    ASSERT_EQ(g.BandCount(), bands + 1);
    EXPECT_EQ(form->BandsList()->count(), 1);
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
}

// Covers the levels called directly, then the same work through the panel's menu, where a right
// click picks the target and the item acts on it, and last the return of the level from a layout
// file.
TEST(QelDxDBGrid, GroupExpandLevelsAndTheGroupPanelMenu)
{
    PivotFixture f;
    f.fillGrouped();
    ASSERT_EQ(f.grid.Count(), 2);
    struct Case {
        const char *name;
        int level;
        bool expand;
        // Level 0 is region, level 1 town. Expanding to a level opens it and those above and
        // closes what lies below; collapsing closes the level itself too. So collapsing level 1
        // and expanding to level 0 both give "Occ Oc", and collapsing level 0 closes the children
        // as well: "Ccc Cc".
        const char *shown;
    } cases[] = {
        {"expand to the first level", 0, true, "Occ Oc"},
        {"collapse the first level", 0, false, "Ccc Cc"},
        {"expand to the second level", 1, true, "Ooo Oo"},
        {"collapse the second level", 1, false, "Occ Oc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fully open tree "Ooo Oo", so no result depends on the case
        // before it.
        f.grid.FullExpand();
        f.grid.ExpandToGroupLevel(c.level, c.expand);
        EXPECT_EQ(f.expansion(), QString::fromLatin1(c.shown));
    }

    // Before a target was set the items do nothing.
    f.grid.FullExpand();
    f.grid.GroupPanelItemChosen(0);
    EXPECT_EQ(f.expansion(), QStringLiteral("Ooo Oo"));
    EXPECT_EQ(f.grid.GroupExpandColumn, -1);

    f.grid.resize(500, 300);
    f.grid.show();
    TdxDBGridGroupPanel *panel = f.grid.GroupPanel();
    // The group boxes have a place once the grid is sized and shown. Box 1 belongs to town, the
    // column with group index 1.
    ASSERT_TRUE(panel->BoxRect(1).isValid());
    f.grid.GroupPanelRightClick(panel->BoxRect(1).center(), false);
    EXPECT_EQ(f.grid.GroupTargetLevel(), 1);
    // Outside every box the last target stays.
    f.grid.GroupPanelRightClick(QPoint(panel->width() - 2, 1), false);
    EXPECT_EQ(f.grid.GroupTargetLevel(), 1);
    // Set to stored so that the step to modified can be seen: choosing an item counts as a change
    // to the layout.
    f.grid.LayoutState = lsStored;
    item(f.grid.GroupPanelMenu(), QStringLiteral("CollapseHere"))->trigger();
    EXPECT_EQ(f.expansion(), QStringLiteral("Occ Oc"));
    EXPECT_EQ(f.grid.GroupExpandColumn, 1);
    EXPECT_FALSE(f.grid.GroupExpandMode);
    EXPECT_EQ(f.grid.LayoutState, lsModified);
    // The tree already reads "Occ Oc" from the collapse at level 1, and expanding to level 0 gives
    // the same text. The remembered column and mode, now 0 and true instead of 1 and false, show
    // that the second item ran.
    f.grid.GroupPanelRightClick(panel->BoxRect(0).center(), false);
    item(f.grid.GroupPanelMenu(), QStringLiteral("ExpandHere"))->trigger();
    EXPECT_EQ(f.expansion(), QStringLiteral("Occ Oc"));
    EXPECT_EQ(f.grid.GroupExpandColumn, 0);
    EXPECT_TRUE(f.grid.GroupExpandMode);
    // The remembered level comes back after a layout reading.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    f.grid.SaveToIniFile(file);
    // Opening the tree in full makes it differ from the saved state, so "Occ Oc" after the reading
    // can only come from the remembered level being applied again.
    f.grid.FullExpand();
    f.grid.LoadFromIniFile(file);
    EXPECT_EQ(f.expansion(), QStringLiteral("Occ Oc"));
}

// The menu is built from a hit, without a mouse: the hit's type decides whether there is a menu,
// its column which summaries are offered.
TEST(QelDxDBGrid, HeaderMenuOffersSummariesByColumnKind)
{
    PivotFixture f;
    auto *date = addColumn<TQelGridDateColumn>(f.grid, "TQelGridDateColumn", "colWhen", "");
    auto *numeric = addColumn<TQelGridNumericColumn>(f.grid, "TQelGridNumericColumn", "colCount", "");
    TdxTreeListHitInfo hit;
    hit.hitType = htColumn;
    struct Case {
        const char *name;
        int column;
        TdxDBGridSummaryType type;
        const char *items; // x n s a: Max Min Sum Avg offered, the checked one upper-case
    } cases[] = {
        {"currency, sum chosen", 2, dstCustomSum, "xnSa"},
        {"numeric, none chosen", 4, dstNone, "xnsa"},
        {"date: no sum or average", 3, dstCustomMax, "Xn--"},
        {"hidden duplicates offer nothing", 2, dstCustomHideDuplicate, "----"},
        {"a text column offers nothing", 0, dstNone, "----"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three summary columns get the same type, so a row of the table can name whichever it
        // wants by index: 2 amount, 3 date, 4 numeric. Column 0 has no summaries and ignores the
        // type.
        f.amount->SummaryGroupType = date->SummaryGroupType = numeric->SummaryGroupType = c.type;
        hit.column = c.column;
        QMenu *menu = f.grid.BuildHeaderMenu(hit, QPoint(3, 4), false);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QStringLiteral("TreeFConMenu"));
        EXPECT_NE(item(menu, QStringLiteral("Contmenu")), nullptr);
        QString got;
        const char *names[] = {"Max", "Min", "Sum", "Avg"};
        const char letters[] = "xnsa";
        for (int i = 0; i < 4; ++i) {
            QAction *a = item(menu, QStringLiteral("Pivot") + QString::fromLatin1(names[i]));
            const QChar letter = QChar::fromLatin1(letters[i]);
            // A missing item gives "-", a checked one its capital. With the sum chosen on the
            // currency column the four steps add x, n, S and a, which makes "xnSa".
            got += !a ? QChar(u'-') : a->isChecked() ? letter.toUpper() : letter;
        }
        EXPECT_EQ(got, QString::fromLatin1(c.items));
    }
    // Choosing an item sets the column's summary type.
    hit.column = 2;
    f.amount->SummaryGroupType = dstNone;
    QMenu *menu = f.grid.BuildHeaderMenu(hit, QPoint(3, 4), false);
    // The item has no column of its own; it acts on the one the menu was last built for, which the
    // grid remembers as 2.
    item(menu, QStringLiteral("PivotAvg"))->trigger();
    EXPECT_EQ(f.amount->SummaryGroupType, dstCustomAvg);
    EXPECT_EQ(f.grid.SummaryMenuColumn(), 2);

    // Calculated columns show only with somewhere to open them; no menu with the box hidden.
    f.grid.QelCalculatedColumns = true;
    ASSERT_TRUE(DxDBGridHooks().OpenCalculatedColumns); // the dialog by default
    int opened = 0;
    {
        // The hooks in force are copied and one is emptied, so the others keep answering. The
        // scope installs the copy until the block ends.
        TQelDxDBGridHooks none = DxDBGridHooks();
        none.OpenCalculatedColumns = nullptr;
        const TQelDxDBGridHooksScope withoutDialog(std::move(none));
        // Here the item exists but is hidden, unlike the summary items, which are left out of the
        // menu when they do not apply.
        EXPECT_FALSE(
            item(f.grid.BuildHeaderMenu(hit, {}, false), QStringLiteral("QelContmenu"))->isVisible());
        TQelDxDBGridHooks counting = DxDBGridHooks();
        counting.OpenCalculatedColumns = [&](TQelDxDBGrid *) { ++opened; };
        // This scope lies inside the first and ends before it, so the hooks are put back in
        // reverse order. The counter is declared outside the block because the hook holds a
        // reference to it.
        const TQelDxDBGridHooksScope counted(std::move(counting));
        QAction *calculated = item(f.grid.BuildHeaderMenu(hit, {}, false), QStringLiteral("QelContmenu"));
        EXPECT_TRUE(calculated->isVisible());
        calculated->trigger();
        EXPECT_EQ(opened, 1);
    }
    EXPECT_TRUE(DxDBGridHooks().OpenCalculatedColumns) << "the dialog again";
    // With the calculated columns still switched on, a hit on a label and then the hidden
    // customize box each leave no menu at all, not an empty one.
    hit.hitType = htLabel;
    EXPECT_EQ(f.grid.BuildHeaderMenu(hit, {}, false), nullptr);
    hit.hitType = htColumn;
    f.grid.HideQelCustomizeBox = true;
    EXPECT_EQ(f.grid.BuildHeaderMenu(hit, {}, false), nullptr);
}

TEST(QelDxDBGrid, AHooksScopeRestoresTheHooksItFound)
{
    PivotFixture f;
    f.grid.QelCalculatedColumns = true;
    TdxTreeListHitInfo hit;
    hit.hitType = htColumn;
    QStringList opened;
    // Copies the hooks in force at the call, so the inner set is built on top of the outer one.
    // The name is captured as a pointer, which is fine for the string literals passed here.
    const auto opening = [&opened](const char *who) {
        TQelDxDBGridHooks hooks = DxDBGridHooks();
        hooks.OpenCalculatedColumns = [&opened, who](TQelDxDBGrid *) { opened << who; };
        return hooks;
    };
    const auto choose = [&] {
        item(f.grid.BuildHeaderMenu(hit, {}, false), QStringLiteral("QelContmenu"))->trigger();
    };
    {
        const TQelDxDBGridHooksScope outer(opening("outer"));
        {
            // If the end of this scope brought back the defaults instead of what it found, the
            // second choice would open the dialog and the list would stay at "inner".
            const TQelDxDBGridHooksScope inner(opening("inner"));
            choose();
        }
        choose();
        EXPECT_EQ(opened, (QStringList{"inner", "outer"})) << "the outer scope's hooks again";
    }
    const TQelDxDBGridHooks &program = DxDBGridHooks();
    EXPECT_TRUE(program.OpenCalculatedColumns && program.ShowWebHint && program.Trace)
        << "the program's own answers are back";
    EXPECT_FALSE(program.AddLayoutSharingItems) << "none until the layouts install them";
}

TEST(QelDxDBGrid, HelpKeysOfHeadersBandsAndCells)
{
    PivotFixture f;
    f.add("north", "a", "1");
    f.grid.SetShowBands(true);
    TdxTreeListBand *band = f.grid.AddBand();
    // The signs in this name test how a key is made from it: spaces are dropped, "/" becomes "-"
    // and "@" becomes "At", which gives "Costs-Q1AtHQ".
    band->SetName(QStringLiteral("Costs / Q1 @ HQ"));
    band->Caption = QStringLiteral("Costs");
    for (int i = 0; i < f.grid.ColumnCount(); ++i)
        f.grid.Columns(i)->SetBandIndex(0);
    f.grid.RefreshLayout();
    f.grid.resize(500, 300);
    f.grid.show();
    QApplication::processEvents();
    f.grid.ApplyPendingRefresh();
    ASSERT_EQ(f.grid.Count(), 1);

    const QRect header = f.grid.ColumnHeaderRect(1);
    ASSERT_TRUE(header.isValid());
    // A key is the prefix and the column's name, here with the grid's object name as prefix. A
    // cell adds its text as a third part, "a" for the first record.
    EXPECT_EQ(f.grid.WebHelpKeyAt(header.center()), QStringLiteral("Pivot/colTown"));
    const QRect cell = f.grid.CellRect(f.grid.Items(0), 1);
    EXPECT_EQ(f.grid.WebHelpKeyAt(cell.center()), QStringLiteral("Pivot/colTown/a"));
    QPoint onBand;
    // Walks down from the top edge above the town header until a hit reports the band, so the test
    // needs no fixed header height. A null point means not found yet; the x of the second column
    // keeps a found point from being null.
    for (int y = 0; y < header.top() && onBand.isNull(); ++y)
        if (f.grid.GetHitInfo(QPoint(header.center().x(), y)).hitType == htBand)
            onBand = QPoint(header.center().x(), y);
    ASSERT_FALSE(onBand.isNull());
    // A set web prefix takes the place of the object name in the keys from here on.
    f.grid.QelWebPrefix = QStringLiteral("Web");
    EXPECT_EQ(f.grid.WebHelpKeyAt(onBand), QStringLiteral("Web/Costs-Q1AtHQ"));
    EXPECT_EQ(f.grid.GetWebPrefix(), QStringLiteral("Web"));
    EXPECT_EQ(f.grid.WebHelpKeyAt(QPoint(f.grid.width() - 3, f.grid.height() - 3)), QString());

    // Hints: the header hint loses character 29, a narrow cell shows its clipped text.
    struct Shown {
        bool cellMode;
        QString fallback, key, text;
    };
    std::vector<Shown> shown;
    TQelDxDBGridHooks hooks = DxDBGridHooks();
    // Records the calls instead of showing a hint. The list is declared before the scope that
    // installs this hook, so it outlives it.
    hooks.ShowWebHint = [&](QWidget *, const QRect &, bool cellMode, const QString &fallback,
                            const QString &key, const QString &text) {
        shown.push_back({cellMode, fallback, key, text});
    };
    const TQelDxDBGridHooksScope recording(std::move(hooks));
    // The hex escape ends at the "n", which is no hex digit; a letter from a to f there would
    // become part of it. The value 1d is character 29, and without it the text reads "Townname".
    f.town->Hint = QStringLiteral("Town\x1dname");
    f.grid.HintMouseMove(f.grid.GetHitInfo(header.center()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].cellMode);
    EXPECT_FALSE(shown[0].text.contains(QChar(29)));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Townname")));
    EXPECT_EQ(shown[0].key, QStringLiteral("Web/colTown"));
    shown.clear();
    f.grid.HintMouseMove(f.grid.GetHitInfo(cell.center())); // "a" fits
    EXPECT_TRUE(shown.empty());
    // The tool tip flag brings the hint even for a text that fits its cell, which a moment before
    // gave none.
    f.town->QelShowWebToolTip = true;
    f.grid.HintMouseMove(f.grid.GetHitInfo(cell.center()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].cellMode);
    EXPECT_EQ(shown[0].fallback, QStringLiteral("a"));
    EXPECT_EQ(shown[0].key, QStringLiteral("Web/colTown/a"));
}

TEST(QelDxDBGrid, LayoutReadingTakesAttributeSectionsAndShowsAttributesInTheDefaultLayout)
{
    PivotFixture f;
    // The part after "colAtt_Val" or "colAtt_Name" is the attribute, and the bands below carry the
    // same part after "ATTRIBUTES". "_text" is the type suffix that the layout reading may leave
    // off.
    auto *value = addColumn<TQelGridColumn>(f.grid, "TQelGridColumn", "colAtt_ValCOLOUR_text", "");
    auto *hidden = addColumn<TQelGridColumn>(f.grid, "TQelGridColumn", "colAtt_NameSIZE", "");
    f.grid.SetShowBands(true);
    TdxTreeListBand *main = f.grid.AddBand();
    main->SetName(QStringLiteral("MAIN"));
    TdxTreeListBand *colour = f.grid.AddBand();
    colour->SetName(QStringLiteral("ATTRIBUTESCOLOUR_text"));
    TdxTreeListBand *size = f.grid.AddBand();
    size->SetName(QStringLiteral("ATTRIBUTESSIZE"));
    // The bands were added in the order main, colour, size, so 1 and 2 put each attribute column
    // in the band of its own attribute.
    value->SetBandIndex(1);
    hidden->SetBandIndex(2);
    f.grid.AttributeColumns = {value, hidden};
    f.grid.AttributeBands = {colour, size};
    f.grid.RefreshLayout();
    int after = 0;
    f.grid.OnAfterLoadLayoutIniFile = [&](QObject *sender) { after += sender == &f.grid; };

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    // Saving first gives a file with the grid's own sections, which the test then changes instead
    // of writing a layout by hand.
    f.grid.SaveToIniFile(file);
    TIniFile ini(file);
    // No parent form: the section is "_" and the grid's Name. The value column has no section of its
    // own; its attribute's section without the type suffix gives it a width.
    const QString section = QStringLiteral("_Pivot\\Columns\\");
    // Proves that the section path is right; with a wrong path the two erases below would remove
    // nothing and the test would still go on.
    ASSERT_TRUE(ini.SectionExists(section + QStringLiteral("colTown")));
    ini.EraseSection(section + QStringLiteral("colAtt_ValCOLOUR_text"));
    ini.EraseSection(section + QStringLiteral("colAtt_NameSIZE"));
    ini.WriteInteger(section + QStringLiteral("colAtt_ValCOLOUR"), QStringLiteral("Width"), 77);
    // The changes must be in the file before the grid reads it by name. By then the value column
    // has just the shortened section, with width 77, and the other column has none.
    ini.UpdateFile();

    f.grid.LayoutName = QStringLiteral("Mine");
    value->SetVisible(true);
    f.grid.LoadFromIniFile(file);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(f.grid.ShowSummaryFooter);
    EXPECT_FALSE(hidden->Visible()); // hidden by the reading, no section brings it back
    EXPECT_FALSE(size->Visible());
    EXPECT_EQ(value->Width(), 77);
    EXPECT_EQ(value->Visible(), colour->Visible());

    // The same file is read once more under the default layout's name, and that name brings all
    // attribute columns and bands back, even the column without a section.
    f.grid.LayoutName = QStringLiteral("Default Layout");
    f.grid.LoadFromIniFile(file);
    EXPECT_TRUE(value->Visible());
    EXPECT_TRUE(hidden->Visible());
    EXPECT_TRUE(colour->Visible());
    EXPECT_TRUE(size->Visible());
}

TEST(QelDxDBGrid, EditingNeedsEditableAndStoredEditsRaiseOnUpdateEx)
{
    PivotFixture f;
    f.add("north", "a", "1");
    f.add("south", "b", "2");
    f.grid.ApplyPendingRefresh();
    // The keys move the focus to the second record's town cell. F2 then goes to the same cell
    // twice, so the Editable flag alone makes the difference.
    ASSERT_TRUE(testsupport::keyToCell(f.grid, f.grid.Items(1), 1, testsupport::keysToView(f.grid)));
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    EXPECT_FALSE(f.grid.Editing());
    f.grid.Editable = true;
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    EXPECT_TRUE(f.grid.Editing());
    f.grid.HideEditor();

    QStringList updates;
    f.grid.OnUpdateEx = [&](QObject *, TdxTreeListNode *node, int column, const QString &text) {
        updates << (node ? node->Strings(1) : QStringLiteral("<none>")) + QLatin1Char('|') +
                       QString::number(column) + QLatin1Char('|') + text;
    };
    ASSERT_TRUE(f.grid.SetEditedText(f.grid.Items(1), 1, QStringLiteral("z")));
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("Town"))->AsString(), QStringLiteral("z"));
    // The node handed on is the refreshed grid's node of the edited record.
    EXPECT_EQ(updates, QStringList{QStringLiteral("z|1|z")});

    // The mouse notifications fire the grid's events with the grid as sender.
    int entered = 0, left = 0;
    f.grid.OnMouseEnter = [&](QObject *sender) { entered += sender == &f.grid; };
    f.grid.OnMouseLeave = [&](QObject *sender) { left += sender == &f.grid; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent delivers before it returns, so the counters can be read without running the event
    // loop.
    QApplication::sendEvent(&f.grid, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.grid, &leave);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);

    // A band hidden by its form's design stays out of the customize form.
    f.grid.SetShowBands(true);
    TdxTreeListBand *band = f.grid.AddBand();
    // Being hidden does not keep a band out of the form: the first check still answers yes, and
    // the flag set after it turns the answer to no.
    band->SetVisible(false);
    EXPECT_TRUE(f.grid.CanCustomizeBand(0));
    band->DisableCustomizing = true;
    EXPECT_FALSE(f.grid.CanCustomizeBand(0));
}
} // namespace
