/*
 * Checks the pivot grid's column filter drop-down, from the values it offers to the popup on
 * screen. FilterGrid wires a memory data set through a data source to a grid of seven columns;
 * tests fill it, ask ColumnFilterItems for the entries and compare captions and ticks. ShownGrid
 * puts the same grid on a visible host window, so that the popup can be opened, toggled, closed
 * and measured against the header. Regrouping is deferred, so tests call ApplyPendingRefresh
 * before they look at the regrouped rows. The last test runs LoadGrid with its select and load
 * steps replaced, to see what becomes of the filter's case setting.
 */
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridFilterDropDown.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "ui/QelWebHint.h"

// After the grid headers: the fixture brings the store's kind names into scope.
#include "tests/support/BrokerFixture.h"
#include "tests/support/FormatFixtures.h"

#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace
{
// A pivot grid on a memory data set with one column of each kind the drop-down tells apart.
struct FilterGrid {
    // Members are destroyed in reverse order, so the grid goes before the source it points to, and
    // the source before its data set. Keep this order when adding members.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    TQelGridNumericColumn *weight = nullptr;
    TQelGridImageColumn *state = nullptr;
    // Column indexes. They hold only while the add calls in the constructor run in this same
    // order, because a column's index comes from its place in that sequence.
    enum { Town, Cost, Weight, Day, Stamp, State, Share };
    FilterGrid()
    {
        data.SetFormatSettings(testsupport::dotLocale());
        for (const char *f : {"Town", "Cost", "Weight", "Day", "Stamp", "State", "Share"})
            data.AddField(QString::fromLatin1(f), ftString, 40);
        data.Open();
        source.SetDataSet(&data);
        add<TQelGridColumn>("TQelGridColumn", "Town");
        add<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "Cost");
        weight = add<TQelGridNumericColumn>("TQelGridNumericColumn", "Weight");
        weight->DecimalPlaces = 1;
        weight->SetSuffix(QStringLiteral("kg"));
        add<TQelGridDateColumn>("TQelGridDateColumn", "Day");
        add<TQelGridDateTimeColumn>("TQelGridDateTimeColumn", "Stamp");
        state = add<TQelGridImageColumn>("TQelGridImageColumn", "State");
        // Row values outside this list get no entry in the drop-down: fill stores a "3" and an
        // empty State, and neither is offered.
        state->Values = QStringList{"1", "2"};
        add<TQelGridPercentColumn>("TQelGridPercentColumn", "Share");
        grid.SetDataSource(&source);
        grid.resize(700, 400);
    }
    // Creates a column by its registered class name and binds it to the field of the same name.
    // The cast result is used unchecked, so cls must name a registered class that is a T. The
    // fixed dot locale keeps the expected captions independent of the machine's settings.
    template <class T> T *add(const char *cls, const char *field)
    {
        auto *c = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(cls), &grid));
        c->SetName(QStringLiteral("col") + QString::fromLatin1(field));
        c->Caption = QString::fromLatin1(field);
        c->FieldName = QString::fromLatin1(field);
        c->GridSettings = testsupport::dotLocale();
        c->SetDisableFilter(false);
        return c;
    }
    // Appends one record from texts in field order. Numbering starts at Fields(1), so Town is
    // field 1 of the data set although it is column 0 of the grid.
    void row(std::initializer_list<const char *> values)
    {
        data.Append();
        int f = 1;
        for (const char *v : values)
            data.Fields(f++)->SetAsString(QString::fromUtf8(v));
        data.Post();
    }
    // The five rows are picked for collisions: two empty towns, "Bern" beside "bern", "12.5"
    // beside "12.50", "2" beside "2.0", two times on one day, and texts that are no number in
    // number columns. Controls are disabled meanwhile, so the grid is not told of each record
    // separately.
    void fill()
    {
        data.DisableControls();
        row({"Bern", "12.5", "1234.56", "2024-03-05 10:20:00.000000", "2024-03-05 10:20:00", "1", "2500"});
        row({"", "abc", "2", "2024-03-05 18:00:00.000000", "2024-03-05 18:00:00", "3", ""});
        row({"Chur", "", "", "", "", "2", "0"});
        row({"", "12.50", "2.0", "2023-12-31 00:00:00.000000", "", "1", "2500"});
        row({"bern", "1234", "x", "", "", "", ""});
        data.EnableControls();
    }
    QStringList captions(const std::vector<TdxPopupCheckList::Item> &items)
    {
        QStringList out;
        for (const auto &i : items)
            out << i.Text;
        return out;
    }
    // One character per entry in list order, x for ticked and - for unticked, so that a whole list
    // compares as one short string.
    QString ticks(const std::vector<TdxPopupCheckList::Item> &items)
    {
        QString out;
        for (const auto &i : items)
            out += i.Checked ? u'x' : u'-';
        return out;
    }
    // Reads the top-level rows only, so it gives the data rows as long as no column is grouped.
    QStringList towns()
    {
        QStringList out;
        for (int i = 0; i < grid.Count(); ++i)
            out << grid.Items(i)->Strings(Town);
        return out;
    }
};

