// The data-aware grid's group-row and footer hooks as the platform answers them, its custom
// summaries, the group panel's boxes by column, and dates stored from date values.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include "platform/dbgrid/TdxDBGrid.h"
#include "tests/support/CellKeys.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"

namespace
{
// Kind and Amount over four records, grouped by Kind.
struct HookFixture {
    TMemoryDataSet data;
    TDataSource source;
    TdxDBGrid grid;
    TdxDBGridColumn *kind, *amount, *note;
    HookFixture()
    {
        data.SetFormatSettings(testsupport::dotLocale());
        data.AddField(QStringLiteral("Kind"), ftString, 10);
        data.AddField(QStringLiteral("Amount"), ftFloat);
        data.AddField(QStringLiteral("Note"), ftString, 10);
        data.Open();
        source.SetDataSet(&data);
        // The columns get the indexes 0, 1 and 2 in the order of creation, and the tests below use
        // these numbers.
        kind = column("Kind");
        amount = column("Amount");
        note = column("Note");
        grid.SetDataSource(&source);
        data.DisableControls();
        // The kinds alternate, so grouping has to gather records that are not neighbours: x gets 1
        // and 2, y gets 10 and 5.
        for (const auto &[k, a] : {std::pair{"x", 1.0}, {"y", 10.0}, {"x", 2.0}, {"y", 5.0}}) {
            data.Append();
            data.FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(k));
            data.FieldByName(QStringLiteral("Amount"))->SetValue(a);
            data.Post();
        }
        data.EnableControls();
        kind->SetGroupIndex(0);
        // Grouping leaves a refresh pending. Applying it here lets a test read the group rows at
        // once.
        grid.ApplyPendingRefresh();
    }
    TdxDBGridColumn *column(const char *field)
    {
        auto *c = static_cast<TdxDBGridColumn *>(grid.CreateColumn());
        c->FieldName = QString::fromLatin1(field);
        c->SetName(QStringLiteral("col") + c->FieldName);
        return c;
    }
};

TEST(DBGridGroupHooks, GroupRowsShowTheGroupSummariesAndNothingElse)
{
    HookFixture f;
    // The fixture has already built its rows, so the sum needs the RefreshRows that follows.
    f.amount->SummaryType = cstSum;
    f.grid.RefreshRows();
    ASSERT_EQ(f.grid.Count(), 2);
    TdxTreeListNode *x = f.grid.Items(0);
    // A group row answers with the column it groups by, a data row with -1.
    EXPECT_EQ(f.grid.GroupColumnOf(x), 0);
    EXPECT_EQ(f.grid.GroupColumnOf(x->Items(0)), -1);
    // Amount has a group summary and Note has none. The sum for x is 1 + 2 = 3, and switching
    // ShowGroupSummary off takes the value away without a refresh.
    EXPECT_TRUE(f.grid.GroupRowHasValue(1));
    EXPECT_FALSE(f.grid.GroupRowHasValue(2));
    EXPECT_EQ(f.grid.GetGroupRowText(1, x), QStringLiteral("3"));
    f.grid.ShowGroupSummary = false;
    EXPECT_FALSE(f.grid.GroupRowHasValue(1));
    f.grid.ShowGroupSummary = true;

    QStringList painted;
    // The handler receives the text about to be painted, so the cells can be checked without
    // reading pixels or showing the grid.
    f.grid.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                  bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                  bool &) { painted << text; };
    QImage image(100, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int c = 0; c < 3; ++c)
        f.grid.DrawCell(painter, image.rect(), x, c, false, false);
    f.grid.DrawCell(painter, image.rect(), x->Items(0), 2, false, false);
    // The group value, the summary, a blank cell; a data row as it is.
    EXPECT_EQ(painted, (QStringList{"x", "3", "", ""}));

    // The data rows of a group in display order, and no group-row edits on the platform.
    QStringList amounts;
    f.grid.ForEachGroupDataRow(f.grid.Items(1), [&](TdxTreeListNode *row) { amounts << row->Strings(1); });
    // 10 before 5 is the order of the records, not an order by amount.
    EXPECT_EQ(amounts, (QStringList{"10", "5"}));
    // The keys put the current cell on the summary of the group row. From there F2, ShowEditor and
    // SetEditedText must all refuse, and moving there must not expand the group.
    ASSERT_TRUE(testsupport::keyToCell(f.grid, x, 1, testsupport::keysToView(f.grid)));
    EXPECT_FALSE(x->Expanded()) << "the group is as it was";
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    EXPECT_FALSE(f.grid.Editing());
    EXPECT_FALSE(f.grid.ShowEditor());
    EXPECT_FALSE(f.grid.SetEditedText(x, 1, QStringLiteral("7")));
}

