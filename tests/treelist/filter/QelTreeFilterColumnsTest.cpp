// The column filter by column kind: the texts the drop-down lists and the row test compares, the
// drawing events in between, the drop-down's size and place, its close button, the filter states
// after a layout change and freeing the filter; values with line breaks through a layout file.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelPercentColumns.h"
#include "platform/base/IniFile.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FormatFixtures.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/filter/QelTreeFilterPopupListBox.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The row count plus one serves as the node's id, so ids stay distinct as long as a test only adds
// rows or clears them all first. The cell goes in as stored text, before a column formats it.
TdxTreeListNode *addRow(TQelTreeList &tree, const QString &cell, int column = 0)
{
    const QString uid = QString::number(tree.Count() + 1);
    TdxTreeListNode *node = tree.AddNode(nullptr, uid, uid, pmeRESOURCE, 0, uid, nullptr, false, false, 0);
    node->SetStrings(column, cell);
    return node;
}

// Reads the drop-down from top to bottom, so the order is checked too. FilterDropDown is null
// until the tree has built it, so FillFilterList, or FilterButtonClick with rows present, has to
// come first. The values, taken from each item's user data, are appended to the caller's list,
// which is not emptied here.
QStringList dropDownRows(TQelTreeList &tree, QStringList *values = nullptr)
{
    QStringList rows;
    for (int r = 0; r < tree.FilterDropDown->count(); ++r) {
        rows << tree.FilterDropDown->item(r)->text();
        if (values)
            *values << tree.FilterDropDown->item(r)->data(Qt::UserRole).toString();
    }
    return rows;
}

} // namespace

