// The pivot grid's group rows and footer summaries on a real grid over a memory data set.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/CellKeys.h"
#include "tests/support/FormatFixtures.h"

#include "tests/support/BrokerFixture.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QAction>
#include <QDateTime>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>

namespace
{
// Stands between a column's own caption and its summary suffix in the Caption field. A summed
// Amount holds "Amount", this character and " (Sum)"; the header text leaves the character out.
const QChar kSep(29);

// Creates a column by class name and binds it to its field. FieldName and GridSettings are reached
// by casting up to TdxTreeListColumn and across to the class that holds them. None of the casts is
// checked, so className must be registered, be a T and derive from both.
template <class T> T *addGroupsColumn(TQelDxDBGrid &grid, const char *className, const char *field)
{
    auto *c = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(className), &grid));
    c->SetName(QStringLiteral("col") + QString::fromLatin1(field));
    c->Caption = QString::fromLatin1(field);
    dynamic_cast<TdxDBGridColumnLink *>(static_cast<TdxTreeListColumn *>(c))->FieldName =
        QString::fromLatin1(field);
    dynamic_cast<TQelGridKeyRights *>(static_cast<TdxTreeListColumn *>(c))->GridSettings =
        testsupport::dotLocale();
    return c;
}

// Midnight of an ISO date, so that two rows given the same text hold equal date-time values.
QDateTime day(const char *iso)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), QTime(0, 0));
}

// Regions north (3 rows), south (3 rows) and west (1 row) with a value of every class per row,
// stored as the pivot load stores them.
struct GroupFixture {
    // The grid is declared last and so destroyed first, while the source and the data set it uses
    // still exist.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    TQelGridColumn *region, *note;
    TQelGridCurrencyColumn *amount;
    TQelGridPercentColumn *share;
    TQelGridNumericColumn *count;
    TQelGridDateColumn *when;
    // Values as texts in column order. An empty string in when leaves that field without a value
    // instead of storing an invalid date.
    struct Row {
        const char *region, *amount, *share, *count, *when, *note;
    };
    GroupFixture()
    {
        grid.setObjectName(QStringLiteral("Pivot"));
        data.SetFormatSettings(testsupport::dotLocale());
        for (const char *f : {"Region", "Amount", "Share", "Count", "Note"})
            data.AddField(QString::fromLatin1(f), ftString, 40);
        // When is the last field but the fifth column, since Note is added as a field before it
        // and as a column after it. Tests must therefore not use a column index as a field index;
        // When is column 4.
        data.AddField(QStringLiteral("When"), ftDateTime);
        data.Open();
        source.SetDataSet(&data);
        region = addGroupsColumn<TQelGridColumn>(grid, "TQelGridColumn", "Region");
        amount = addGroupsColumn<TQelGridCurrencyColumn>(grid, "TQelGridCurrencyColumn", "Amount");
        share = addGroupsColumn<TQelGridPercentColumn>(grid, "TQelGridPercentColumn", "Share");
        count = addGroupsColumn<TQelGridNumericColumn>(grid, "TQelGridNumericColumn", "Count");
        when = addGroupsColumn<TQelGridDateColumn>(grid, "TQelGridDateColumn", "When");
        note = addGroupsColumn<TQelGridColumn>(grid, "TQelGridColumn", "Note");
        // With zeros shown, an empty amount text cannot be mistaken for a zero that was merely
        // hidden.
        amount->HideZero = false;
        grid.SetDataSource(&source);
    }
    // Appends rows to those already there. The grid hears of them together once controls are
    // enabled again, and callers apply the pending refresh before they read it.
    void fill(std::initializer_list<Row> rows)
    {
        data.DisableControls();
        for (const Row &r : rows) {
            data.Append();
            data.FieldByName(QStringLiteral("Region"))->SetAsString(QString::fromLatin1(r.region));
            data.FieldByName(QStringLiteral("Amount"))->SetAsString(QString::fromLatin1(r.amount));
            data.FieldByName(QStringLiteral("Share"))->SetAsString(QString::fromLatin1(r.share));
            data.FieldByName(QStringLiteral("Count"))->SetAsString(QString::fromLatin1(r.count));
            data.FieldByName(QStringLiteral("Note"))->SetAsString(QString::fromLatin1(r.note));
            if (*r.when)
                data.FieldByName(QStringLiteral("When"))->SetValue(day(r.when));
            data.Post();
        }
        data.EnableControls();
    }
    // Groups by Region, which is what gives the tests their group rows. Over the seven rows the
    // amounts add up to 56.50 and the counts to 25, the totals that the footer tests expect.
    void fillRegions()
    {
        fill({{"north", "10.00", "5000", "3", "2024-03-05", "x"},
              {"north", "20.00", "0", "", "2024-03-05", "x"},
              {"north", "20.00", "2500", "4", "2024-03-05", "x"},
              {"south", "7.50", "1000", "1", "2024-01-02", ""},
              {"south", "-2.00", "1000", "2", "2024-02-01", "beta"},
              {"south", "", "", "10", "2024-02-01", "Alpha"},
              {"west", "1.00", "100", "5", "", "w"}});
        region->SetGroupIndex(0);
        grid.ApplyPendingRefresh();
    }
    // Looks through the top-level rows by the text of column 0, Region, and gives nullptr if no
    // group has that name. A refresh rebuilds the rows, so tests call this again afterwards and do
    // not keep the node.
    TdxTreeListNode *group(const char *name)
    {
        for (int i = 0; i < grid.Count(); ++i)
            if (grid.Items(i)->Strings(0) == QString::fromLatin1(name))
                return grid.Items(i);
        return nullptr;
    }
};

