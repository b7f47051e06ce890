// The column filter's criteria: their text form in a layout file, reading it back strictly, and the
// row test applied while the tree loads.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "treelist/filter/QelTreeFilter.h"
#include "columns/typed/QelColumns.h"
#include "platform/base/IniFile.h"
#include "tests/support/BrokerFixture.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilterPopupListBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// One criterion as a layout file keeps it: 50 bytes of data, so one full line of 32 and one of 18.
const QString OneCriterion =
    QStringLiteral("object TQelFilterWrapper\r\n"
                   "  QelFilter.QelFilterCriteria = {\r\n"
                   "    0C000000454C454D454E545F4E414D45060000004F666669636507000000636F\r\n"
                   "    6C4E616D6501000000304F66666963650D0A}\r\n"
                   "end\r\n");

// Puts key, text, column name, column index and values of each criterion into one string, so that
// a single comparison covers every field and the order of the criteria.
QString dump(TQelTreeFilterValues &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const auto &e = list.At(i);
        out << e.Key + "|" + e.Content->Text + "|" + e.Content->ColumnName + "|" +
                   QString::number(e.Content->ColumnIndex) + "|" + e.Content->Values.join(",");
    }
    return out.join(";");
}

} // namespace

TEST(TreeFilterText, OneCriterionIsWrittenByteForByteAndReadBack)
{
    TQelTreeFilterValues list;
    list.Add("ELEMENT_NAME", "Office", {"Office", "Office"}, 0, "colName"); // the same text once
    EXPECT_EQ(TQelFilterWrapper::WriteFilter(list), OneCriterion);

    TQelTreeFilterValues read;
    QString error;
    // The number of criteria is not part of the text: the caller passes it, and ReadFilter checks
    // it against the records found.
    ASSERT_TRUE(TQelFilterWrapper::ReadFilter(OneCriterion, 1, read, &error)) << error.toStdString();
    EXPECT_EQ(dump(read), "ELEMENT_NAME|Office|colName|0|Office");

    // Short data stay on the property's line.
    TQelTreeFilterValues tiny;
    // One short value makes 20 bytes, below the 32 of a full line, so the braces stay on one line.
    tiny.Add("", "", {"x"}, 1, "");
    EXPECT_EQ(TQelFilterWrapper::WriteFilter(tiny),
              "object TQelFilterWrapper\r\n  QelFilter.QelFilterCriteria = "
              "{0000000000000000000000000100000031780D0A}\r\nend\r\n");
}

TEST(TreeFilterText, SeveralCriteriaKeepTheirOwnValues)
{
    TQelTreeFilterValues list;
    list.Add("ELEMENT_NAME", "Org or Office", {"Org", "Office"}, 0, "colName");
    list.Add("SERIAL", "(None)", {"(None)"}, 1, "colSerial");
    list.Add("SERIAL", "S-1 or s-1 or Ünï", {"S-1", "s-1", "Ünï"}, 3, "colSerial2");
    const QString text = TQelFilterWrapper::WriteFilter(list);
    TQelTreeFilterValues read;
    QString error;
    ASSERT_TRUE(TQelFilterWrapper::ReadFilter(text, 3, read, &error)) << error.toStdString();
    EXPECT_EQ(dump(read), dump(list));
    // Writing what was read must give the same text again; this would show a difference that the
    // joined values in dump could hide.
    EXPECT_EQ(TQelFilterWrapper::WriteFilter(read), text);
    // Values match ignoring case; "S-1" and "s-1" stay two values.
    EXPECT_EQ(read.At(2).Content->Values.size(), 3);
    EXPECT_TRUE(read.At(0).Content->Matches("OFFICE"));
    EXPECT_FALSE(read.At(0).Content->Matches("Offic"));
    EXPECT_TRUE(read.At(2).Content->Matches("ÜNÏ"));
}