TEST(TreeFilterColumns, CellsAreListedAndTestedByColumnKind)
{
    using Make = std::function<TdxTreeListColumn *(TQelTreeList &)>;
    const Make hour = [](TQelTreeList &t) {
        auto *c = new QelHourColumn(&t);
        c->SetFormatSettings(testsupport::dotLocale());
        c->SetShowDays(false);
        return c;
    };
    // Builds on the hour maker, held by reference, so both must live in the same scope. The cast
    // holds because that maker creates exactly this column type.
    const Make hourZero = [&](TQelTreeList &t) {
        auto *c = static_cast<QelHourColumn *>(hour(t));
        c->ShowZero = true;
        return c;
    };
    const Make date = [](TQelTreeList &t) {
        auto *c = new QelTreeListDateColumn(&t);
        c->SetFormatSettings(testsupport::dotLocale());
        return c;
    };
    const Make percent = [](TQelTreeList &t) { return new QelTreelistPercentColumn(&t); };
    const Make percentZero = [](TQelTreeList &t) {
        auto *c = new QelTreelistPercentColumn(&t);
        c->HideZeroPercent = false;
        return c;
    };
    const Make currency = [](TQelTreeList &t) {
        auto *c = new QelTreeListCurrencyColumn(&t);
        c->SetFormatSettings(testsupport::dotLocale());
        return c;
    };
    const Make currencyZero = [&](TQelTreeList &t) {
        auto *c = static_cast<QelTreeListCurrencyColumn *>(currency(t));
        c->HideZero = false;
        return c;
    };
    const Make dateTime = [](TQelTreeList &t) {
        auto *c = new QelTreeListDateTimeColumn(&t);
        c->SetFormatSettings(testsupport::dotLocale());
        return c;
    };
    const Make image = [](TQelTreeList &t) {
        auto *c = new QelTreeListImageColumn(&t);
        c->Values = {"1", "2"};
        c->Descriptions = {"Red", "Green"};
        c->ShowDescription = false; // the cell shows the image; the filter lists the description
        return c;
    };
    const Make check = [](TQelTreeList &t) {
        auto *c = new QelTreeListCheckColumn(&t);
        c->ValueChecked = "Y";
        c->ValueUnchecked = "N";
        return c;
    };
    const Make plain = [](TQelTreeList &t) { return new QelTreelistColumn(&t); };

    // The drop-down shows listed and keeps value as the item's data, while tested is what the row
    // test compares. In these cases listed and tested are equal, since a ticked text could not
    // find its own row otherwise.
    struct Case {
        const char *what;
        Make make;
        QString cell;
        QString listed, value, tested;
        bool caseInsensitive = false;
    };
    // The hour cell holds two numbers around a "#"; the first is the minutes, so 480 / 60 gives
    // "8.00 h" and the value "480". The percent cell 5000 becomes 50.0, a hundredth of the stored
    // number. Wherever the text comes out as "(None)", the value is expected to be empty, also for
    // a stored zero that the column hides.
    const Case cases[] = {
        {"hours show as the display text, the value is the minutes", hour, "480#480", "8.00 h", "480",
         "8.00 h"},
        {"zero hours hidden: (None)", hour, "0#480", "(None)", "", "(None)"},
        {"zero hours shown with ShowZero", hourZero, "0#480", "0.00 h", "0", "0.00 h"},
        {"a date shows as the local date", date, "2024-05-17 10:30:00.000000", "05/17/2024", "05/17/2024",
         "05/17/2024"},
        {"a text that is no date is cut alike in both", date, "not a date at all", "not a date", "not a date",
         "not a date"},
        {"a percent shows as its display text", percent, "5000", "50.0 %", "50.0 %", "50.0 %"},
        {"a hidden zero percent is (None)", percent, "0", "(None)", "", "(None)"},
        {"zero percent shown", percentZero, "0", "0.0 %", "0.0 %", "0.0 %"},
        {"an empty percent stays empty", percentZero, "", "(None)", "", "(None)"},
        {"a hidden zero amount is (None)", currency, "0.00", "(None)", "", "(None)"},
        {"a zero amount shown", currencyZero, "0.00", "0.00", "0.00", "0.00"},
        {"an amount stays as stored", currency, "12.50", "12.50", "12.50", "12.50"},
        {"a timestamp shows as its display text", dateTime, "2024-05-17 10:30:00.000000",
         "05/17/2024 10:30:00", "05/17/2024 10:30:00", "05/17/2024 10:30:00"},
        {"an image value lists its description", image, "2", "Green", "2", "Green"},
        {"an image value without description is (None)", image, "9", "(None)", "", "(None)"},
        {"the checked value", check, "Y", "Checked", "Y", "Checked"},
        {"the unchecked value", check, "N", "UnChecked", "N", "UnChecked"},
        {"a check text in other letter case is neither", check, "y", "(None)", "", "(None)"},
        {"blanks only are (None)", plain, "  ", "(None)", "", "(None)"},
        {"case insensitive upper-cases the text, not the value", plain, "abc", "ABC", "abc", "ABC", true},
    };
    for (const Case &c : cases) {
        TQelTreeList tree;
        c.make(tree);
        tree.Filter.SetCaseInsensitive(c.caseInsensitive);
        TdxTreeListNode *node = addRow(tree, c.cell);
        // Starts as a text that no case expects, so an expected empty value proves that
        // FilterCellText wrote it.
        QString value = "unset";
        EXPECT_EQ(tree.FilterCellText(node, 0, &value), c.listed) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(tree.FilterRowText(node, 0), c.tested) << c.what;

        // What the drop-down lists, ticked, lets the row pass.
        tree.FillFilterList(0, false);
        // Index 0 belongs to "(All)", so the single row's value is at index 1.
        QStringList values;
        EXPECT_EQ(dropDownRows(tree, &values), QStringList({"(All)", c.listed})) << c.what;
        EXPECT_EQ(values.value(1), c.value) << c.what;
        // The criterion gets the listed text and not the value, "8.00 h" instead of "480", and is
        // tied to the column by index 0 because key and column name are empty here.
        tree.FilterValues.Add("", c.listed, {c.listed}, 0, "");
        EXPECT_TRUE(tree.NodePassesFilter(Variant(), node)) << c.what;
    }
}