TEST(PivotGroupRows, TextsBySummaryTypeAndColumnClass)
{
    GroupFixture f;
    f.fillRegions();
    ASSERT_EQ(f.grid.Count(), 3);
    // The averages divide by all rows of the group, empty ones included: north is 50 / 3 = 16.67,
    // south is (7.50 - 2.00 + 0) / 3 = 1.83. Percent values are stored in hundredths of a percent,
    // so 5000 + 0 + 2500 shows as "75.0 %", and the zero is passed over when the minimum is
    // sought.
    struct Case {
        const char *name;
        TdxTreeListColumn *column;
        TdxDBGridSummaryType type;
        const char *group;
        const char *text;
    } cases[] = {
        {"currency max of 10, 20, 20", f.amount, dstCustomMax, "north", "20.00"},
        {"currency min of 10, 20, 20", f.amount, dstCustomMin, "north", "10.00"},
        {"currency sum counts duplicates", f.amount, dstCustomSum, "north", "50.00"},
        {"currency average of the three", f.amount, dstCustomAvg, "north", "16.67"},
        {"max and min differ", f.amount, dstCustMaxEQMin, "north", ""},
        {"duplicates hidden unless all agree", f.amount, dstCustomHideDuplicate, "north", ""},
        {"an empty amount is a zero below a negative", f.amount, dstCustomMin, "south", "-2.00"},
        {"an empty amount counts in the average", f.amount, dstCustomAvg, "south", "1.83"},
        {"a group of one shows its value", f.amount, dstCustomSum, "west", "1.00"},
        {"no summary type shows nothing", f.amount, dstNone, "north", ""},
        {"not supported shows nothing", f.amount, dstCustomNotSupported, "north", ""},
        {"text shared by every row", f.note, dstCustomHideDuplicate, "north", "x"},
        {"text not shared", f.note, dstCustomHideDuplicate, "south", ""},
        {"text min skips the empty one, case aside", f.note, dstCustomMin, "south", "Alpha"},
        {"text max compares upper-cased", f.note, dstCustomMax, "south", "beta"},
        {"a text column has no sum", f.note, dstCustomSum, "north", ""},
        {"one date in the group", f.when, dstCustomMax, "north", "03/05/2024"},
        {"the latest of two dates", f.when, dstCustomMax, "south", "02/01/2024"},
        {"the earliest of two dates", f.when, dstCustomMin, "south", "01/02/2024"},
        {"a date column has no sum", f.when, dstCustomSum, "south", ""},
        {"zero percent skipped for min", f.share, dstCustomMin, "north", "25.0 %"},
        {"percent sum shown as percent", f.share, dstCustomSum, "north", "75.0 %"},
        {"numeric sum with its decimals", f.count, dstCustomSum, "north", "7"},
        {"numeric max by number, not text", f.count, dstCustomMax, "south", "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The type is set through the summary interface, which lets one table drive text,
        // currency, percent, numeric and date columns. The fixture is shared, so a text kept from
        // the previous case's type would show up here as a mismatch.
        dynamic_cast<TQelGridSummarySettings *>(c.column)->SummaryGroupType = c.type;
        TdxTreeListNode *g = f.group(c.group);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(f.grid.GetGroupRowText(c.column->Index(), g), QString::fromLatin1(c.text));
        // Whether a group row has a value depends on the type alone and not on the text. A sum on
        // the Note column counts as having one although its text is empty.
        EXPECT_EQ(f.grid.GroupRowHasValue(c.column->Index()),
                  c.type != dstNone && c.type != dstCustomNotSupported);
    }
    // A data row has no group-row text; the group column and other classes keep the platform's.
    f.amount->SummaryGroupType = dstCustomMax;
    // Column 1 is Amount, and the node asked is the first row inside the group. The index -1
    // stands for no column and must be answered without a value.
    EXPECT_EQ(f.grid.GetGroupRowText(1, f.group("north")->Items(0)), QString());
    EXPECT_FALSE(f.grid.GroupRowHasValue(-1));
}

// Max and Min of a number column's group row over cells that are not finite: a NaN cell makes
// them NaN wherever it stands, infinities order as the largest and smallest numbers. Each case
// runs in its order and reversed, with the same result.
TEST(PivotGroupRows, ExtremesOverCellsThatAreNotFiniteKeepNoRowOrder)
{
    // A comparison with NaN is false, so a plain running maximum over 5, NAN, 7 would pass over
    // the NaN and end at 7, while NAN, 5, 7 would stay at NaN. The positions and the reversed runs
    // catch such a dependence on order. When both extremes are NaN they count as equal here,
    // although NaN does not equal itself.
    struct Case {
        const char *name;
        std::vector<const char *> values; // of the numeric and the currency column
        TdxDBGridSummaryType type;
        const char *text;
    } cases[] = {
        {"max with NaN first", {"NAN", "5", "7"}, dstCustomMax, "NAN"},
        {"max with NaN in the middle", {"5", "NAN", "7"}, dstCustomMax, "NAN"},
        {"max with NaN last", {"5", "7", "NAN"}, dstCustomMax, "NAN"},
        {"min with NaN first", {"NAN", "5", "7"}, dstCustomMin, "NAN"},
        {"min with NaN in the middle", {"5", "NAN", "7"}, dstCustomMin, "NAN"},
        {"min with NaN last", {"5", "7", "NAN"}, dstCustomMin, "NAN"},
        {"max equals min once NaN makes both NaN", {"5", "NAN", "7"}, dstCustMaxEQMin, "NAN"},
        {"max is infinity", {"5", "INF", "7"}, dstCustomMax, "INF"},
        {"min beside infinity", {"5", "INF", "7"}, dstCustomMin, "5.00"},
        {"min is minus infinity", {"5", "-INF", "7"}, dstCustomMin, "-INF"},
        {"max beside minus infinity", {"5", "-INF", "7"}, dstCustomMax, "7.00"},
        {"both infinities", {"INF", "-INF"}, dstCustomMax, "INF"},
        // the nearest finite groups
        {"finite max", {"5", "7", "6"}, dstCustomMax, "7.00"},
        {"finite min", {"6", "5", "7"}, dstCustomMin, "5.00"},
        {"finite max differs from min", {"5", "7"}, dstCustMaxEQMin, ""},
    };
    for (const Case &c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
            GroupFixture f;
            // Two decimals give the numeric column the same display as the currency column, so one
            // expected text serves both.
            f.count->DecimalPlaces = 2;
            f.count->SummaryGroupType = c.type;
            f.amount->SummaryGroupType = c.type;
            std::vector<const char *> values = c.values;
            if (reversed)
                std::reverse(values.begin(), values.end());
            // Each value is stored in Amount and in Count of one row, and all rows share the
            // region "a", so that a single group holds the whole case.
            for (const char *value : values)
                f.fill({{"a", value, "", value, "", ""}});
            f.region->SetGroupIndex(0);
            f.grid.ApplyPendingRefresh();
            TdxTreeListNode *g = f.group("a");
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(f.grid.GetGroupRowText(f.count->Index(), g), QString::fromLatin1(c.text));
            EXPECT_EQ(f.grid.GetGroupRowText(f.amount->Index(), g), QString::fromLatin1(c.text));
        }
    }
}