TEST(TreeFilterText, DamagedTextIsRefusedAndChangesNothing)
{
    // Puts the digits in a correct frame, so that a refusal is due to the data alone.
    auto withData = [](const QString &hex) {
        return "object TQelFilterWrapper\r\n  QelFilter.QelFilterCriteria = {" + hex + "}\r\nend\r\n";
    };
    struct Case {
        const char *what;
        QString text;
        // Cases with the undamaged text fail on this number alone: 2 asks for a record too many, 0
        // leaves data over and -1 is refused.
        int count;
    };
    // Five characters chopped from the end are exactly the closing "end" and its line break. In
    // the case of a length beyond the data, the first four bytes, lowest first, announce 5 bytes
    // and 3 follow. The line case moves two bytes from the first line to the second, giving 30 and
    // 20 where 32 and 18 are required, though the data as a whole are unchanged.
    const Case cases[] = {
        {"another object", QString(OneCriterion).replace("TQelFilterWrapper", "TQelOtherWrapper"), 1},
        {"another property", QString(OneCriterion).replace("QelFilterCriteria", "QelFilterOther"), 1},
        {"nesting", QString(OneCriterion).replace("end\r\n", "  object Inner\r\n  end\r\nend\r\n"), 1},
        {"nothing after the data", QString(OneCriterion).chopped(5), 1},
        {"odd digits", withData("0"), 1},
        {"non-hex digit", withData("0G"), 1},
        {"lower-case digits", QString(OneCriterion).replace("4F666669", "4f666669"), 1},
        {"lines not of 32 bytes", QString(OneCriterion).replace("636F\r\n    6C4E", "\r\n    636F6C4E"), 1},
        {"negative length", withData("FFFFFFFF"), 1},
        {"length beyond the data", withData("05000000414243"), 1},
        {"fewer records than counted", OneCriterion, 2},
        {"data beyond the records", OneCriterion, 0},
        {"value without line end", withData("00000000000000000000000001000000317878"), 1},
        {"negative count", OneCriterion, -1},
    };
    for (const Case &c : cases) {
        TQelTreeFilterValues list;
        // One criterion is there beforehand, so the test notices a list emptied or half filled by
        // a failed read.
        list.Add("KEEP", "k", {"k"}, 0, "colKeep");
        QString error;
        EXPECT_FALSE(TQelFilterWrapper::ReadFilter(c.text, c.count, list, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(dump(list), "KEEP|k|colKeep|0|k") << c.what;
    }

    // A record whose column index is no whole number is skipped, the others are read.
    TQelTreeFilterValues skipped;
    skipped.Add("A", "a", {"a"}, 0, "");
    skipped.Add("B", "b", {"b"}, 1, "");
    QString text = TQelFilterWrapper::WriteFilter(skipped);
    // Column index "0" of the first record becomes "x": its length stays 1.
    const QString hex = QString::fromLatin1(QByteArray("\x01\x00\x00\x00"
                                                       "0",
                                                       5)
                                                .toHex()
                                                .toUpper());
    // The first record has 14 bytes before its column index, so these five stay within the first
    // line of 32 and are not split by a line break.
    ASSERT_TRUE(text.contains(hex));
    // Replacing at the position found changes one place; the new bytes have the same length, so
    // the line lengths stay valid.
    text.replace(text.indexOf(hex), hex.size(),
                 QString::fromLatin1(QByteArray("\x01\x00\x00\x00"
                                                "x",
                                                5)
                                         .toHex()
                                         .toUpper()));
    TQelTreeFilterValues read;
    // The count is still 2: the skipped record counts as read and the call succeeds. A null error
    // pointer is accepted.
    ASSERT_TRUE(TQelFilterWrapper::ReadFilter(text, 2, read, nullptr));
    EXPECT_EQ(dump(read), "B|b||1|b");
}

namespace
{

// Each test gets a new tree and a new, empty temporary directory. Column 0 holds the names and
// column 1 the serials; neither is switched to filterable here, so tests of the button states do
// that themselves.
class TreeFilter : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
        auto *name = new QelTreelistColumn(&tree);
        name->QelKey = "ELEMENT_NAME";
        name->setObjectName("colName");
        name->Caption = "Name";
        auto *serial = new QelTreelistColumn(&tree);
        serial->QelKey = "SERIAL";
        serial->setObjectName("colSerial");
        serial->Caption = "Serial";
        tree.Filter.SetActive(true);
        ASSERT_TRUE(dir.isValid());
    }

    // The file does not exist until a test writes it; QTemporaryDir removes the directory with its
    // content when the fixture goes.
    QString layoutFile() const { return dir.filePath("layout.qld"); }

    QTemporaryDir dir;
    TQelTreeList tree;
};

} // namespace