TEST(TreeFilterColumns, TheCheckColumnsCriterionSortsRowsByState)
{
    TQelTreeList tree;
    auto *check = new QelTreeListCheckColumn(&tree);
    check->ValueChecked = "Y";
    check->ValueUnchecked = "N";
    TdxTreeListNode *yes = addRow(tree, "Y");
    TdxTreeListNode *no = addRow(tree, "N");
    // This text equals neither ValueChecked nor ValueUnchecked, so it is listed as "(None)".
    TdxTreeListNode *other = addRow(tree, "maybe");
    addRow(tree, "Y");
    tree.FillFilterList(0, false);
    EXPECT_EQ(dropDownRows(tree), QStringList({"(All)", "(None)", "Checked", "UnChecked"}));
    tree.FilterValues.Add("", "checked", {"checked"}, 0, ""); // letter case ignored
    // The criterion is compared with the state's text and not with the stored "Y"; "maybe" counts
    // as "(None)" and so fails as well.
    EXPECT_TRUE(tree.NodePassesFilter(Variant(), yes));
    EXPECT_FALSE(tree.NodePassesFilter(Variant(), no));
    EXPECT_FALSE(tree.NodePassesFilter(Variant(), other));
}

TEST(TreeFilterColumns, TheDrawingEventsRewriteTheTextColumnFirstWithoutCanvas)
{
    TQelTreeList tree;
    auto *column = new QelTreelistColumn(&tree);
    TdxTreeListNode *node = addRow(tree, "cell");
    TdxTreeListNode *blank = addRow(tree, "blank");
    QStringList calls;
    // The filter asks this handler for a text and paints nothing, so the painter is inactive and
    // the rectangle is null. What counts is the text, which the handler changes through the
    // reference.
    column->OnCustomDrawCell = [&](TdxTreeListColumn *sender, QPainter &painter, const QRect &rect,
                                   TdxTreeListNode *n, bool selected, bool focused, QString &text, QColor &,
                                   QFont &, QColor &, Qt::Alignment &, bool &) {
        EXPECT_EQ(sender, column);
        EXPECT_FALSE(painter.isActive());
        EXPECT_TRUE(rect.isNull());
        EXPECT_FALSE(selected || focused);
        calls << "column:" + text;
        text = n == blank ? QString("   ") : text + "+c";
    };
    // Runs second and gets what the column's handler left. Blank text is passed on unchanged,
    // because adding "+t" would keep the blank row from becoming "(None)".
    tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &painter, const QRect &, TdxTreeListNode *,
                                int columnIndex, bool, bool, QString &text, QColor &, QFont &,
                                Qt::Alignment &, bool &) {
        EXPECT_FALSE(painter.isActive());
        EXPECT_EQ(columnIndex, 0);
        calls << "tree:" + text;
        if (!text.trimmed().isEmpty())
            text += "+t";
    };
    // The text goes "cell", "cell+c", "cell+c+t". The calls are compared before the blank row is
    // asked for, since each call adds to the same list.
    EXPECT_EQ(tree.FilterRowText(node, 0), "cell+c+t");
    EXPECT_EQ(calls, QStringList({"column:cell", "tree:cell+c"}));
    // A text the events leave blank is (None).
    EXPECT_EQ(tree.FilterRowText(blank, 0), "(None)");
    tree.FillFilterList(0, false);
    EXPECT_EQ(dropDownRows(tree), QStringList({"(All)", "(None)", "cell+c+t"}));
}