TEST(PivotGroupRows, MixedDatesAreDrawnGreyAndTheDrawnTextIsTheGroupText)
{
    GroupFixture f;
    f.fillRegions();
    f.when->SummaryGroupType = dstCustomMax;
    f.amount->SummaryGroupType = dstNone;
    QStringList painted;
    // Records the text that reaches the drawing event for each cell, which is how the test sees
    // what would be painted without looking at pixels.
    f.grid.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                  bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                  bool &) { painted << text; };
    QImage image(120, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    const int when = f.when->Index();
    // Drawing is what sets the grey flag, and the flag belongs to the column and not to the row.
    // South, with two dates, turns it on, and north, drawn next with one date, must turn it off
    // again. Each check has to follow its own draw.
    f.grid.DrawCell(painter, image.rect(), f.group("south"), when, false, false);
    EXPECT_TRUE(f.when->GrayInGroupRow());
    f.grid.DrawCell(painter, image.rect(), f.group("north"), when, false, false);
    EXPECT_FALSE(f.when->GrayInGroupRow());
    // A column without a group value is blank in a group row; the group column shows its value.
    f.grid.DrawCell(painter, image.rect(), f.group("north"), f.amount->Index(), false, false);
    f.grid.DrawCell(painter, image.rect(), f.group("north"), 0, false, false);
    EXPECT_EQ(painted, (QStringList{"02/01/2024", "03/05/2024", "", "north"}));
}

TEST(PivotGroupRows, TextsFollowDataChangesAndSummaryChanges)
{
    GroupFixture f;
    f.fillRegions();
    f.amount->SummaryGroupType = dstCustomMax;
    const int amount = f.amount->Index();
    EXPECT_EQ(f.grid.GetGroupRowText(amount, f.group("north")), QStringLiteral("20.00"));
    // A changed type is not answered from the old text.
    f.amount->SummaryGroupType = dstCustomMin;
    EXPECT_EQ(f.grid.GetGroupRowText(amount, f.group("north")), QStringLiteral("10.00"));
    // A changed record rebuilds the rows and the texts with them.
    f.data.MoveTo(0);
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("Amount"))->SetAsString(QStringLiteral("30.00"));
    f.data.Post();
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(f.grid.GetGroupRowText(amount, f.group("north")), QStringLiteral("20.00"));
}

// ---------------------------------------------------------------- footer summaries