TEST_F(TreeFilter, CriteriaDecideWhichRowsTheLoadCreates)
{
    tree.LoadTree(nullptr, true);
    ASSERT_EQ(tree.Count(), 1); // "Org"

    struct Case {
        const char *what;
        QStringList nameValues;
        QStringList serialValues; // none: no criterion on the serial
        int rows;
    };
    // The one row is named "Org" and has no serial. So {"Org"} with {"(None)"} keeps it, while
    // {"Org"} with {"S-1"} drops it: the name matches, the serial does not, and one failed
    // criterion is enough.
    const Case cases[] = {
        {"letter case ignored", {"oRG"}, {}, 1},
        {"no value matches", {"Office"}, {}, 0},
        {"an empty cell is (None)", {"Org"}, {"(None)"}, 1},
        {"every criterion must match", {"Org"}, {"S-1"}, 0},
    };
    for (const Case &c : cases) {
        tree.FilterValues.Clear();
        tree.FilterValues.Add("ELEMENT_NAME", c.nameValues.join(" or "), c.nameValues, 0, "colName");
        if (!c.serialValues.isEmpty())
            tree.FilterValues.Add("SERIAL", c.serialValues.join(" or "), c.serialValues, 1, "colSerial");
        // Criteria take effect when rows are loaded, so the load is run again. The count rises
        // from 0 back to 1 between cases, which shows that a refused row is not lost.
        tree.Refresh(nullptr);
        EXPECT_EQ(tree.Count(), c.rows) << c.what;
    }
    tree.FilterValues.Clear();
    tree.Refresh(nullptr);
    EXPECT_EQ(tree.Count(), 1);
}

TEST_F(TreeFilter, StatusTextAndButtonStates)
{
    tree.FilterValues.Add("ELEMENT_NAME", "Org or Office", {"Org", "Office"}, 0, "colName");
    tree.FilterValues.Add("SERIAL", "(None)", {"(None)"}, 1, "colSerial");
    QString text;
    tree.GetStatusBarText(text);
    EXPECT_EQ(text, "(Name = Org or Office) AND (Serial Is Null)");
    QString hint;
    tree.GetStatusButtonHint(hint);
    EXPECT_EQ(hint, "Clear Filter");
    EXPECT_FALSE(tree.FilterIsEmpty());

    tree.Columns(0)->SetDisableFilter(false);
    tree.Columns(1)->SetDisableFilter(false);
    // Sets the state of the columns that have a criterion, so it comes after the criteria are
    // added and DisableFilter is lifted.
    tree.FlagFilteredColumns();
    // 0 means no button, 1 a button without a criterion, 2 a button with one.
    EXPECT_EQ(tree.GetFilterButtonState(0), 2);
    // Disabled while its state is 2: the button is gone at once, yet the stored state stays, even
    // through the ResetFilter below.
    tree.Columns(1)->SetDisableFilter(true);
    EXPECT_EQ(tree.GetFilterButtonState(1), 0);
    tree.ResetFilter();
    EXPECT_TRUE(tree.FilterIsEmpty());
    EXPECT_EQ(tree.GetFilterButtonState(0), 1);
    EXPECT_EQ(tree.Columns(1)->FilterState, 2); // DisableFilter: left alone
    tree.Filter.SetActive(false);
    EXPECT_EQ(tree.GetFilterButtonState(0), 0);
}

TEST_F(TreeFilter, TwoCriteriaGoThroughALayoutFileAndBack)
{
    {
        TIniFile ini(layoutFile());
        ini.WriteString("Band0", "Caption", "Kept");
        ini.UpdateFile();
    }
    tree.SaveFilterToFile(layoutFile()); // no criteria: nothing written
    EXPECT_FALSE(TIniFile(layoutFile()).SectionExists("FILTER_INFO"));

    tree.FilterValues.Add("ELEMENT_NAME", "Org or Office", {"Org", "Office"}, 0, "colName");
    tree.FilterValues.Add("SERIAL", "(None)", {"(None)"}, 1, "colSerial");
    tree.SaveFilterToFile(layoutFile());
    const TIniFile ini(layoutFile());
    EXPECT_EQ(ini.ReadString("Band0", "Caption", ""), "Kept");
    // The count has its own entry because the filter text does not contain it.
    EXPECT_EQ(ini.ReadInteger("FILTER_INFO", "FilterCriteriaCount", 0), 2);
    const QString stored = ini.ReadString("FILTER_INFO", "Filter", "");
    // Line breaks are stored as "$$", since an INI entry is a single line.
    EXPECT_TRUE(stored.startsWith("object TQelFilterWrapper$$  QelFilter.QelFilterCriteria = {$$    "));
    EXPECT_FALSE(stored.contains('\r') || stored.contains('\n'));

    TQelTreeList other;
    for (const char *name : {"colName", "colSerial"}) {
        auto *column = new QelTreelistColumn(&other);
        column->setObjectName(name);
        column->SetDisableFilter(false);
        // Starts at 1, so that the 2 checked later must come from the load.
        column->FilterState = 1;
    }
    other.Filter.SetActive(true);
    QString error;
    ASSERT_TRUE(other.LoadFilterFromFile(layoutFile(), &error)) << error.toStdString();
    EXPECT_EQ(dump(other.FilterValues), dump(tree.FilterValues));
    EXPECT_EQ(other.GetFilterButtonState(0), 2);
    EXPECT_EQ(other.GetFilterButtonState(1), 2);
    // Reading again adds nothing: both criteria are listed.
    ASSERT_TRUE(other.LoadFilterFromFile(layoutFile(), &error));
    EXPECT_EQ(other.FilterValues.Count(), 2);
}