TEST(TreeFilterDropDownPlacement, SizeAndPlaceFollowTheHeaderTheTextsAndTheScreen)
{
    // With these numbers the header is wider than the texts need, 120 against 60 + 25 = 85, and 30
    // rows exceed the 12 of the default DropDownCount, so the height is 12 * 16 + 22 = 214. A case
    // alters just what it needs.
    TQelFilterDropDownPlacement base;
    base.header = QRect(100, 200, 120, 20); // bottom edge at 219: the drop-down starts at 220
    base.textWidth = 60;
    base.clientWidth = 50;
    base.rowCount = 30;
    base.rowHeight = 16;
    base.extraHeight = 22;
    base.frameWidth = 4;
    base.screenWidth = 1920;
    base.workArea = QRect(0, 0, 1920, 1040);

    struct Case {
        const char *what;
        std::function<void(TQelFilterDropDownPlacement &)> change;
        QRect geometry;
        int extent;
    };
    // The screen case wants 2000 + 25 = 2025 pixels and gets 1920 less the frame of 4, so 1916,
    // with 2029 to scroll over. At the right edge the left side moves to 1920 - 120 = 1800. Below
    // a header at 950 the box would run from 970 to 1184, past the work area's 1040, so it starts
    // at 950 - 214 = 736. With 100 pixels above and 181 below, neither side holds 214 and the
    // larger one, below, wins. Right to left it starts at 500 - 120 = 380.
    const Case cases[] = {
        {"header width, DropDownCount rows", [](auto &) {}, QRect(100, 220, 120, 12 * 16 + 22), 0},
        {"fewer rows than DropDownCount: every row", [](auto &p) { p.rowCount = 5; },
         QRect(100, 220, 120, 5 * 16 + 22), 0},
        {"DropDownCount 0: every row", [](auto &p) { p.dropDownCount = 0; },
         QRect(100, 220, 120, 30 * 16 + 22), 0},
        {"wide texts widen it by 25", [](auto &p) { p.textWidth = 300; }, QRect(100, 220, 325, 214), 0},
        {"the fixed width wins over the texts", [](auto &p) { p.fixedWidth = 200, p.textWidth = 300; },
         QRect(100, 220, 200, 214), 0},
        {"never below the minimum width", [](auto &p) { p.header.setWidth(30), p.textWidth = 10; },
         QRect(100, 220, 85, 214), 0},
        {"wider than the screen: screen width and scrolling",
         [](auto &p) { p.textWidth = 2000, p.header.moveLeft(0); }, QRect(0, 220, 1916, 214), 2029},
        {"kept inside the right edge", [](auto &p) { p.header.moveLeft(1850); }, QRect(1800, 220, 120, 214),
         0},
        {"kept inside the left edge of the work area", [](auto &p) { p.workArea.setLeft(150); },
         QRect(150, 220, 120, 214), 0},
        {"no room below: opens above the header", [](auto &p) { p.header.moveTop(950); },
         QRect(100, 950 - 214, 120, 214), 0},
        {"little room below but less above: stays below",
         [](auto &p) { p.header.moveTop(100), p.workArea.setBottom(300); }, QRect(100, 120, 120, 214), 0},
        {"right to left: ends at the header's left edge",
         [](auto &p) { p.rightToLeft = true, p.header.moveLeft(500); }, QRect(380, 220, 120, 214), 0},
    };
    for (const Case &c : cases) {
        TQelFilterDropDownPlacement p = base;
        c.change(p);
        const auto out = p.Compute();
        EXPECT_EQ(out.geometry, c.geometry) << c.what;
        EXPECT_EQ(out.horizontalExtent, c.extent) << c.what;
    }
}

namespace
{

// Shows a real tree with one filterable column, as the drop-down's place is checked against the
// header's place on screen. It starts with no rows; the tests add them through fill.
class ShownTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        column = new QelTreelistColumn(&tree);
        column->setObjectName("colName");
        // GetFilterButtonState answers 0 for a column with DisableFilter set and for a tree whose
        // filter is off, so both are switched here.
        column->SetDisableFilter(false);
        column->Caption = "Name";
        column->SetWidth(150);
        tree.Filter.SetActive(true);
        tree.resize(400, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // The number is padded to two digits, so alphabetical order is numerical order and the
    // drop-down's items can be told by position: after "(All)" and "text 00", item 2 is "text 01".
    void fill(int texts)
    {
        for (int i = 0; i < texts; ++i)
            addRow(tree, QString("text %1").arg(i, 2, 10, QChar('0')));
    }

    TQelTreeList tree;
    QelTreelistColumn *column = nullptr;
};

} // namespace