TEST(PivotFooterSummaries, KindsOverTheLeafRows)
{
    // Without a kind the footer still sums, unlike a group row, which stays blank. The average of
    // 3, empty, 6, empty is 9 / 4 = 2.25 and shows as "2" with no decimals, while the minimum of
    // 3, empty, 6 is 3 because empties are left out there.
    struct Case {
        const char *name;
        std::vector<const char *> counts; // the numeric column's values, "" for none
        TdxDBGridSummaryType type;
        bool grouped;
        const char *footer;
    } cases[] = {
        {"no kind sums", {"1", "2", "4"}, dstNone, false, "7"},
        {"sum", {"1", "2", "4"}, dstCustomSum, false, "7"},
        {"group rows never add", {"1", "2", "4"}, dstCustomSum, true, "7"},
        {"average over every leaf, empty included", {"3", "", "6", ""}, dstCustomAvg, false, "2"},
        {"max", {"3", "12", "6"}, dstCustomMax, true, "12"},
        {"min skips empties", {"3", "", "6"}, dstCustomMin, false, "3"},
        {"max equals min", {"5", "5", "5"}, dstCustMaxEQMin, true, "5"},
        {"max differs from min", {"5", "6"}, dstCustMaxEQMin, false, ""},
        {"hidden duplicates give nothing", {"5", "5"}, dstCustomHideDuplicate, false, ""},
        {"not supported gives nothing", {"5"}, dstCustomNotSupported, false, ""},
        {"an empty grid has no average", {}, dstCustomAvg, false, ""},
        {"a text that is no number adds nothing", {"2", "n/a", "3"}, dstCustomSum, false, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f;
        f.count->HideZero = false;
        f.count->SummaryGroupType = c.type;
        int i = 0;
        // Rows alternate between the regions b and a, so a grouped case has leaves in two groups.
        // Were the group rows added to the leaves, 1, 2 and 4 would not give 7.
        for (const char *value : c.counts)
            f.fill({{i++ % 2 ? "a" : "b", "", "", value, "", ""}});
        if (c.grouped)
            f.region->SetGroupIndex(0);
        f.grid.ApplyPendingRefresh();
        // The kind is a plain field, so the footer is worked out by request here. The stored text
        // and the one the grid hands to its footer must then agree.
        f.grid.RefreshSummaries();
        EXPECT_EQ(f.count->SummaryFooterText, QString::fromLatin1(c.footer));
        EXPECT_EQ(f.grid.GetFooterText(f.count->Index()), QString::fromLatin1(c.footer));
    }
}

TEST(PivotFooterSummaries, TextsMetAgainAndTextsMetOnceCountAlike)
{
    // 3,000 rows: each of 1,500 numbers twice, every one new in the first half, and a date column
    // of three texts over every row.
    GroupFixture f;
    f.count->HideZero = false;
    f.data.DisableControls();
    // The counts run from -700 to 799 and then repeat. One run adds up to 1,124,250 - 1,050,000 =
    // 74,250, so the total is 148,500 and the average over 3,000 rows is 49.5.
    for (int i = 0; i < 3000; ++i) {
        f.data.Append();
        f.data.FieldByName(QStringLiteral("Count"))->SetAsString(QString::number(i % 1500 - 700));
        f.data.FieldByName(QStringLiteral("When"))->SetValue(day(i % 3 == 1 ? "2024-05-09" : "2023-11-30"));
        // A single later date deep in the second half, where the other texts have long been met.
        // The maximum is wrong if a new text is overlooked at that point.
        if (i == 2500)
            f.data.FieldByName(QStringLiteral("When"))->SetValue(day("2025-01-31"));
        f.data.Post();
    }
    f.data.EnableControls();
    f.grid.ApplyPendingRefresh();
    const struct {
        TdxDBGridSummaryType type;
        const char *count, *when;
    } cases[] = {
        {dstCustomSum, "148500", ""},
        {dstCustomAvg, "50", ""}, // 49.5 in no decimal places
        {dstCustomMax, "799", "01/31/2025"},
        {dstCustomMin, "-700", "11/30/2023"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        f.count->SummaryGroupType = c.type;
        // Dates have no sum or average, so the date column runs with its maximum in those two
        // cases. Its expected text is empty there, which means not checked.
        f.when->SummaryGroupType = c.type == dstCustomSum || c.type == dstCustomAvg ? dstCustomMax : c.type;
        f.grid.RefreshSummaries();
        EXPECT_EQ(f.count->SummaryFooterText, QString::fromLatin1(c.count));
        if (*c.when) {
            EXPECT_EQ(f.when->SummaryFooterText, QString::fromLatin1(c.when));
        }
    }
}

// A cell text in the server's number form reads as the same double as Qt's own reading of it.
TEST(PivotFooterSummaries, AServerNumberReadsBitForBitAsQtReadsIt)
{
    const IQelColumnValues rules;
    // The bytes are compared because == would call 0 and -0 equal. A text the rules decline gives
    // no value and counts as a failure too, since each of these texts is a number.
    const auto same = [&](const QString &text) {
        const std::optional<double> cell = rules.GridCellNumber(text);
        const double qt = QStringView(text).trimmed().toDouble();
        return cell && std::memcmp(&*cell, &qt, sizeof(double)) == 0;
    };
    // A halfway case, the largest double, a sign on zero, 40 characters and longer, blanks around.
    for (const char *text :
         {"0", "-0", "007.50", "0.1", "-12.125", "9007199254740993", " 2.5 ",
          "0.1000000000000000055511151231257827021", "179769313486231570814527423731704356798",
          "123456789012345678901234567890.123456789", "1234567890123456789012345678901.123456789",
          "-0.00000000000000000000000000000000000000000001"})
        EXPECT_TRUE(same(QString::fromLatin1(text))) << text;
    // Random server texts of every length up to 40 characters.
    quint32 seed = 12345;
    // The shift drops the lowest bits, which in a generator of this kind repeat after very few
    // steps. Taken unshifted, next() % 2 would simply alternate.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int n = 0; n < 20000; ++n) {
        QString text = next() % 2 ? QStringLiteral("-") : QString();
        // One sign, up to 19 digits, a point and up to 19 more digits come to 40 characters. With
        // a fraction of 0 the point is left out as well.
        const int whole = 1 + int(next() % 19); // with a sign and a point, 40 at most
        const int fraction = int(next() % 20);
        for (int i = 0; i < whole; ++i)
            text += QChar(u'0' + next() % 10);
        if (fraction > 0) {
            text += u'.';
            for (int i = 0; i < fraction; ++i)
                text += QChar(u'0' + next() % 10);
        }
        // Stops at the first difference, so one bad rule does not report thousands of texts.
        ASSERT_TRUE(same(text)) << text.toStdString();
    }
}

TEST(PivotFooterSummaries, ResultsThatAreNotFiniteShowAsTheyAre)
{
    // The sums follow floating-point arithmetic: infinity plus a number stays infinite, and
    // infinity plus minus infinity is NaN. Special results show as INF, -INF or NAN without
    // decimals, whereas finite ones keep the column's two.
    struct Case {
        const char *name;
        std::vector<const char *> values; // of the numeric and the currency column
        TdxDBGridSummaryType type;
        const char *footer;
    } cases[] = {
        {"sum with infinity", {"1", "INF", "2"}, dstCustomSum, "INF"},
        {"sum with minus infinity", {"1", "-INF"}, dstCustomSum, "-INF"},
        {"infinities cancel to NaN", {"INF", "-INF"}, dstCustomSum, "NAN"},
        {"sum with NaN", {"3", "NAN"}, dstCustomSum, "NAN"},
        {"average with infinity", {"2", "INF"}, dstCustomAvg, "INF"},
        {"max is infinity", {"5", "INF", "7"}, dstCustomMax, "INF"},
        {"min is minus infinity", {"5", "-INF", "7"}, dstCustomMin, "-INF"},
        {"max over NaN after a number", {"5", "NAN", "7"}, dstCustomMax, "NAN"},
        {"min over NaN first", {"NAN", "5"}, dstCustomMin, "NAN"},
        {"max equals min of one infinity", {"INF", "INF"}, dstCustMaxEQMin, "INF"},
        {"max equals min with NaN first", {"NAN", "5", "7"}, dstCustMaxEQMin, "NAN"},
        {"max equals min with NaN in the middle", {"5", "NAN", "7"}, dstCustMaxEQMin, "NAN"},
        {"max equals min with NaN last", {"5", "7", "NAN"}, dstCustMaxEQMin, "NAN"},
        // the nearest finite results keep the column's display
        {"finite sum", {"1", "2"}, dstCustomSum, "3.00"},
        {"finite max", {"5", "7"}, dstCustomMax, "7.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f;
        f.count->DecimalPlaces = 2;
        f.count->SummaryGroupType = c.type;
        f.amount->SummaryGroupType = c.type;
        // No column is grouped in this test, so the rows are the leaves themselves and the footer
        // covers just these values.
        for (const char *value : c.values)
            f.fill({{"a", value, "", value, "", ""}});
        f.grid.ApplyPendingRefresh();
        f.grid.RefreshSummaries();
        // The numeric and the currency column have to agree on the same input, whichever class
        // formats the result.
        EXPECT_EQ(f.grid.GetFooterText(f.count->Index()), QString::fromLatin1(c.footer));
        EXPECT_EQ(f.grid.GetFooterText(f.amount->Index()), QString::fromLatin1(c.footer));
    }
}

TEST(PivotFooterSummaries, DatesCurrencyAndTheDisplayText)
{
    GroupFixture f;
    f.fillRegions();
    f.amount->SummaryGroupType = dstCustomSum;
    f.when->SummaryGroupType = dstNone; // a sum, which dates do not get
    // Needed after each change of type below, as the texts read from SummaryFooterText are those
    // of the last pass.
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.amount->SummaryFooterText, QStringLiteral("56.50"));
    EXPECT_EQ(f.when->SummaryFooterText, QString());
    f.when->SummaryGroupType = dstCustomMax;
    f.amount->SummaryGroupType = dstCustomMax;
    // Amount goes from the sum of 56.50 to its largest value, 20.00, and the latest of the dates
    // is north's 5 March. West has no date and does not take part.
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.when->SummaryFooterText, QStringLiteral("03/05/2024"));
    EXPECT_EQ(f.amount->SummaryFooterText, QStringLiteral("20.00"));
    f.when->SummaryGroupType = dstCustomMin;
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.when->SummaryFooterText, QStringLiteral("01/02/2024"));
    // A text column keeps the platform's footer.
    EXPECT_EQ(f.grid.GetFooterText(f.note->Index()), QString());
}

