// The grid's group panel driven with real mouse drags, and its summary footer, on an offscreen grid.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"

namespace
{

// Columns Name, Kind, Amount over five records; the grid shown with its group panel.
struct PanelFixture {
    TMemoryDataSet data;
    TDataSource source;
    TdxDBGrid grid;
    std::vector<TdxDBGridColumn *> columns;
    PanelFixture()
    {
        data.AddField(QStringLiteral("Name"), ftString, 10);
        data.AddField(QStringLiteral("Kind"), ftString, 10);
        data.AddField(QStringLiteral("Amount"), ftFloat);
        data.SetFormatSettings(testsupport::dotLocale());
        data.Open();
        source.SetDataSet(&data);
        for (const char *field : {"Name", "Kind", "Amount"}) {
            auto *c = static_cast<TdxDBGridColumn *>(grid.CreateColumn());
            c->FieldName = QString::fromLatin1(field);
            c->Caption = QString::fromLatin1(field);
            c->SetName(QStringLiteral("col") + c->FieldName);
            c->SetWidth(120);
            columns.push_back(c);
        }
        grid.SetDataSource(&source);
        const struct {
            const char *name, *kind;
            double amount;
        } rows[] = {{"a", "x", 1}, {"b", "y", 2}, {"a", "y", 4}, {"c", "x", 8}, {"b", "x", 16}};
        for (const auto &r : rows)
            add(r.name, r.kind, r.amount);
        grid.ApplyPendingRefresh();
        grid.SetShowGroupPanel(true);
        grid.resize(500, 300);
        grid.show();
    }
    void add(const char *name, const char *kind, double amount)
    {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
        data.FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(kind));
        data.FieldByName(QStringLiteral("Amount"))->SetValue(amount);
        data.Post();
    }
    TdxDBGridGroupPanel *panel() const { return grid.GroupPanel(); }
    // The grouped columns' captions, outermost first.
    QStringList grouped() const
    {
        QStringList out;
        for (int c : grid.GroupColumns())
            out << grid.Columns(c)->Caption;
        return out;
    }
    QStringList order() const
    {
        QStringList out;
        for (int c : grid.VisibleColumnOrder())
            out << grid.Columns(c)->Caption;
        return out;
    }
    // Drags a column header to a point of the group panel.
    void dragHeaderToPanel(int column, QPoint inPanel)
    {
        QWidget *vp = grid.Header()->viewport();
        const QPoint from = vp->mapFrom(&grid, grid.ColumnHeaderRect(column).center());
        const QPoint to = vp->mapFromGlobal(panel()->mapToGlobal(inPanel));
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, from + QPoint(10, 0));
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        grid.ApplyPendingRefresh();
    }
    // Drags the box at a position of the panel to a point in the panel's coordinates.
    void dragBox(int position, QPoint to)
    {
        const QPoint from = panel()->BoxRect(position).center();
        QTest::mousePress(panel(), Qt::LeftButton, {}, from);
        QTest::mouseMove(panel(), from + QPoint(8, 0));
        QTest::mouseMove(panel(), to);
        QTest::mouseRelease(panel(), Qt::LeftButton, {}, to);
        grid.ApplyPendingRefresh();
    }
    QPoint panelMiddleY(int x) const { return {x, panel()->height() / 2}; }
};

} // namespace