TEST_F(ShownTree, TheFilterButtonOpensTheDropDownOnlyOverRows)
{
    tree.FilterButtonClick(0);
    EXPECT_EQ(tree.FilterDropDown, nullptr); // no row: nothing

    // One count above and one below the 12 items shown at once, so that the scroll bar is tested
    // both ways.
    for (const int texts : {30, 5}) {
        tree.ClearNodes();
        fill(texts);
        tree.FilterButtonClick(0);
        TQelTreeFilterPopupListBox *box = tree.FilterDropDown;
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << texts;
        const int rows = std::min(texts + 1, 12); // "(All)" and the texts, 12 at most
        EXPECT_EQ(box->height(), rows * box->RowHeight() + box->ExtraHeight()) << texts;
        // The list view may update its scroll range only when pending events run, so they run
        // before the maximum is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->verticalScrollBar()->maximum() > 0, texts + 1 > 12) << texts;
        EXPECT_GE(box->width(), 150);
        // Below the header.
        const QRect header = tree.ColumnHeaderRect(0);
        // QRect's bottom is the last pixel row still inside the header, so the drop-down starts
        // one further down.
        EXPECT_EQ(box->geometry().topLeft(), tree.mapToGlobal(header.bottomLeft() + QPoint(0, 1))) << texts;
        box->CloseUp(false);
    }
}

TEST_F(ShownTree, TheCloseButtonAcceptsEscapeDoesNot)
{
    fill(3);
    tree.FilterButtonClick(0);
    TQelTreeFilterPopupListBox *box = tree.FilterDropDown;
    ASSERT_TRUE(box && box->isVisible());
    box->Toggle(2);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(tree.FilterIsEmpty());

    // The test goes on using the same box pointer, so a click has to reopen the existing drop-down
    // and not make another.
    tree.FilterButtonClick(0);
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(box->CloseButton()->isVisible());
    EXPECT_TRUE(box->rect().contains(box->CloseButton()->geometry()));
    // Had the tick from before Escape survived, this second Toggle would remove it and no
    // criterion would follow.
    box->Toggle(2);
    box->CloseButton()->click();
    EXPECT_FALSE(box->isVisible());
    ASSERT_EQ(tree.FilterValues.Count(), 1);
    EXPECT_EQ(tree.FilterValues.At(0).Content->Values, QStringList({"text 01"}));
    // 2 marks a column that has a criterion; 1 is a column that could be filtered but is not.
    EXPECT_EQ(column->FilterState, 2);
}

TEST_F(ShownTree, FreeingTheFilterDropsTheDropDownAndTheCriteria)
{
    fill(3);
    tree.FilterButtonClick(0);
    // QPointer turns null when the object is destroyed, so the check right after FreeFilter also
    // proves that the box is deleted at once and not by a later event.
    QPointer<TQelTreeFilterPopupListBox> box = tree.FilterDropDown;
    ASSERT_TRUE(box && box->isVisible());
    tree.FilterValues.Add("", "x", {"x"}, 0, "colName");
    tree.FreeFilter();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(tree.FilterDropDown, nullptr);
    EXPECT_TRUE(tree.FilterIsEmpty());
    // The next click makes a new one.
    tree.FilterButtonClick(0);
    ASSERT_NE(tree.FilterDropDown, nullptr);
    EXPECT_TRUE(tree.FilterDropDown->isVisible());
}