TEST_F(TreeFilter, AStoredFilterThatDoesNotFitIsRefusedOrSkipped)
{
    // Writes the two entries in the form SaveFilterToFile uses, with "$$" for the line breaks, so
    // a test can pair a text with a count that does not fit.
    auto writeFilter = [&](const QString &filter, int count) {
        TIniFile ini(layoutFile());
        ini.WriteString("FILTER_INFO", "Filter", QString(filter).replace("\r\n", "$$"));
        ini.WriteInteger("FILTER_INFO", "FilterCriteriaCount", count);
        ini.UpdateFile();
    };
    // Already there before both loads: a refused load must leave it, and a successful one adds to
    // it rather than replacing the list.
    tree.FilterValues.Add("KEEP", "k", {"k"}, 1, "colSerial");

    // More records named than stored: refused with a message, the criteria unchanged.
    writeFilter(OneCriterion, 3);
    QString error;
    EXPECT_FALSE(tree.LoadFilterFromFile(layoutFile(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dump(tree.FilterValues), "KEEP|k|colSerial|1|k");

    // A criterion for a column the tree list does not have is skipped.
    TQelTreeFilterValues outside;
    // Neither the index 7 nor the name exists in this tree of two columns. The text itself is
    // valid, so the load still succeeds and takes the second criterion.
    outside.Add("ELEMENT_NAME", "Office", {"Office"}, 7, "colGone");
    outside.Add("ELEMENT_NAME", "Office", {"Office"}, 0, "colName");
    writeFilter(TQelFilterWrapper::WriteFilter(outside), 2);
    ASSERT_TRUE(tree.LoadFilterFromFile(layoutFile(), &error)) << error.toStdString();
    EXPECT_EQ(dump(tree.FilterValues), "KEEP|k|colSerial|1|k;ELEMENT_NAME|Office|colName|0|Office");
}

TEST(TreeFilterDropDown, ListsTheDistinctTextsOfTheFirstLevel)
{
    struct Case {
        const char *what;
        // With a node of kind pmeCUSTOM as the first top row, the list is taken from its children;
        // otherwise from the top rows.
        bool customRoot;
        bool caseInsensitive;
        bool hideAll;
        QStringList cells;
        QStringList rows;
    };
    // "b", "a", "", "b" and "  " give four items: the repeat is dropped, the empty and the blank
    // cell share "(None)", and "(All)" stands in front. When case is ignored, "x" and "X" both
    // become "X" and fall together; otherwise both are listed, "X" before "x".
    const Case cases[] = {
        {"distinct texts sorted, (None) second",
         false,
         false,
         false,
         {"b", "a", "", "b", "  "},
         {"(All)", "(None)", "a", "b"}},
        {"letter case makes two rows", false, false, false, {"x", "X"}, {"(All)", "X", "x"}},
        {"case insensitive: one row", false, true, false, {"x", "X"}, {"(All)", "X"}},
        {"only empty texts", false, false, false, {""}, {"(All)", "(None)"}},
        {"no (All) row", false, false, true, {"a"}, {"a"}},
        {"children of a custom first row", true, false, false, {"c2", "c1"}, {"(All)", "c1", "c2"}},
    };
    for (const Case &c : cases) {
        TQelTreeList tree;
        auto *column = new QelTreelistColumn(&tree);
        column->HideAllInFilter = c.hideAll;
        tree.Filter.SetCaseInsensitive(c.caseInsensitive);
        TdxTreeListNode *parent = nullptr;
        if (c.customRoot)
            parent = tree.AddNode(nullptr, "root", "root", pmeCUSTOM, 0, "root", nullptr, false, false, 0);
        int n = 0;
        for (const QString &cell : c.cells) {
            const QString uid = QString::number(++n);
            TdxTreeListNode *node =
                tree.AddNode(parent, uid, cell, pmeORGANIZATION, 0, uid, nullptr, false, false, 0);
            node->SetStrings(0, cell);
        }
        tree.FillFilterList(0, false);
        ASSERT_NE(tree.FilterDropDown, nullptr) << c.what;
        QStringList rows;
        for (int r = 0; r < tree.FilterDropDown->count(); ++r)
            rows << tree.FilterDropDown->item(r)->text();
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST_F(TreeFilter, AcceptingTheDropDownSetsOrDropsTheColumnsCriterion)
{
    tree.Columns(0)->SetDisableFilter(false);
    tree.LoadTree(nullptr, true);
    ASSERT_EQ(tree.Count(), 1);
    tree.FillFilterList(0, false);
    TQelTreeFilterPopupListBox *box = tree.FilterDropDown;
    ASSERT_EQ(box->count(), 2); // "(All)", "Org"

    box->CloseUp(true); // nothing ticked: nothing changes
    EXPECT_TRUE(tree.FilterIsEmpty());

    // Accepting stores a criterion built from the column's key, name and index, flags the column
    // and loads again; the row named "Org" passes its own text.
    box->Toggle(1);
    box->CloseUp(true);
    ASSERT_EQ(tree.FilterValues.Count(), 1);
    EXPECT_EQ(dump(tree.FilterValues), "ELEMENT_NAME|Org|colName|0|Org");
    EXPECT_EQ(tree.Columns(0)->FilterState, 2);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_TRUE(tree.StatusBarVisible());
    EXPECT_TRUE(tree.StatusBarHasButton());

    // Ticking again replaces the criterion rather than adding a second one.
    tree.FillFilterList(0, false);
    tree.FilterDropDown->Toggle(1);
    tree.FilterDropDown->CloseUp(true);
    EXPECT_EQ(tree.FilterValues.Count(), 1);

    tree.FillFilterList(0, false);
    tree.FilterDropDown->Toggle(0); // "(All)"
    tree.FilterDropDown->CloseUp(true);
    EXPECT_TRUE(tree.FilterIsEmpty());
    EXPECT_EQ(tree.Columns(0)->FilterState, 1);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_FALSE(tree.StatusBarVisible());

    // The status bar's button clears every criterion and rebuilds the tree.
    tree.FilterValues.Add("ELEMENT_NAME", "Nobody", {"Nobody"}, 0, "colName");
    // No row is named "Nobody", so the tree is empty and the row seen after the click must come
    // from the rebuild.
    tree.RefreshFromCache();
    EXPECT_EQ(tree.Count(), 0);
    tree.StatusButtonClick(false, QString());
    EXPECT_TRUE(tree.FilterIsEmpty());
    EXPECT_EQ(tree.Count(), 1);
}

TEST_F(TreeFilter, ALayoutFileKeepsTheCriteriaOnlyWhileThereAreAny)
{
    tree.LayoutChangedFlag = true; // only a changed layout is written
    tree.FilterValues.Add("ELEMENT_NAME", "Org", {"Org"}, 0, "colName");
    tree.SaveToIniFile(layoutFile());
    EXPECT_EQ(TIniFile(layoutFile()).ReadInteger("FILTER_INFO", "FilterCriteriaCount", 0), 1);
    EXPECT_GE(TIniFile(layoutFile()).ReadSections().size(), 2); // the layout sections are there too

    tree.ResetFilter();
    // Saving into the same file without criteria must also take out the section written before, or
    // the next load would bring the old filter back.
    tree.SaveToIniFile(layoutFile());
    EXPECT_FALSE(TIniFile(layoutFile()).SectionExists("FILTER_INFO"));
    TQelTreeList other;
    // A file without a filter is a successful load with nothing added, not an error.
    ASSERT_TRUE(other.LoadFilterFromFile(layoutFile()));
    EXPECT_TRUE(other.FilterIsEmpty());
}

namespace
{

// The cache of a server answer: top rows under a hidden root, each with a name and a code.
class AnswerBroker : public DispatchObject
{
public:
    explicit AnswerBroker(ServerNodePtr root) : m_root(std::move(root)) {}
    // Plays both the broker and its data: "getData" answers the object itself, whose "getRootNode"
    // gives the row tree. shared_from_this needs the object to be held by a shared_ptr, so the
    // tests create it with make_shared. Other calls get null.
    Variant invoke(const QString &member, DispatchKind, VariantArray &) override
    {
        if (member == QLatin1String("getData"))
            return Variant(shared_from_this());
        if (member == QLatin1String("getRootNode"))
            return Variant(m_root);
        return Variant::null();
    }

private:
    ServerNodePtr m_root;
};

// An empty code sets an empty CODE column, a null one leaves the column out; the rows differ, yet
// both must count as "(None)".
ServerNodePtr answerRow(int id, int type, const QString &name, const QString &code)
{
    auto data = std::make_shared<RowData>();
    data->set("ELEMENT_ID", QString::number(id));
    data->set("ELEMENT_NAME", name);
    data->set("TYPE_ID", QString::number(type));
    data->set("CHILD_COUNT", "0");
    if (!code.isNull())
        data->set("CODE", code);
    return ServerNode::make(data);
}

// Top rows: (type, name, code); a null code is a row without that column.
ServerNodePtr answerOf(const std::vector<std::tuple<int, QString, QString>> &rows)
{
    std::vector<ServerNodePtr> top;
    int id = 1;
    for (const auto &[type, name, code] : rows)
        top.push_back(answerRow(id++, type, name, code));
    ServerNodePtr root = answerRow(0, pmeCUSTOM, "root", QString());
    root->setChildren(std::move(top));
    return root;
}

// Walks the top level in display order and takes the stored cell text, so a blank name comes back
// as its blanks and not as "(None)".
QStringList shownNames(TQelTreeList &tree)
{
    QStringList names;
    for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNextSibling())
        names << n->Strings(0);
    return names;
}

// An employee tree with the filter on and two plain columns, names (colName) and codes (colCode);
// answers the codes column.
QelTreelistColumn *nameAndCodeColumns(TQelTreeList &tree)
{
    tree.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
    tree.BestFitAfterLoad = false;
    // Creation order sets the column index: names are 0 and codes 1, which the criteria in the
    // tests rely on.
    auto *name = new QelTreelistColumn(&tree);
    name->QelKey = "ELEMENT_NAME";
    name->setObjectName("colName");
    auto *code = new QelTreelistColumn(&tree);
    code->QelKey = "CODE";
    code->setObjectName("colCode");
    tree.Filter.SetActive(true);
    return code;
}

} // namespace

// Rows the criteria refuse on their server texts are left out before a node is made; the rows
// shown are the ones a node-by-node test keeps, also where a handler or a typed column takes part
// (the test then runs on the nodes).
TEST(TreeFilterLoad, RowsLeftOutOnTheirServerTextsAreTheOnesTheNodesFail)
{
    // Between them the rows have a code, an empty code, no CODE column and a blank name. The last
    // is of kind pmeCUSTOM, so "Eve" is expected in every case.
    const ServerNodePtr root = answerOf({{pmeRESOURCE, "Ann", "a1"},
                                         {pmeRESOURCE, "bob", "B2"},
                                         {pmeRESOURCE, "Cid", ""},
                                         {pmeRESOURCE, "Dan", QString()},
                                         {pmeRESOURCE, "  ", "a1"},
                                         {pmeCUSTOM, "Eve", "zz"}}); // never tested
    struct Case {
        const char *what;
        QStringList names, codes; // criteria; empty: none on that column
        int handler;              // 0 none, 1 a code column handler, 2 a node handler, 3 a deletion handler
        QStringList shown;
    };
    // The "!" is not in the server's answer: "a1" becomes "a1!" in the node's cell. Testing the
    // server texts would refuse every resource row there, so these cases pass when the test waits
    // for the nodes.
    const Case cases[] = {
        {"one plain criterion", {"Ann", "Cid"}, {}, 0, {"Ann", "Cid", "Eve"}},
        {"letter case ignored", {"BOB"}, {}, 0, {"bob", "Eve"}},
        {"empty and missing cells are (None)", {}, {"(None)"}, 0, {"Cid", "Dan", "Eve"}},
        {"blank names are (None)", {"(None)"}, {}, 0, {"  ", "Eve"}},
        {"every criterion must match", {"Ann", "bob"}, {"B2"}, 0, {"bob", "Eve"}},
        {"a column handler rewrites the cells", {}, {"a1!"}, 1, {"Ann", "  ", "Eve"}},
        {"a node handler rewrites the cells", {}, {"a1!"}, 2, {"Ann", "  ", "Eve"}},
        {"a deletion handler hears of every row left out", {"Ann"}, {}, 3, {"Ann", "Eve"}},
    };
    for (const Case &c : cases) {
        TQelTreeList tree;
        QelTreelistColumn *code = nameAndCodeColumns(tree);
        if (c.handler == 1)
            code->OverrideValueEx = [](QObject *, TdxTreeListNode *, QString &value) { value += "!"; };
        if (c.handler == 2)
            tree.OnAfterNodeInsert = [](TdxTreeListNode *node) {
                node->SetStrings(1, node->Strings(1) + "!");
            };
        int deleted = 0;
        if (c.handler == 3)
            tree.OnDeletion = [&deleted](TCustomdxTreeList *, TdxTreeListNode *) { ++deleted; };
        if (!c.names.isEmpty())
            tree.FilterValues.Add("ELEMENT_NAME", c.names.join(" or "), c.names, 0, "colName");
        if (!c.codes.isEmpty())
            tree.FilterValues.Add("CODE", c.codes.join(" or "), c.codes, 1, "colCode");
        // Checked after handlers and criteria are set, as the answer depends on them. With a
        // handler present the test on server texts must be off.
        EXPECT_EQ(tree.FilterReadsServerRows(), c.handler == 0) << c.what;
        tree.SetBroker(Variant(std::make_shared<AnswerBroker>(root)));
        tree.LoadFromCache = true;
        tree.RefreshFromCache();
        EXPECT_EQ(shownNames(tree), c.shown) << c.what;
        EXPECT_EQ(tree.AbsoluteCount(), c.shown.size()) << c.what;
        if (c.handler == 3) {
            // Of 6 rows "Ann" and "Eve" stay, so the handler must have heard of 4.
            EXPECT_EQ(deleted, 6 - c.shown.size()) << c.what;
        }
    }
}

// Each load looks the criteria's columns up as they stand then: a key changed, or a criterion
// moved to another column, between two refreshes counts at the next one.
TEST(TreeFilterLoad, EachRefreshTestsTheColumnsAsTheyStandThen)
{
    // Names and codes are crossed, so the name shown tells which column the criterion was tested
    // on.
    const ServerNodePtr root = answerOf({{pmeRESOURCE, "Ann", "Cid"}, {pmeRESOURCE, "Cid", "Ann"}});
    TQelTreeList tree;
    QelTreelistColumn *code = nameAndCodeColumns(tree);
    tree.SetBroker(Variant(std::make_shared<AnswerBroker>(root)));
    tree.LoadFromCache = true;
    tree.FilterValues.Add("CODE", "Ann", {"Ann"}, 1, "colCode");
    ASSERT_TRUE(tree.FilterReadsServerRows());

    tree.RefreshFromCache();
    EXPECT_EQ(shownNames(tree), QStringList{"Cid"});
    // The criterion still carries the key CODE, but the row test follows the column, whose key is
    // now another: "Ann" is looked for among the names.
    code->QelKey = "ELEMENT_NAME"; // the second column now shows the names
    tree.RefreshFromCache();
    EXPECT_EQ(shownNames(tree), QStringList{"Ann"});
    code->QelKey = "CODE";
    tree.FilterValues.Clear();
    tree.FilterValues.Add("ELEMENT_NAME", "Ann", {"Ann"}, 0, "colName");
    tree.RefreshFromCache();
    EXPECT_EQ(shownNames(tree), QStringList{"Ann"});
    // Outside a load the row test reads the columns itself.
    EXPECT_TRUE(tree.NodePassesFilter(Variant(), tree.TopNode()));
    // Changes the node's cell and not the cache, so the second result shows that the cell is read
    // afresh.
    tree.TopNode()->SetStrings(0, "Cid");
    EXPECT_FALSE(tree.NodePassesFilter(Variant(), tree.TopNode()));
}