TEST(PivotFilterDropDown, CaptionsByColumnKindWithOneEmptyEntryFirst)
{
    FilterGrid f;
    f.fill();
    // Numbers sort by value and texts that do not convert come before them. For Weight, "x" gives
    // "xkg", "2" and "2.0" merge into "2.0kg", and 1234.56 rounds to "1,234.6kg". For Share, "0"
    // displays as nothing, just as an empty cell does, so both fall under "(None)" and only 2500
    // leaves a caption of its own.
    const struct {
        const char *name;
        int column;
        QStringList captions;
    } cases[] = {
        {"text: the empty values give one entry at the top",
         FilterGrid::Town,
         {"(None)", "Bern", "bern", "Chur"}},
        // "12.5" and "12.50" are one caption; "abc" does not convert and keeps its caption.
        {"currency", FilterGrid::Cost, {"(None)", "abc", "12.50", "1,234.00"}},
        {"numeric: separators, decimals and suffix",
         FilterGrid::Weight,
         {"(None)", "xkg", "2.0kg", "1,234.6kg"}},
        {"date: the first 10 characters", FilterGrid::Day, {"(None)", "2023-12-31", "2024-03-05"}},
        {"image: only values of its list", FilterGrid::State, {"1", "2"}},
        {"percent: empty display is (None)", FilterGrid::Share, {"(None)", "25.0 %"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.captions(f.grid.ColumnFilterItems(c.column)), c.captions);
    }
    // A date-time column lists its display texts as they are.
    auto *stamp = dynamic_cast<TdxDBGridColumnLink *>(f.grid.Columns(FilterGrid::Stamp));
    // Three entries: one for the empty values and one for each of the two times on 2024-03-05. The
    // Day column merges those two because it cuts the text to the date; here the time must
    // survive, hence the check for more than 10 characters.
    const QStringList stamps = f.captions(f.grid.ColumnFilterItems(FilterGrid::Stamp));
    ASSERT_EQ(stamps.size(), 3);
    EXPECT_EQ(stamps[1], stamp->FieldTextToDisplayText(QStringLiteral("2024-03-05 10:20:00")));
    EXPECT_GT(stamps[1].size(), 10);
    // The merged entry carries both values.
    const auto costs = f.grid.ColumnFilterItems(FilterGrid::Cost);
    EXPECT_EQ(costs[2].Data.toList().size(), 2);
    // Grouped, the group rows add nothing; the leaves still give every value, in the order met
    // where captions tie.
    dynamic_cast<TdxDBGridColumnLink *>(f.grid.Columns(FilterGrid::Day))->SetGroupIndex(0);
    // The new grouping takes effect only with this call. "bern" has no Day, so its group stands
    // ahead of the one holding "Bern" and it is now met first, which swaps the two in the expected
    // list.
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(f.captions(f.grid.ColumnFilterItems(FilterGrid::Town)),
              (QStringList{"(None)", "bern", "Bern", "Chur"}));
}

// The drop-down lists texts that differ only in case as one entry exactly when the grid groups them
// as one (aoCaseInsensitive); the entry carries both values, and a tick read back from the filter
// finds it.
TEST(PivotFilterDropDown, CaseVariantsAreOneEntryWhenTheGridGroupsThemAsOne)
{
    for (const bool caseInsensitive : {false, true}) {
        SCOPED_TRACE(caseInsensitive ? "case-insensitive" : "case-sensitive");
        // A new grid for each setting, with the option in place before the rows arrive, so that
        // nothing from the other run can leak into the entries.
        FilterGrid f;
        TdxTreeListOptions options = f.grid.Options();
        options.setFlag(aoCaseInsensitive, caseInsensitive);
        f.grid.SetOptions(options);
        f.fill();
        const auto items = f.grid.ColumnFilterItems(FilterGrid::Town);
        EXPECT_EQ(f.captions(items), caseInsensitive ? QStringList({"(None)", "Bern", "Chur"})
                                                     : QStringList({"(None)", "Bern", "bern", "Chur"}));
        // Entry 1 is "Bern". Merged, it must hold both stored spellings, or filtering by it would
        // miss the rows with "bern".
        EXPECT_EQ(items[1].Data.toList().size(), caseInsensitive ? 2 : 1);
        dynamic_cast<TdxDBGridColumnLink *>(f.grid.Columns(FilterGrid::Town))->SetGroupIndex(0);
        f.grid.ApplyPendingRefresh();
        // The entries were taken before grouping. The two empty towns form one group, so the
        // groups number 4 when case counts and 3 when it does not, the same as the entries.
        EXPECT_EQ(f.grid.Count(), int(items.size())) << "one group per entry";
    }
}

TEST(PivotFilterDropDown, TicksFollowTheConditionsOnTheField)
{
    FilterGrid f;
    f.fill();
    // Items: (None), Bern, bern, Chur.
    const struct {
        const char *name;
        std::function<void(TdxDBGridFilterCriteria &)> set;
        const char *ticks;
    } cases[] = {
        {"no filter", [](TdxDBGridFilterCriteria &) {}, "xxxx"},
        {"only another field",
         [](TdxDBGridFilterCriteria &c) {
             // This hides the row with cost "abc", whose town is empty. "(None)" remains on offer
             // because another row with an empty town passes the condition.
             c.AddCondition(QStringLiteral("Cost"), foNotEqual, QStringLiteral("abc"));
         },
         "xxxx"},
        {"include by caption",
         [](TdxDBGridFilterCriteria &c) {
             c.AddCondition(QStringLiteral("Town"), foEqual, QStringLiteral("Chur"), QStringLiteral("Chur"));
         },
         "---x"},
        {"include a stored value without caption",
         [](TdxDBGridFilterCriteria &c) { c.Set(QStringLiteral("Town"), {QStringLiteral("bern")}); }, "--x-"},
        {"include the empty value",
         [](TdxDBGridFilterCriteria &c) { c.AddCondition(QStringLiteral("Town"), foEqual, QVariant()); },
         "x---"},
        {"operator 7 excludes what it names",
         [](TdxDBGridFilterCriteria &c) {
             c.AddCondition(QStringLiteral("Town"), foNotEqual, QStringLiteral("Bern"),
                            QStringLiteral("Bern"));
             c.AddCondition(QStringLiteral("Town"), foNotEqual, QVariant());
         },
         "--xx"},
        {"operator 8 first, inside a group",
         [](TdxDBGridFilterCriteria &c) {
             // The group shows that conditions are also found below the top level. Its "not like
             // Chur" comes first and sets the excluding reading, so the later "equal bern" removes
             // a tick where alone it would have been the only one set.
             TdxDBGridFilterItem g;
             g.IsGroup = true;
             g.Or = false;
             TdxDBGridFilterItem cond;
             cond.Condition = {QStringLiteral("Town"), foNotLike, QStringLiteral("Chur"),
                               QStringLiteral("Chur")};
             g.Items.push_back(cond);
             c.AddItem(g);
             c.AddCondition(QStringLiteral("Town"), foEqual, QStringLiteral("bern"), QStringLiteral("bern"));
         },
         "xx--"}, // the first decides: the equal condition unticks too
        {"an empty value group keeps no row and ticks nothing",
         [](TdxDBGridFilterCriteria &c) { c.Set(QStringLiteral("Town"), {}); }, "----"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case and set as a whole, so conditions of an earlier case do not add
        // up with the next one.
        TdxDBGridFilterCriteria criteria;
        c.set(criteria);
        f.grid.SetFilterCriteria(criteria);
        const auto items = f.grid.ColumnFilterItems(FilterGrid::Town);
        // Values the field's own conditions hide stay on offer.
        EXPECT_EQ(f.captions(items), (QStringList{"(None)", "Bern", "bern", "Chur"}));
        EXPECT_EQ(f.ticks(items), QString::fromLatin1(c.ticks));
    }
}

TEST(PivotFilterDropDown, EnumeratedValuesWhenTheGridDoesNotHoldEveryRecord)
{
    FilterGrid f;
    f.fill();
    // Without this option the grid's rows may not be the full set of values, so the entries have
    // to come from the OnEnumFilterValues handler. With no handler assigned the list is empty.
    f.grid.SetGridOptions(f.grid.GridOptions() & ~TdxDBGridOptions(egoLoadAllRecords));
    EXPECT_TRUE(f.grid.ColumnFilterItems(FilterGrid::Town).empty()); // nothing to ask
    QStringList calls;
    // Given out of order and with two kinds of empty value, an invalid variant and an empty
    // string. Both end up in the single "(None)" entry, so the caption "blank" does not appear,
    // and the rest is sorted by caption.
    const std::vector<std::pair<QVariant, QString>> answers{{QStringLiteral("b"), QStringLiteral("Bee")},
                                                            {QVariant(), QString()},
                                                            {QStringLiteral("a"), QStringLiteral("Ay")},
                                                            {QString(), QStringLiteral("blank")}};
    size_t next = 0;
    f.grid.OnEnumFilterValues = [&](TCustomdxDBGrid *sender, int column, bool &more, QString &caption,
                                    QVariant &value) {
        calls << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(sender == &f.grid)
                     .arg(column)
                     .arg(more)
                     .arg(caption.isEmpty())
                     .arg(value.isValid());
        // Clearing more ends the questions, and what the handler puts into value in that same call
        // is dropped. That makes five calls for four answers.
        if (next == answers.size()) {
            more = false;
            value = QStringLiteral("never added");
            return;
        }
        value = answers[next].first;
        caption = answers[next].second;
        ++next;
    };
    const auto items = f.grid.ColumnFilterItems(FilterGrid::Town);
    EXPECT_EQ(calls.size(), 5);
    // The first call as recorded: sent by this grid, for column 0, with more preset to true, an
    // empty caption and no value.
    EXPECT_EQ(calls.front(), QStringLiteral("1 0 1 1 0"));
    EXPECT_EQ(f.captions(items), (QStringList{"(None)", "Ay", "Bee"}));
}

// ---------------------------------------------------------------- the drop-down on screen

// On a host window, so that the grid may be made lower than its layout's minimum.
struct ShownGrid : FilterGrid {
    // The host is declared in the derived struct, so it is destroyed while the grid in the base is
    // still alive. As a parent it would delete its child widgets, which matters for the destructor
    // below.
    QWidget host;
    std::optional<TWebHintHooksScope> mouse;
    ShownGrid()
    {
        fill();
        host.resize(800, 600);
        grid.setParent(&host);
        grid.move(0, 0);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Detaches the grid before the host goes. Otherwise the host would delete a grid that is a
    // member and not a heap object, and the base would then destroy it a second time.
    ~ShownGrid()
    {
        mouse.reset();
        grid.setParent(nullptr);
    }
    // Returns the popup object whether or not it came up. Where nothing may open, callers have to
    // test isVisible and not the pointer.
    TdxPopupCheckList *open(int column)
    {
        grid.FilterButtonClick(column);
        return grid.FilterPopup();
    }
    // Finds an entry by its caption, or gives -1. The name hides FilterGrid::row in this struct,
    // while fill, being in the base, still calls the one that appends records.
    int row(TdxPopupCheckList *list, const char *text)
    {
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->text() == QString::fromLatin1(text))
                return r;
        return -1;
    }
    // Plays the pointer leaving the grid with the cursor reported at a chosen point in grid
    // coordinates. The former override is dropped before the hooks are copied, so that the copy
    // does not build on it, and the point is captured by value because the hook outlives this
    // call.
    void leaveAt(const QPoint &inGrid)
    {
        const QPoint global = grid.mapToGlobal(inGrid);
        mouse.reset();
        TWebHintHooks hooks = WebHintHooks();
        hooks.CursorPos = [global] { return global; };
        mouse.emplace(std::move(hooks));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&grid, &leave);
    }
};

TEST(PivotFilterDropDown, ThePopupCheckListFiltersWhenClosedAndDropsItsChoiceOtherwise)
{
    ShownGrid f;
    TdxPopupCheckList *list = f.open(FilterGrid::Town);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(list->HasAllItem());
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->font(), f.grid.font());
    const QRect header = f.grid.ColumnHeaderRect(FilterGrid::Town);
    // QRect::bottom is the last row of pixels inside the header, so one more is the first row
    // below it.
    EXPECT_EQ(list->geometry().topLeft(), f.grid.mapToGlobal(QPoint(header.left(), header.bottom() + 1)));
    EXPECT_GE(list->width(), header.width());

    // Unticking "Bern" and closing applies the choice; the footer summaries follow the filter.
    auto *cost = dynamic_cast<TQelGridCurrencyColumn *>(f.grid.Columns(FilterGrid::Cost));
    // Brings the footer text up to date first, so that the later difference can only come from the
    // filter.
    f.grid.RefreshSummaries();
    const QString allCosts = cost->SummaryFooterText;
    list->Toggle(f.row(list, "Bern"));
    EXPECT_EQ(f.grid.Count(), 5); // nothing yet
    list->hide();
    EXPECT_EQ(f.towns(), (QStringList{"", "Chur", "", "bern"}));
    EXPECT_EQ(f.grid.Columns(FilterGrid::Town)->FilterState, 2);
    EXPECT_NE(cost->SummaryFooterText, allCosts); // Bern's 12.5 left the sum
    f.grid.RefreshSummaries();
    const QString filteredCosts = cost->SummaryFooterText;

    // Reopened: "Bern" is still listed, unticked.
    list = f.open(FilterGrid::Town);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(f.row(list, "Bern"))->checkState(), Qt::Unchecked);
    // Escape drops the choice.
    list->Toggle(f.row(list, "Chur"));
    // Sent straight to the list, so the outcome does not depend on which window has the keyboard
    // focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f.grid.Count(), 4);
    EXPECT_EQ(cost->SummaryFooterText, filteredCosts);

    // The pointer leaving over the grid keeps it open; leaving the grid closes it unapplied.
    list = f.open(FilterGrid::Town);
    list->Toggle(f.row(list, "(None)"));
    f.leaveAt(QPoint(5, 5));
    EXPECT_TRUE(list->isVisible());
    // Left of the grid and 30 pixels below it, so the point is outside in both directions.
    f.leaveAt(QPoint(-20, f.grid.height() + 30));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f.grid.Count(), 4);

    // Ticking everything drops the column's conditions.
    list = f.open(FilterGrid::Town);
    list->Toggle(f.row(list, "Bern"));
    list->hide();
    // With nothing excluded the column needs no condition. Keeping one that names the four present
    // values would hide a row added later with a new town.
    EXPECT_TRUE(f.grid.FilterCriteria().IsEmpty());
    EXPECT_EQ(f.grid.Count(), 5);
}