TEST(DBGridGroupHooks, GroupRowCellsTakeTheColumnColourAndRaiseBothDrawEvents)
{
    HookFixture f;
    f.amount->SummaryType = cstSum;
    f.grid.RefreshRows();
    TdxTreeListNode *x = f.grid.Items(0);
    ASSERT_EQ(f.grid.GroupColumnOf(x), 0);
    const QColor base = f.grid.palette().color(QPalette::Base);
    const QColor highlight = f.grid.palette().color(QPalette::Highlight);
    const QColor tint(200, 230, 250), grey(128, 128, 128);
    f.amount->Color = tint;
    struct Seen {
        QString text;
        QColor colour;
    };
    // A cell takes its column's colour, or the palette's base without one. A selection puts the
    // highlight in its place except in print, and the column's event has the last word over the
    // fill.
    const struct {
        const char *name;
        TdxDBGridColumn *column;
        bool selected, print;
        QColor recolour; // what the column's event sets; invalid: it leaves the colour
        QString text;
        QColor fill; // what the list's event is handed and the cell is filled with
    } cases[] = {
        {"coloured summary", f.amount, false, false, QColor(), "3", tint},
        {"selected: the highlight", f.amount, true, false, QColor(), "3", highlight},
        {"selected in print: the column colour", f.amount, true, true, QColor(), "3", tint},
        {"no colour: the base", f.note, false, false, QColor(), "", base},
        {"the column's event recolours", f.amount, false, false, grey, "3", grey},
    };
    for (const auto &c : cases) {
        std::vector<Seen> byColumn, byList;
        c.column->OnCustomDrawCell = [&](TdxTreeListColumn *, QPainter &, const QRect &, TdxTreeListNode *,
                                         bool, bool, QString &text, QColor &colour, QFont &, QColor &,
                                         Qt::Alignment &, bool &) {
            // Recorded before the change, so this is the colour as handed in. In the last case it
            // is the tint; the handler then sets grey, and the list's event, which runs after it,
            // already gets grey.
            byColumn.push_back({text, colour});
            if (c.recolour.isValid())
                colour = c.recolour;
        };
        f.grid.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                      bool, bool, QString &text, QColor &colour, QFont &, Qt::Alignment &,
                                      bool &) {
            byList.push_back({text, colour});
        };
        f.grid.SetPrintMode(c.print);
        QImage image(100, 40, QImage::Format_ARGB32);
        // Black makes a cell that was not filled stand out from the tint and the grey.
        image.fill(Qt::black);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&image);
            f.grid.DrawCell(painter, image.rect(), x, c.column->Index(), c.selected, false);
        }
        ASSERT_EQ(byColumn.size(), 1u) << c.name;
        ASSERT_EQ(byList.size(), 1u) << c.name;
        EXPECT_EQ(byColumn[0].text, c.text) << c.name;
        EXPECT_EQ(byColumn[0].colour, c.recolour.isValid() ? tint : c.fill) << c.name;
        EXPECT_EQ(byList[0].text, c.text) << c.name;
        EXPECT_EQ(byList[0].colour, c.fill) << c.name;
        // The probe sits near the top edge of a cell 40 pixels high, so it meets the fill and not
        // the text.
        EXPECT_EQ(image.pixelColor(50, 1), c.fill) << c.name;
        // The handler refers to this pass's byColumn, which is about to go out of scope, and the
        // next case may set its handler on another column.
        c.column->OnCustomDrawCell = nullptr;
    }
}