TEST(TreeFilterStates, UpdateFilterStatesResetsOrFlagsTheFilteredColumns)
{
    struct Case {
        bool reset;
        QList<int> states; // name, serial, code (DisableFilter, left alone)
    };
    // Every column starts at 2. Resetting gives 1 and 1 and leaves the disabled one at 2. Flagging
    // keeps 2 for colName, which the criterion names, and lowers colSerial to 1, as no criterion
    // names it.
    const Case cases[] = {{true, {1, 1, 2}}, {false, {2, 1, 2}}};
    for (const Case &c : cases) {
        TQelTreeList tree;
        for (const char *name : {"colName", "colSerial", "colCode"}) {
            auto *column = new QelTreelistColumn(&tree);
            column->setObjectName(name);
            column->SetDisableFilter(false);
            column->FilterState = 2;
        }
        // Disabled after its state was set to 2, so that a 2 at the end shows the state was not
        // touched.
        tree.Columns(2)->SetDisableFilter(true);
        tree.FilterValues.Add("ELEMENT_NAME", "a", {"a"}, 0, "colName");
        tree.UpdateFilterStates(c.reset);
        QList<int> states;
        for (int i = 0; i < 3; ++i)
            states << tree.Columns(i)->FilterState;
        EXPECT_EQ(states, c.states) << c.reset;
        EXPECT_EQ(tree.FilterValues.Count(), 1) << "the criteria stay";
    }
}

TEST(TreeFilterText, ValuesKeepTheirLineBreaksThroughALayoutFile)
{
    const QStringList values = {"line one\r\nline two", "\r\n", "ends in CR\r", "\nstarts with LF", "plain"};
    TQelTreeFilterValues list;
    list.Add("NOTE", values.join(" or "), values, 0, "colNote");
    list.Add("ELEMENT_NAME", "a\r\nb", {"a\r\nb"}, 1, "colName"); // the last criterion too

    // A line break inside a value is one byte FF; the values still end with CR LF.
    TQelTreeFilterValues small;
    small.Add("", "", {"a\r\nb"}, 0, "");
    EXPECT_EQ(TQelFilterWrapper::WriteFilter(small),
              "object TQelFilterWrapper\r\n  QelFilter.QelFilterCriteria = "
              "{000000000000000000000000010000003061FF620D0A}\r\nend\r\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("layout.qld");
    TQelTreeList tree;
    for (const char *name : {"colNote", "colName"})
        (new QelTreelistColumn(&tree))->setObjectName(name);
    for (int i = 0; i < list.Count(); ++i)
        tree.FilterValues.Add(list.At(i).Key, list.At(i).Content->Text, list.At(i).Content->Values,
                              list.At(i).Content->ColumnIndex, list.At(i).Content->ColumnName);
    tree.SaveFilterToFile(file);
    // An INI entry ends at its line break, so a break left in the text would cut the filter short
    // on reading.
    EXPECT_FALSE(TIniFile(file).ReadString("FILTER_INFO", "Filter", "").contains('\n'));

    TQelTreeList other;
    // The loading tree needs columns of the same names, since criteria for columns it does not
    // have are skipped.
    for (const char *name : {"colNote", "colName"})
        (new QelTreelistColumn(&other))->setObjectName(name);
    QString error;
    ASSERT_TRUE(other.LoadFilterFromFile(file, &error)) << error.toStdString();
    ASSERT_EQ(other.FilterValues.Count(), 2);
    EXPECT_EQ(other.FilterValues.At(0).Content->Values, values);
    EXPECT_EQ(other.FilterValues.At(1).Content->Values, QStringList({"a\r\nb"}));
    // Letter case is ignored around an inner break too, yet the value matches as a whole: its
    // first line alone does not.
    EXPECT_TRUE(other.FilterValues.At(0).Content->Matches("LINE ONE\r\nLINE TWO"));
    EXPECT_FALSE(other.FilterValues.At(0).Content->Matches("line one"));
}

namespace
{

// Unlike the tests on bare trees, rows come from a broker after logging on, so that accepting the
// drop-down can load again. Column 0 shows the names and column 1 the serials.
class TreeFilterOnServer : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
        for (const char *key : {"ELEMENT_NAME", "SERIAL"}) {
            auto *column = new QelTreelistColumn(&tree);
            column->QelKey = key;
            // Gives "colELEMENT_NAME" and "colSERIAL"; criteria added by hand must use these
            // names.
            column->setObjectName(QString("col") + key);
            column->Caption = key == QString("SERIAL") ? "Serial" : "Name";
            column->SetDisableFilter(false);
        }
        tree.Filter.SetActive(true);
    }
    TQelTreeList tree;
};

} // namespace