TEST(PivotFilterDropDown, SizedToFitBelowTheHeader)
{
    ShownGrid f;
    const QRect header = f.grid.ColumnHeaderRect(FilterGrid::Town);
    TdxPopupCheckList *list = f.open(FilterGrid::Town);
    ASSERT_TRUE(list->isVisible());
    const auto placement = f.grid.FilterDropDownPlacement(FilterGrid::Town);
    EXPECT_EQ(placement.Rows, 4);
    // The wider of the header and the longest caption decides, and the fixed 4 comes on top in
    // either case. The same 4 is added to a width set by hand, as 333 + 4 in the table below
    // shows.
    EXPECT_EQ(placement.ClientWidth,
              std::max(header.width(), QFontMetrics(list->font()).horizontalAdvance("(None)") + 25) + 4);
    EXPECT_EQ(list->height(), 4 * placement.ItemHeight + 2 * list->frameWidth());
    list->hide();

    const int scrollBar = f.grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &f.grid);
    // The rows that fit: scroll bar + rows x item height + the header's bottom + 2 below the height.
    const auto fitting = [&] {
        // Counts up as long as one more row still leaves the sum strictly below the grid's height.
        // With a scroll bar of 14, items of 17 and a header ending at 40, a height of 80 takes one
        // row: 14 + 17 + 40 + 2 is 73, while two rows need 90.
        const QRect h = f.grid.FilterHeaderRect(FilterGrid::Town);
        int rows = 0;
        while (scrollBar + (rows + 1) * placement.ItemHeight + h.top() + h.height() + 2 < f.grid.height())
            ++rows;
        return rows;
    };
    const struct {
        const char *name;
        // Zero for the count or the width leaves that setting out, so the items and the captions
        // decide. The count only ever lowers the number of rows: 9 with four entries still gives
        // 4.
        int gridHeight, dropDownCount, dropDownWidth;
        int rows; // -1: as many as fit
        int width;
    } cases[] = {
        {"the filter's count when not above the items", 400, 2, 0, 2, -1},
        {"the items when the count is larger", 400, 9, 0, 4, -1},
        {"the filter's width", 400, 0, 333, 4, 333 + 4},
        {"reduced to fit", 80, 0, 0, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.grid.Filter.DropDownCount = c.dropDownCount;
        f.grid.Filter.DropDownWidth = c.dropDownWidth;
        f.grid.resize(700, c.gridHeight);
        list = f.open(FilterGrid::Town);
        const auto p = f.grid.FilterDropDownPlacement(FilterGrid::Town);
        // Makes sure the reduced case really is one: with none or all four rows fitting, the
        // comparison would prove nothing about shrinking.
        if (c.rows < 0) {
            ASSERT_GT(fitting(), 0);
            ASSERT_LT(fitting(), 4);
        }
        EXPECT_EQ(p.Rows, c.rows < 0 ? fitting() : c.rows);
        if (c.width > 0) {
            EXPECT_EQ(p.ClientWidth, c.width);
        }
        EXPECT_TRUE(list->isVisible());
        list->hide();
    }
    // Back to no limits, so that below the grid's height alone decides.
    f.grid.Filter.DropDownCount = 0;
    f.grid.Filter.DropDownWidth = 0;

    // Too low for any row below the header: no drop-down.
    f.grid.resize(700, 40);
    ASSERT_EQ(fitting(), 0);
    list = f.open(FilterGrid::Town);
    EXPECT_EQ(f.grid.FilterDropDownPlacement(FilterGrid::Town).Rows, 0);
    EXPECT_FALSE(list->isVisible());

    // A grouped column hangs from its group-panel box; a hidden column opens nothing.
    f.grid.resize(700, 400);
    dynamic_cast<TdxDBGridColumnLink *>(f.grid.Columns(FilterGrid::Day))->SetGroupIndex(0);
    f.grid.ApplyPendingRefresh();
    // The box is in group-panel coordinates while FilterHeaderRect answers in grid coordinates, so
    // the corner is mapped and the size taken over.
    const QRect box = f.grid.GroupPanel()->BoxRect(0);
    EXPECT_EQ(f.grid.FilterHeaderRect(FilterGrid::Day),
              QRect(f.grid.GroupPanel()->mapTo(&f.grid, box.topLeft()), box.size()));
    list = f.open(FilterGrid::Day);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry().top(), f.grid.GroupPanel()->mapToGlobal(box.bottomLeft()).y() + 1);
    list->hide();
    // A hidden column has no header to hang from. Its empty rectangle is what keeps the popup
    // closed, and list, hidden above, must stay so.
    f.grid.Columns(FilterGrid::Cost)->SetVisible(false);
    EXPECT_TRUE(f.grid.FilterHeaderRect(FilterGrid::Cost).isEmpty());
    f.open(FilterGrid::Cost);
    EXPECT_FALSE(list->isVisible());
}