TEST(DBGridGroupHooks, CustomSummariesAskTheSummaryEvent)
{
    HookFixture f;
    std::vector<std::pair<int, bool>> asked; // column, a group row (not the footer)
    // A null node means that the footer is asking. A group row answers with its row count times
    // 100, so two rows give 200.
    f.grid.OnCalculateSummaryEx = [&](TCustomdxDBGrid *, int column, TdxTreeListNode *node, QVariant &value) {
        EXPECT_FALSE(value.isValid());
        asked.emplace_back(column, node != nullptr);
        value = node ? node->Count() * 100 : 99;
    };
    f.note->SummaryType = cstCustom;
    f.note->SummaryFooterType = cstCustom;
    f.amount->SummaryFooterType = cstSum;
    f.grid.RefreshRows();
    // The refresh asks once for each of the two group rows and not yet for the footer. Amount's
    // plain sum does not go through the event.
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{2, true}, {2, true}}));
    EXPECT_EQ(f.grid.GetGroupRowText(2, f.grid.Items(0)), QStringLiteral("200"));
    EXPECT_EQ(f.grid.GetFooterText(2), QStringLiteral("99"));
    // The footer's question came with GetFooterText, after those of the group rows, so it is the
    // last one recorded.
    EXPECT_FALSE(asked.back().second);
    // The footer sums all the records: 1 + 10 + 2 + 5 = 18.
    EXPECT_EQ(f.grid.GetFooterText(1), QStringLiteral("18"));
    // The footer row shows the hook's texts.
    f.grid.Footer()->Invalidate();
    EXPECT_EQ(f.grid.Footer()->CellText(2), QStringLiteral("99"));
}

TEST(DBGridGroupHooks, TheGroupPanelFindsBoxesByColumn)
{
    HookFixture f;
    // Boxes count by group position and columns by index: Kind is box 0 and column 0, Note is box
    // 1 and column 2.
    f.note->SetGroupIndex(1);
    f.grid.ApplyPendingRefresh();
    TdxDBGridGroupPanel *panel = f.grid.GroupPanel();
    EXPECT_EQ(panel->ColumnBoxRect(2), panel->BoxRect(1));
    // Amount is not grouped, so it has no box and its rectangle is null. In the same way a point
    // off the boxes gives column -1.
    EXPECT_TRUE(panel->ColumnBoxRect(1).isNull());
    EXPECT_EQ(panel->ColumnAt(panel->BoxRect(0).center()), 0);
    EXPECT_EQ(panel->ColumnAt(panel->BoxRect(1).center()), 2);
    EXPECT_EQ(panel->ColumnAt(QPoint(-5, -5)), -1);
}

TEST(DBGridGroupHooks, DateFieldsTakeDateValues)
{
    TMemoryDataSet data;
    data.SetFormatSettings(testsupport::dotLocale());
    data.AddField(QStringLiteral("When"), ftDateTime);
    data.Open();
    TField *when = data.FieldByName(QStringLiteral("When"));
    // A time of midnight is left out of the text, so such a value reads like a plain QDate. An
    // invalid QDateTime is stored as an empty cell.
    const struct {
        QVariant value;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "03/05/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30)), "03/05/2024 14:30:00"},
        {QDate(2023, 12, 31), "12/31/2023"},
        {QDateTime(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        data.Append();
        when->SetValue(c.value);
        data.Post();
        // The record just posted is the last one, hence the count less one. Its stored text is
        // checked, not what the field object returns.
        EXPECT_EQ(data.RecordText(data.RecordCount() - 1, when->Index()), QString::fromLatin1(c.text));
    }
}
} // namespace