TEST_F(TreeFilterOnServer, AcceptingNoneAloneFiltersForEmptyCellsAndSaysIsNull)
{
    tree.LoadTree(nullptr, true);
    ASSERT_EQ(tree.Count(), 1); // "Org", no serial
    tree.FillFilterList(1, false);
    ASSERT_EQ(dropDownRows(tree), QStringList({"(All)", "(None)"}));
    // Item 1 is "(None)", the text under which the only row's empty serial is listed.
    tree.FilterDropDown->Toggle(1);
    tree.FilterDropDown->CloseUp(true);
    QString status;
    tree.GetStatusBarText(status);
    // A criterion whose one value is "(None)" reads "Is Null" in place of "= (None)".
    EXPECT_EQ(status, "(Serial Is Null)");
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Columns(1)->FilterState, 2);

    // A second criterion on the name that no row has empties the tree; both are in the status text.
    tree.FilterValues.Add("ELEMENT_NAME", "Office", {"Office"}, 0, "colELEMENT_NAME");
    // Adding a criterion by hand does not rebuild the tree; this applies it to the rows already
    // held in the cache.
    tree.RefreshFromCache();
    EXPECT_EQ(tree.Count(), 0);
    tree.GetStatusBarText(status);
    EXPECT_EQ(status, "(Serial Is Null) AND (Name = Office)");
}

TEST(TreeFilterText, ValuesMatchByCaseFolding)
{
    struct Case {
        QString value, text;
        bool matches;
    };
    const Case cases[] = {
        {"Office", "oFFICE", true},
        {"Office", "Offices", false},
        {"Ünï", "üNÏ", true},
        {"σας", "ΣΑΣ", true}, // final sigma folds like sigma
        {QString::fromUcs4(U"\U00010428"), QString::fromUcs4(U"\U00010400"), true}, // beyond 16 bits
        {"straße", "STRASSE", false}, // one character never becomes two
        {"", "", false},              // no empty value is kept
        {"(None)", "(none)", true},
        {"AZ", "az", true}, // the ends of the ASCII letters
        {"@", "`", false},  // their neighbours stay as they are
        {"[", "{", false},
        {"k", QString(QChar(0x212A)), true}, // the Kelvin sign folds to an ASCII letter
    };
    for (const Case &c : cases) {
        TPQelTreeFilterContent content;
        content.AddValue(c.value);
        EXPECT_EQ(content.Matches(c.text), c.matches)
            << c.value.toStdString() << " / " << c.text.toStdString();
        // Each value must match itself; the empty one does not, because AddValue keeps no empty
        // text.
        EXPECT_EQ(content.Matches(c.value), !c.value.isEmpty());
    }
    // Values that differ in letter case stay two values and match alike.
    TPQelTreeFilterContent content;
    content.AddValue("S-1");
    content.AddValue("s-1");
    // An exact repeat is dropped, though "s-1", which matches the same texts, stays beside "S-1"
    // in the order added.
    content.AddValue("S-1");
    EXPECT_EQ(content.Values, QStringList({"S-1", "s-1"}));
    EXPECT_TRUE(content.Matches("s-1"));
}