// Date cells held as texts: a text that is no date counts for nothing, the first and the last day
// of the calendar count as any other.
TEST(PivotFooterSummaries, DateTextsThatAreNoDateCountForNothing)
{
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    data.SetFormatSettings(testsupport::dotLocale());
    // A text field, unlike the date field of GroupFixture, so that cells can hold strings that are
    // no date at all.
    data.AddField(QStringLiteral("When"), ftString, 40);
    data.Open();
    source.SetDataSet(&data);
    auto *when = addGroupsColumn<TQelGridDateColumn>(grid, "TQelGridDateColumn", "When");
    grid.SetDataSource(&source);
    // Adds rows to those present and applies the refresh, so the grid is current when it returns.
    // The summaries are still to be asked for.
    const auto fill = [&](std::initializer_list<const char *> texts) {
        data.DisableControls();
        for (const char *text : texts) {
            data.Append();
            data.FieldByName(QStringLiteral("When"))->SetAsString(QString::fromLatin1(text));
            data.Post();
        }
        data.EnableControls();
        grid.ApplyPendingRefresh();
    };
    // The time on the last day does not push it beyond the calendar, and the column shows just the
    // date. Month 13 and 30 February have the right shape but name no day, so they must be refused
    // by value and not by pattern.
    fill({"2024-03-05", "not a date", "", "0001-01-01", "9999-12-31 23:59:59", "2024-13-01", "2024-02-30",
          "abcd-ef-gh", "05/04/2024", "15"});
    when->SummaryGroupType = dstCustomMax;
    grid.RefreshSummaries();
    EXPECT_EQ(when->SummaryFooterText, QStringLiteral("12/31/9999"));
    when->SummaryGroupType = dstCustomMin;
    grid.RefreshSummaries();
    EXPECT_EQ(when->SummaryFooterText, QStringLiteral("01/01/0001"));
    when->SummaryGroupType = dstCustMaxEQMin;
    // The first and the last day differ, so there is no common date to show.
    grid.RefreshSummaries();
    EXPECT_EQ(when->SummaryFooterText, QString());

    // Only cells that are no date: no extremes.
    data.EmptyTable();
    fill({"2024-13-01", "soon", "2024-02-30 10:00:00"});
    when->SummaryGroupType = dstCustomMax;
    grid.RefreshSummaries();
    EXPECT_EQ(when->SummaryFooterText, QString());
}

TEST(PivotFooterSummaries, NumbersInACommaLocale)
{
    GroupFixture f;
    // Only this column is switched, and it both reads and writes with a decimal comma.
    f.count->GridSettings = testsupport::commaLocale();
    f.count->DecimalPlaces = 2;
    // "4.5" is read with the point as decimal sign and "1,25" with the comma, in the same column.
    // North gives 3 + 4.5 = 7,50, the footer 8,75, and the average 8.75 / 3 = 2,92.
    f.fill({{"north", "", "", "3", "", ""},
            {"north", "", "", "4.5", "", ""},
            {"south", "", "", "1,25", "", ""}});
    f.region->SetGroupIndex(0);
    f.grid.ApplyPendingRefresh();
    // Server "." texts and a local text an editor stored.
    f.count->SummaryGroupType = dstCustomSum;
    EXPECT_EQ(f.grid.GetGroupRowText(f.count->Index(), f.group("north")), QStringLiteral("7,50"));
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.count->SummaryFooterText, QStringLiteral("8,75"));
    f.count->SummaryGroupType = dstCustomAvg;
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.count->SummaryFooterText, QStringLiteral("2,92"));
}

TEST(PivotFooterSummaries, OnePassPerChangeAndAFilterChangeRecomputes)
{
    GroupFixture f;
    f.fillRegions();
    f.count->SummaryGroupType = dstCustomSum;
    f.grid.RefreshSummaries();
    EXPECT_EQ(f.count->SummaryFooterText, QStringLiteral("25"));
    // The counter tells how often the summaries were worked out, which the texts alone cannot
    // show. Tests compare differences to a value taken beforehand, so passes made during set-up do
    // not matter.
    int passes = f.grid.SummaryPasses();
    // The footer reads its texts without working them out again.
    f.grid.Footer()->Invalidate();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.grid.Footer()->CellText(f.count->Index()), QStringLiteral("25"));
    EXPECT_EQ(f.grid.SummaryPasses(), passes);

    // A filter change: one pass, over the rows the filter keeps.
    f.grid.SetColumnFilter(0, {QStringLiteral("south")});
    EXPECT_EQ(f.grid.SummaryPasses(), passes + 1);
    EXPECT_EQ(f.count->SummaryFooterText, QStringLiteral("13"));

    // Rows changed by an edit: worked out once, when the footer asks.
    passes = f.grid.SummaryPasses();
    // MoveTo counts from 0 over the seven records of the data set and not over the rows the filter
    // shows, so this is record 5, south's count of 10. Changed to 20 it gives 1 + 2 + 20 = 23.
    f.data.MoveTo(f.data.RecordCount() - 2);
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("Count"))->SetAsString(QStringLiteral("20"));
    f.data.Post();
    f.grid.ApplyPendingRefresh();
    // The first read does the pending work and the other two use its result, hence a single pass
    // for three reads.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.grid.GetFooterText(f.count->Index()), QStringLiteral("23"));
    EXPECT_EQ(f.grid.SummaryPasses(), passes + 1);
}