TEST(PivotFilterDropDown, RightToLeftHangsFromTheHeadersOtherEdge)
{
    ShownGrid f;
    f.grid.setLayoutDirection(Qt::RightToLeft);
    const QRect header = f.grid.ColumnHeaderRect(FilterGrid::Town);
    TdxPopupCheckList *list = f.open(FilterGrid::Town);
    ASSERT_TRUE(list->isVisible());
    const int right = f.grid.mapToGlobal(QPoint(header.left() + header.width(), 0)).x();
    // The popup's right edge meets the header's right edge unless that would push it past the
    // screen's zero. With the edge at 700 and a width of 100 it ends at 700; with the edge at 60
    // it starts at 0 and ends at 100.
    EXPECT_EQ(list->geometry().right() + 1, std::max(right, list->width()));
    EXPECT_GE(list->width(), header.width());
    list->hide();
}

// ---------------------------------------------------------------- the load's filter step

class PivotLoadFilter : public BrokerFixture
{
};

TEST_F(PivotLoadFilter, AReloadedLayoutListMakesTheFilterCaseSensitive)
{
    // Both runs start with the case setting on. Only the one that passes reload as true may find
    // it off afterwards, which ties the change to that argument and not to loading as such.
    for (const bool reload : {true, false}) {
        SCOPED_TRACE(reload);
        TMemoryDataSet data;
        TDataSource source;
        source.SetDataSet(&data);
        TQelDxDBGrid grid;
        grid.SetDataSource(&source);
        grid.QelBroker = 1;
        grid.ShowLayoutFilter = true;
        grid.OnLoadLayoutIniFile = [](TCustomdxTreeList *, QString &, QString &, QString &itemId) {
            itemId = QStringLiteral("Item");
        };
        // The select answers with a plain 1 and the row load does nothing, so no rows are needed
        // and just the steps around them run.
        grid.OverrideSelect = [](QObject *, const Variant &, int, int, int, Variant &out) { out = 1; };
        grid.OverrideLoadGrid = [](QObject *, const Variant &) {};
        grid.Filter.CaseInsensitive = true;
        grid.LoadGrid(nullptr, false, reload);
        EXPECT_EQ(grid.Filter.CaseInsensitive, !reload);
    }
}
} // namespace