TEST(DBGridGroupPanel, HeaderDroppedOnThePanelGroupsAtTheDropPlace)
{
    PanelFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    ASSERT_GT(f.panel()->height(), 0);
    // On an empty panel, anywhere.
    f.dragHeaderToPanel(1, f.panelMiddleY(f.panel()->width() / 2));
    EXPECT_EQ(f.grouped(), QStringList{"Kind"});
    EXPECT_EQ(f.columns[1]->GroupIndex(), 0);
    ASSERT_EQ(f.grid.Count(), 2); // x and y
    EXPECT_EQ(f.grid.Items(0)->RowKind(), rkGroup);
    EXPECT_EQ(f.grid.Items(0)->Count(), 3);
    // The header kept its place and stays shown: the drop groups, it neither moves nor hides.
    EXPECT_EQ(f.order(), (QStringList{"Name", "Kind", "Amount"}));

    // Left of the first box goes first, right of the last goes last.
    f.dragHeaderToPanel(0, f.panelMiddleY(2));
    EXPECT_EQ(f.grouped(), (QStringList{"Name", "Kind"}));
    EXPECT_EQ(f.columns[0]->GroupIndex(), 0);
    EXPECT_EQ(f.columns[1]->GroupIndex(), 1);
    const QRect last = f.panel()->BoxRect(1);
    f.dragHeaderToPanel(2, f.panelMiddleY(last.right() + 10));
    EXPECT_EQ(f.grouped(), (QStringList{"Name", "Kind", "Amount"}));
    // Between two boxes.
    f.dragBox(2, f.panelMiddleY(f.panel()->width() - 5)); // a box dragged within the panel stays grouped
    EXPECT_EQ(f.grouped(), (QStringList{"Name", "Kind", "Amount"}));
    f.dragBox(2, f.panelMiddleY(f.panel()->BoxRect(0).right() + 4));
    EXPECT_EQ(f.grouped(), (QStringList{"Name", "Amount", "Kind"}));
    // A grouped column's header dropped again moves its box.
    f.dragHeaderToPanel(1, f.panelMiddleY(2));
    EXPECT_EQ(f.grouped(), (QStringList{"Kind", "Name", "Amount"}));
    EXPECT_EQ(f.order(), (QStringList{"Name", "Kind", "Amount"}));
    EXPECT_EQ(f.columns[1]->GroupIndex(), 0);
    EXPECT_EQ(f.columns[0]->GroupIndex(), 1);
    EXPECT_EQ(f.columns[2]->GroupIndex(), 2);
}

TEST(DBGridGroupPanel, BoxDraggedOffThePanelUngroupsAndAClickTurnsTheOrder)
{
    PanelFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    f.columns[0]->SetGroupIndex(0);
    f.columns[1]->SetGroupIndex(1);
    f.grid.ApplyPendingRefresh();
    ASSERT_EQ(f.grid.Count(), 3); // a, b, c
    // A click turns the order of the box's groups round; a press alone changes nothing.
    EXPECT_EQ(f.grid.Items(0)->Strings(0), QStringLiteral("a"));
    QTest::mousePress(f.panel(), Qt::LeftButton, {}, f.panel()->BoxRect(0).center());
    EXPECT_EQ(f.columns[0]->Sorted(), csNone);
    QTest::mouseRelease(f.panel(), Qt::LeftButton, {}, f.panel()->BoxRect(0).center());
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(f.columns[0]->Sorted(), csDown);
    EXPECT_EQ(f.grid.Items(0)->Strings(0), QStringLiteral("c"));
    // Off the panel, into the rows: Name ungroups, Kind moves up to the outermost place.
    const QPoint rows = f.panel()->mapFrom(&f.grid, QPoint(100, f.grid.height() - 40));
    f.dragBox(0, rows);
    EXPECT_EQ(f.grouped(), QStringList{"Kind"});
    EXPECT_EQ(f.columns[0]->GroupIndex(), -1);
    EXPECT_EQ(f.columns[1]->GroupIndex(), 0);
    ASSERT_EQ(f.grid.Count(), 2);
    EXPECT_EQ(f.grid.Items(0)->Count(), 3);
    // Above the panel is off it as well; the grid is flat again.
    f.dragBox(0, QPoint(20, -30));
    EXPECT_TRUE(f.grouped().isEmpty());
    EXPECT_EQ(f.grid.Count(), 5);
    EXPECT_EQ(f.grid.Items(0)->RowKind(), rkData);
}