// ---------------------------------------------------------------- menu choice and layouts

TEST(PivotSummaryChoice, TheItemNameDecidesTypeFooterKindAndCaption)
{
    GroupFixture f;
    f.fillRegions();
    // Describes a click on the Amount header. The menu is built for that column, and the item
    // chosen later applies to it.
    TdxTreeListHitInfo hit;
    hit.hitType = htColumn;
    hit.column = f.amount->Index();
    f.amount->SummaryGroupType = dstNone;
    // The footer texts cover all seven rows: the average is 56.50 / 7 = 8.07, with south's empty
    // amount counted.
    struct Case {
        const char *item;
        TdxDBGridSummaryType type;
        TdxSummaryType footer;
        const char *caption;
        const char *footerText;
    } cases[] = {
        {"PivotSum", dstCustomSum, cstCustom, " (Sum)", "56.50"},
        {"PivotMax", dstCustomMax, cstCustom, " (Max)", "20.00"},
        {"PivotAvg", dstCustomAvg, cstCustom, " (Avg)", "8.07"},
        {"PivotMin", dstCustomMin, cstCustom, " (Min)", "-2.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Cleared for each case, so that the modified state checked below comes from this choice
        // and not from the one before.
        f.grid.SetLayoutModified(false);
        QMenu *menu = f.grid.BuildHeaderMenu(hit, QPoint(2, 2), false);
        // Items are found by object name, which is also what selects the summary. Renaming one in
        // the menu would change its effect.
        QAction *item = menu->findChild<QAction *>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(f.amount->SummaryGroupType, c.type);
        EXPECT_EQ(f.amount->SummaryFooterType, c.footer);
        // One suffix, whatever the caption held before.
        EXPECT_EQ(f.amount->Caption, QStringLiteral("Amount") + kSep + QString::fromLatin1(c.caption));
        EXPECT_EQ(f.grid.LayoutState, lsModified);
        // Read with no refresh in between, so the choice itself must have worked out the new
        // footer.
        EXPECT_EQ(f.amount->SummaryFooterText, QString::fromLatin1(c.footerText));
        EXPECT_EQ(f.grid.GetHeaderCaption(f.amount->Index()),
                  QStringLiteral("Amount") + QString::fromLatin1(c.caption));
    }
    // A name that is none of the four takes the summary away.
    f.grid.SummaryItemChosen(QStringLiteral("PivotSEP"));
    EXPECT_EQ(f.amount->SummaryGroupType, dstNone);
    EXPECT_EQ(f.amount->SummaryFooterType, cstNone);
    EXPECT_EQ(f.amount->Caption, QStringLiteral("Amount"));
}

TEST(PivotSummaryLayouts, TheTypeAndCaptionSurviveALayoutRoundTrip)
{
    QTemporaryDir dir;
    // The directory outlives the two fixtures that write and read the file, and removes it at the
    // end of the test.
    const QString file = dir.filePath(QStringLiteral("pivot.ini"));
    {
        // The saving grid is gone before another one loads, so the values checked afterwards can
        // only have come through the file.
        GroupFixture f;
        f.fillRegions();
        f.amount->SummaryGroupType = dstCustomMin;
        f.amount->Caption = TQelDxDBGrid::SummaryCaption(QStringLiteral("Amount"), dstCustomMin);
        f.when->SummaryGroupType = dstCustMaxEQMin;
        f.grid.SaveToIniFile(file);
    }
    GroupFixture f;
    f.fillRegions();
    f.grid.LoadFromIniFile(file);
    EXPECT_EQ(f.amount->SummaryGroupType, dstCustomMin);
    EXPECT_EQ(f.amount->Caption, QStringLiteral("Amount") + kSep + QStringLiteral(" (Min)"));
    EXPECT_EQ(f.when->SummaryGroupType, dstCustMaxEQMin);
    EXPECT_EQ(f.when->Caption, QStringLiteral("When")); // a type without a name adds no suffix
    EXPECT_EQ(f.grid.GetGroupRowText(f.amount->Index(), f.group("north")), QStringLiteral("10.00"));

    // A missing key falls back by column class, to a sum for numbers and the maximum for dates. An
    // unknown number instead leaves the type the column already has. A null amountCaption stands
    // for the plain caption without a suffix.
    struct Case {
        const char *name;
        const char *stored; // nullptr: no key
        TdxDBGridSummaryType amount, count, when;
        const char *amountCaption;
    } cases[] = {
        {"no key: sums and the latest date", nullptr, dstCustomSum, dstCustomSum, dstCustomMax, " (Sum)"},
        {"average", "3", dstCustomAvg, dstCustomAvg, dstCustomAvg, " (Avg)"},
        {"none keeps the caption", "0", dstNone, dstNone, dstNone, nullptr},
        {"a number no type has is ignored", "99", dstCustomHideDuplicate, dstCustomHideDuplicate,
         dstCustomHideDuplicate, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            TIniFile ini(file);
            for (const char *column : {"colAmount", "colCount", "colWhen"}) {
                // The section is built from the grid's object name, Pivot, and the column's name,
                // so both must stay as the fixtures set them.
                const QString section = QStringLiteral("_Pivot\\Columns\\") + QString::fromLatin1(column);
                // Writing to a misspelt section would create it and the load would not read it, so
                // the section is required to exist before it is changed.
                ASSERT_TRUE(ini.SectionExists(section));
                if (c.stored)
                    ini.WriteString(section, QStringLiteral("SummaryGroupType"),
                                    QString::fromLatin1(c.stored));
                else
                    ini.DeleteKey(section, QStringLiteral("SummaryGroupType"));
            }
            // Written out inside this block, because the load below opens the file on its own.
            ini.UpdateFile();
        }
        f.amount->Caption = QStringLiteral("Amount");
        // A type that none of the other cases expects. It shows whether the load really replaced
        // the value, and in the case of "99" that it left the value alone.
        f.amount->SummaryGroupType = f.count->SummaryGroupType = f.when->SummaryGroupType =
            dstCustomHideDuplicate;
        f.grid.LoadFromIniFile(file);
        EXPECT_EQ(f.amount->SummaryGroupType, c.amount);
        EXPECT_EQ(f.count->SummaryGroupType, c.count);
        EXPECT_EQ(f.when->SummaryGroupType, c.when);
        EXPECT_EQ(f.amount->Caption,
                  c.amountCaption ? QStringLiteral("Amount") + kSep + QString::fromLatin1(c.amountCaption)
                                  : QStringLiteral("Amount"));
    }
    // Other classes get no key.
    TIniFile ini(file);
    EXPECT_FALSE(
        ini.ValueExists(QStringLiteral("_Pivot\\Columns\\colNote"), QStringLiteral("SummaryGroupType")));
}

// ---------------------------------------------------------------- group-row date edits

TEST(PivotGroupDateEdit, OnlyOneSharedDateInAnEditableColumnOpensTheEditor)
{
    // North's three rows share one date, south has two different ones and west has none, so the
    // groups supply the three situations a group cell can be in.
    struct Case {
        const char *name;
        const char *group;
        bool editableInGroup;
        TdxDBGridSummaryType type;
        int column; // 0: the date column, 1: the amount column
        bool opens;
    } cases[] = {
        {"one date, allowed", "north", true, dstCustomMax, 0, true},
        {"two dates", "south", true, dstCustomMax, 0, false},
        {"no date at all", "west", true, dstCustomMax, 0, false},
        {"the column does not allow it", "north", false, dstCustomMax, 0, false},
        {"no summary type", "north", true, dstNone, 0, false},
        {"not a date column", "north", true, dstCustomMax, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f;
        f.fillRegions();
        f.grid.Editable = true;
        f.when->EditableInGroupLevel = c.editableInGroup;
        f.when->SummaryGroupType = c.type;
        f.amount->SummaryGroupType = c.type;
        // The focus is brought to the cell by key presses, as a user would do it, because F2 edits
        // the focused cell.
        ASSERT_TRUE(testsupport::keyToCell(f.grid, f.group(c.group),
                                           c.column == 0 ? f.when->Index() : f.amount->Index(),
                                           testsupport::keysToView(f.grid)));
        QTest::keyClick(f.grid.View(), Qt::Key_F2);
        EXPECT_EQ(f.grid.Editing(), c.opens);
        // Closes an editor that did open while the grid is still complete, before the fixture of
        // this case is destroyed.
        f.grid.HideEditor();
    }
    // A data row stays editable, a group row not without Editable.
    GroupFixture f;
    f.fillRegions();
    f.when->EditableInGroupLevel = true;
    f.when->SummaryGroupType = dstCustomMax;
    ASSERT_TRUE(
        testsupport::keyToCell(f.grid, f.group("north"), f.when->Index(), testsupport::keysToView(f.grid)));
    // Everything the group row needs is set except the grid's own Editable, so this isolates that
    // switch.
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    EXPECT_FALSE(f.grid.Editing());
    f.grid.Editable = true;
    // South is chosen because its group cell would refuse the editor for having two dates. The row
    // inside it must open all the same.
    TdxTreeListNode *south = f.group("south");
    ASSERT_TRUE(testsupport::keyToRow(f.grid, south, testsupport::keysToView(f.grid)));
    // A row within a closed group cannot be reached by the keys, so the group has to be open
    // first.
    if (!south->Expanded())
        QTest::keyClick(f.grid.View(), Qt::Key_Right); // opens the group
    ASSERT_TRUE(testsupport::keyToRow(f.grid, south->Items(0), testsupport::keysToView(f.grid)));
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    EXPECT_TRUE(f.grid.Editing());
}

TEST(PivotGroupDateEdit, TheNewDateReachesEveryRowOfTheGroup)
{
    GroupFixture f;
    f.fillRegions();
    f.grid.Editable = true;
    f.when->EditableInGroupLevel = true;
    f.when->SummaryGroupType = dstCustomMax;
    const int when = f.when->Index();
    // Stands on a record outside north, so that the store has to move away and the check of RecNo
    // shows it came back.
    f.data.MoveTo(5);
    QStringList updates;
    // Notes region, column index and text for each event. One entry per edit is expected, for the
    // group, and not one for each of the three rows written.
    f.grid.OnUpdateEx = [&](QObject *, TdxTreeListNode *node, int column, const QString &text) {
        updates << (node ? node->Strings(0) : QStringLiteral("<none>")) + u'|' + QString::number(column) +
                       u'|' + text;
    };
    // Lists the dates of all records in data set order, using the field's index since it differs
    // from the column's. West has no date, which is why the expected lists end in a comma.
    auto dates = [&] {
        QStringList out;
        const int field = f.data.FieldByName(QStringLiteral("When"))->Index();
        for (int r = 0; r < f.data.RecordCount(); ++r)
            out << f.data.RecordText(r, field);
        return out.join(u',');
    };

    // The editor opens on the group's date and stores into each of its rows.
    ASSERT_TRUE(testsupport::keyToCell(f.grid, f.group("north"), when, testsupport::keysToView(f.grid)));
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    ASSERT_TRUE(f.grid.Editing());
    EXPECT_EQ(f.group("north")->Strings(when), QStringLiteral("03/05/2024"));
    // The editor is closed without a new text, and the next step stores one directly, which tests
    // the storing apart from the typing.
    f.grid.HideEditor();
    ASSERT_TRUE(f.grid.SetEditedText(f.group("north"), when, QStringLiteral("04/01/2024")));
    EXPECT_EQ(dates(), QStringLiteral("04/01/2024,04/01/2024,04/01/2024,01/02/2024,02/01/2024,02/01/2024,"));
    EXPECT_EQ(updates, QStringList{QStringLiteral("north|4|04/01/2024")});
    EXPECT_EQ(f.data.RecNo(), 5); // the data set is back where it was
    EXPECT_EQ(f.grid.GetGroupRowText(when, f.group("north")), QStringLiteral("04/01/2024"));

    // Through the editor: typed, posted, stored in every row; the edit ends on the rebuilt group row.
    updates.clear();
    std::vector<TdxTreeListNode *> edited;
    // Keeps the nodes passed to the event. The store rebuilds the rows, so the comparison below
    // looks the group up afresh and requires the event to carry the new node.
    f.grid.OnEdited = [&](TCustomdxTreeList *, TdxTreeListNode *node) { edited.push_back(node); };
    ASSERT_TRUE(testsupport::keyToCell(f.grid, f.group("north"), when, testsupport::keysToView(f.grid)));
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    ASSERT_TRUE(f.grid.Editing());
    // The steps are the same as for the direct store, but through the editor: set, post, then one
    // update event and three rows changed.
    f.grid.InplaceEditor()->SetText(QStringLiteral("04/02/2024"));
    EXPECT_TRUE(f.grid.PostEditor());
    EXPECT_EQ(edited, std::vector<TdxTreeListNode *>{f.group("north")});
    EXPECT_EQ(dates(), QStringLiteral("04/02/2024,04/02/2024,04/02/2024,01/02/2024,02/01/2024,02/01/2024,"));
    EXPECT_EQ(updates, QStringList{QStringLiteral("north|4|04/02/2024")});

    // A text that is no date changes no row.
    EXPECT_FALSE(f.grid.SetEditedText(f.group("north"), when, QStringLiteral("soon")));
    EXPECT_EQ(dates(), QStringLiteral("04/02/2024,04/02/2024,04/02/2024,01/02/2024,02/01/2024,02/01/2024,"));
}

// ---------------------------------------------------------------- a load

// A scripted cached result: a node whose child is the first row; rows answer getColumn and next.
class GroupRows : public DispatchObject
{
public:
    // An index of -1 makes the node above the rows; 0 and up is a row. The table is shared, so the
    // nodes handed out keep it alive between them.
    GroupRows(std::shared_ptr<std::vector<QStringList>> rows, int index)
        : m_rows(std::move(rows)), m_index(index)
    {
    }
    // Answers by member name, ignoring case. The top node gives its first row through getChild, or
    // an empty variant without rows; next gives the following row, or null after the last one,
    // which ends the walk. getColumn needs a row, since -1 has no entry in the table. Other calls
    // throw, so an unexpected request by the load fails the test.
    Variant invoke(const QString &member, DispatchKind, VariantArray &args) override
    {
        if (m_index < 0 && member.compare(QStringLiteral("getChild"), Qt::CaseInsensitive) == 0)
            return m_rows->empty() ? Variant() : Variant(std::make_shared<GroupRows>(m_rows, 0));
        if (member.compare(QStringLiteral("next"), Qt::CaseInsensitive) == 0)
            return m_index + 1 < int(m_rows->size())
                       ? Variant(std::make_shared<GroupRows>(m_rows, m_index + 1))
                       : Variant::null();
        if (member.compare(QStringLiteral("getColumn"), Qt::CaseInsensitive) == 0) {
            const QString key = args.first().toString();
            // Any key but Region reads the second text, the amount.
            return (*m_rows)[size_t(m_index)].value(key == u"Region" ? 0 : 1);
        }
        throw EOleException(QStringLiteral("unknown ") + member, 0);
    }

private:
    std::shared_ptr<std::vector<QStringList>> m_rows;
    int m_index;
};

class PivotGroupLoad : public BrokerFixture
{
};

TEST_F(PivotGroupLoad, ALoadEndsWithTheFooterSummariesWorkedOutOnce)
{
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    source.SetDataSet(&data);
    grid.SetDataSource(&source);
    grid.QelBroker = 1;
    data.AddField(QStringLiteral("fldRegion"), ftString, 20);
    data.AddField(QStringLiteral("fldAmount"), ftString, 20);
    auto *region =
        dynamic_cast<TQelGridColumn *>(CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &grid));
    region->SetName(QStringLiteral("colRegion"));
    // The key is what the load asks the result for, and the field name is where the value is
    // stored. It has to match the name that GroupRows compares with.
    region->QelKey = QStringLiteral("Region");
    region->FieldName = QStringLiteral("fldRegion");
    auto *amount = dynamic_cast<TQelGridCurrencyColumn *>(
        CreateColumnOfClass(QStringLiteral("TQelGridCurrencyColumn"), &grid));
    amount->SetName(QStringLiteral("colAmount"));
    amount->QelKey = QStringLiteral("Amount");
    amount->FieldName = QStringLiteral("fldAmount");
    amount->GridSettings = testsupport::dotLocale();
    // The type is set before the load, so the single pass at its end already works out the
    // maximum.
    amount->SummaryGroupType = dstCustomMax;
    region->SetGroupIndex(0);
    auto rows = std::make_shared<std::vector<QStringList>>(
        std::vector<QStringList>{{"north", "4"}, {"north", "12.5"}, {"south", "3"}});
    VariantArray result;
    result.append(Variant(std::make_shared<GroupRows>(rows, -1)));
    // Stands in for the broker's select. The result is captured by reference and wrapped as an
    // array whose one element is the top node.
    grid.OverrideSelect = [&](QObject *, const Variant &, int, int, int, Variant &out) {
        out = Variant(result);
    };
    const int passes = grid.SummaryPasses();
    grid.LoadGrid(nullptr, false, false);
    // Three rows arrive and a grouping is built during the load, yet the summaries are worked out
    // once and not per row or per step.
    EXPECT_EQ(grid.SummaryPasses(), passes + 1);
    // The largest of 4, 12.5 and 3 by number; compared as texts, "4" would win. The group row of
    // north, the first of the two, gives the same value.
    EXPECT_EQ(amount->SummaryFooterText, QStringLiteral("12.50"));
    EXPECT_EQ(amount->SummaryFooterType, cstCustom);
    ASSERT_EQ(grid.Count(), 2);
    EXPECT_EQ(grid.GetGroupRowText(amount->Index(), grid.Items(0)), QStringLiteral("12.50"));
}
} // namespace