TEST(DBGridGroupPanel, HeaderDraggedOffTheHeaderUngroupsItsColumn)
{
    PanelFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    f.columns[1]->SetGroupIndex(0);
    f.columns[2]->SetGroupIndex(1);
    f.grid.ApplyPendingRefresh();
    QWidget *vp = f.grid.Header()->viewport();
    const QPoint from = vp->mapFrom(&f.grid, f.grid.ColumnHeaderRect(1).center());
    const QPoint to = vp->mapFrom(&f.grid, QPoint(100, f.grid.height() - 20));
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(10, 0));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    f.grid.ApplyPendingRefresh();
    EXPECT_FALSE(f.columns[1]->Visible());
    EXPECT_EQ(f.grouped(), QStringList{"Amount"});
    EXPECT_EQ(f.columns[2]->GroupIndex(), 0);
}

TEST(DBGridFooter, ShowsEachColumnsFooterSummaryUnderItsColumn)
{
    PanelFixture f;
    f.grid.SetShowGroupPanel(false);
    f.columns[0]->SummaryFooterType = cstCount;
    f.columns[2]->SummaryFooterType = cstSum;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    TdxDBGridFooter *footer = f.grid.Footer();
    EXPECT_FALSE(footer->isVisible()); // the option is off
    f.grid.SetShowSummaryFooter(true);
    QApplication::processEvents();
    ASSERT_TRUE(footer->isVisible());
    ASSERT_GT(footer->height(), 0);
    EXPECT_EQ(footer->CellText(0), QStringLiteral("5"));
    EXPECT_EQ(footer->CellText(1), QString());
    EXPECT_EQ(footer->CellText(2), QStringLiteral("31"));
    // Below the rows, each cell under its column's header.
    EXPECT_GT(footer->mapTo(&f.grid, QPoint(0, 0)).y(), f.grid.View()->mapTo(&f.grid, QPoint(0, 0)).y());
    for (int c = 0; c < 3; ++c) {
        const QRect header = f.grid.ColumnHeaderRect(c);
        const QRect cell = footer->CellRect(c);
        EXPECT_EQ(footer->mapTo(&f.grid, cell.topLeft()).x(), header.left()) << c;
        EXPECT_EQ(cell.width(), header.width()) << c;
    }

    // The painted row: text pixels in the cells with a summary, none in the one without.
    auto inked = [&](int column) {
        const QImage image = footer->grab().toImage();
        const QRect cell = footer->CellRect(column).adjusted(6, 4, -6, -4);
        const QRgb background = image.pixel(cell.left(), cell.top());
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += image.pixel(x, y) != background;
        return count;
    };
    EXPECT_GT(inked(0), 0);
    EXPECT_EQ(inked(1), 0);
    const int sumInk = inked(2);
    EXPECT_GT(sumInk, 0);

    // A record appended to the flat grid counts at once; grouping and a filter count the shown rows.
    f.add("d", "z", 100);
    EXPECT_EQ(footer->CellText(0), QStringLiteral("6"));
    EXPECT_EQ(footer->CellText(2), QStringLiteral("131"));
    EXPECT_GT(inked(2), sumInk); // three digits where there were two
    f.columns[1]->SetGroupIndex(0);
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(footer->CellText(2), QStringLiteral("131"));
    f.grid.SetColumnFilter(1, {QStringLiteral("x")});
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(footer->CellText(0), QStringLiteral("3"));
    EXPECT_EQ(footer->CellText(2), QStringLiteral("25"));
    // An edited record shows its new value.
    f.grid.ClearFilter();
    f.columns[1]->SetGroupIndex(-1);
    f.grid.ApplyPendingRefresh();
    f.data.MoveTo(0);
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("Amount"))->SetValue(1001);
    f.data.Post();
    EXPECT_EQ(footer->CellText(2), QStringLiteral("1131"));

    f.grid.SetShowSummaryFooter(false);
    EXPECT_FALSE(footer->isVisible());
}
