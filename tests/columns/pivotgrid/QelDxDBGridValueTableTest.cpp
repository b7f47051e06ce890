// Every typed column class of the data-aware grid loaded from the store, in four format settings (a
// "." form, a "," form, and the settings of the real en_US and de_DE locales), for five stored values
// (negative, fractional, with time, empty, unreadable): the text shown, that an editor opened and
// left changes nothing, that a typed value reaches the data set exactly and shows the same after the
// rows are rebuilt, and the group key and group sum of the column's cells.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypingTable.h"
#include "tests/support/ValueTableFormats.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Texts compared as std::string read plainly in a failure.
std::string str(const QString &text)
{
    return text.toStdString();
}
std::string str(const QStringList &texts)
{
    return "[" + texts.join(QStringLiteral("][")).toStdString() + "]";
}

namespace
{
const QString ValueKey = QStringLiteral("DESCRIPTION");
const QString NameKey = QStringLiteral("ELEMENT_NAME");

using namespace valuetable;

struct ClassRow {
    const char *name;
    std::function<void(TdxTreeListColumn *)> setUp;
    // Shown for the stored values Negative, Fractional, WithTime and Empty; Unreadable shows nothing.
    std::array<QString, 4> shown;
    // The data set's text of the loaded Fractional value, and the typed case: what the user types,
    // what then is in the data set, what the cell shows (before and after the rows are rebuilt).
    QString loaded;
    QString typed;
    QString kept;
    QString shownThen;
    // The group keys of the loaded Negative and Fractional values in text order, and the group row's
    // sum of the two cells; empty: the column's group rows show no sum.
    QString key;
    QString sum;
};

const QString Stamp = QStringLiteral("2024-03-05 13:14:15");
// Shown for a stored value the column cannot read: the load ends with EConvertError.
const QString Refused = QStringLiteral("<refused>");

std::vector<ClassRow> classRows()
{
    const auto none = [](TdxTreeListColumn *) {};
    const std::array<QString, 4> asStored{"-1234.5", "12.5", Stamp, ""};
    const auto text = [&](const char *name, const char *typed) {
        return ClassRow{name, none, asStored, "12.5", typed, typed, typed, "-1234.5;12.5", ""};
    };
    const auto untyped = [&](const char *name) {
        return ClassRow{name, none, asStored, "12.5", "", "", "", "-1234.5;12.5", ""};
    };
    // Without items a pick cell shows the stored index; an empty one is index 0.
    const auto pick = [&](const char *name) {
        return ClassRow{name, none, {"-1234.5", "12.5", Stamp, "0"}, "12.5", "", "", "", "-1234.5;12.5", ""};
    };
    // Image cells show the description of their image, hour cells a "minutes#minutes per day" value:
    // these values have none.
    const auto noDisplay = [&](const char *name) {
        return ClassRow{name, none, {"", "", "", ""}, "12.5", "", "", "", "-1234.5;12.5", ""};
    };
    return {
        text("TQelGridColumn", "free text"),
        text("TQelGridButtonColumn", "label"),
        {"TQelGridDateTimeColumn",
         none,
         {"-1234.5", "12.5",
          "03/05/2024|05.03.2024|3/5/24|05.03.24|05/03/2024|05.03.2024|5\u200F/3\u200F/2024|5/3/24|"
          "5.03.2024|2024/3/5",
          ""},
         "12.5",
         "",
         "",
         "",
         "-1234.5;12.5",
         ""},
        untyped("TQelGridCalcColumn"),
        untyped("TQelGridCheckColumn"),
        {"TQelGridCurrencyColumn",
         none,
         {"{N:-1,234.50}", "{N:12.50}", Refused, ""},
         "12.50",
         "{N:99.5}",
         "{N:99.50}",
         "{N:99.50}",
         "-1234.5;12.5",
         "{N:-1222.00}"},
        {"TQelGridDataFieldColumn",
         [](TdxTreeListColumn *c) {
             auto *field = static_cast<TQelGridDataFieldColumn *>(c);
             field->SetQelDataFieldType(0);
         },
         asStored, "12.5", "", "", "", "-1234.5;12.5", ""},
        {"TQelGridDateColumn",
         none,
         {"", "",
          "03/05/2024|05.03.2024|3/5/24|05.03.24|05/03/2024|05.03.2024|5\u200F/3\u200F/2024|5/3/24|"
          "5.03.2024|2024/3/5",
          ""},
         "",
         "",
         "",
         "",
         ";",
         ""},
        text("TQelGridHyperLinkColumn", "http://q"),
        noDisplay("TQelGridImageColumn"),
        text("TQelGridMaskColumn", "abc"),
        text("TQelGridMemoColumn", "note"),
        pick("TQelGridPickColumn"),
        pick("TQelGridSubsetPickColumn"),
        untyped("TQelGridSpinColumn"),
        noDisplay("TQelGridHourColumn"),
        untyped("TQelGridTimeColumn"),
        text("TQelGridTranslatedColumn", "word"),
        {"TQelGridPercentColumn",
         none,
         {"{N:-12.3} %", "{N:0.1} %", Refused, ""},
         "{N:12.5}",
         "",
         "",
         "",
         "-1234.5;12.5",
         "{N:-12.2} %"},
        text("TQelGridRTFColumn", "rich"),
        {"TQelGridMultyColumn", none, {"", "", "", ""}, "", "", "", "", ";", ""},
        noDisplay("TQelGridNewColumn"),
        {"TQelGridCalculatedColumn",
         none,
         {"{N:-1,234.50}", "{N:12.50}", Refused, ""},
         "12.50",
         "",
         "",
         "",
         "-1234.5;12.5",
         "{N:-1222.00}"},
        noDisplay("TQelGridCalculatedImageColumn"),
        {"TQelGridNumericColumn",
         none,
         {"{N:-1235}", "{N:13}", Refused, ""},
         "12.50",
         "{N:7}",
         "7",
         "{N:7}",
         "-1234.5;12.5",
         "{N:-1222}"},
        text("TQelGridAttributeColumn", "attr"),
    };
}

class GridValueTable : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
    }

    void store(const QString &value)
    {
        BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &s) { s.setValue(folder, ValueKey, value); });
    }

    QString stored()
    {
        return BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value(ValueKey); });
    }

    void typeIntoGrid();

    QString folder;
};

// A grid over a data set that loads the store's elements with a name column and the column under test.
struct Grid {
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    TQelGridColumn *name = nullptr;
    TdxTreeListColumn *column = nullptr;
    QStringList updates;

    explicit Grid(const ClassRow &row)
    {
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
        grid.WithCache = false;
        grid.QelBroker = storekinds::pebFINSYS_COMPLEXWBS;
        grid.Editable = true;
        name = static_cast<TQelGridColumn *>(add("TQelGridColumn", NameKey));
        column = add(row.name, ValueKey);
        row.setUp(column);
        grid.OnUpdateEx = [this](QObject *, TdxTreeListNode *, int, const QString &text) { updates << text; };
        grid.resize(600, 300);
        grid.show();
    }

    TdxTreeListColumn *add(const char *className, const QString &key)
    {
        TdxTreeListColumn *c = CreateColumnOfClass(QString::fromLatin1(className), &grid);
        c->SetName(QStringLiteral("col") + key);
        dynamic_cast<TQelColumnKeyRights *>(c)->QelKey = key;
        dynamic_cast<TdxDBGridColumnLink *>(c)->FieldName = QStringLiteral("fld") + key;
        data.AddField(QStringLiteral("fld") + key, ftString, 100);
        return c;
    }

    int record() const
    {
        const int name = data.FindField(QStringLiteral("fld") + NameKey)->Index();
        for (int i = 0; i < data.RecordCount(); ++i)
            if (data.RecordText(i, name) == u"Folder")
                return i;
        return -1;
    }
    QString recordText() const
    {
        const int r = record();
        return r < 0 ? QStringLiteral("<no row>")
                     : data.RecordText(r, data.FindField(QStringLiteral("fld") + ValueKey)->Index());
    }
    // Loads the grid grouped by name and answers the group row of the "Folder" elements.
    TdxTreeListNode *loadGroupedByName()
    {
        grid.LoadGrid(nullptr, false, false);
        name->SetGroupIndex(0);
        grid.ApplyPendingRefresh();
        return folderGroup();
    }
    TdxTreeListNode *folderGroup() const
    {
        for (int i = 0; i < grid.Count(); ++i)
            if (grid.Items(i)->Strings(0) == u"Folder")
                return grid.Items(i);
        return nullptr;
    }
    TdxTreeListNode *node() const
    {
        for (int i = 0; i < grid.Count(); ++i)
            if (grid.RecordIndexOf(grid.Items(i)) == record())
                return grid.Items(i);
        return nullptr;
    }
    QString shown() const
    {
        TdxTreeListNode *n = node();
        return n ? grid.CellDisplayText(n, column->Index()) : QStringLiteral("<no node>");
    }
};

} // namespace

TEST_F(GridValueTable, EveryGridColumnClassKeepsStoredValuesInEveryFormat)
{
    const std::vector<ClassRow> rows = classRows();
    QSet<QString> covered;
    for (const ClassRow &row : rows)
        covered << QString::fromLatin1(row.name);
    for (const TQelColumnClassRow &registered : QelColumnClassRows())
        if (registered.Family == cfGrid) {
            EXPECT_TRUE(covered.contains(QString::fromLatin1(registered.Name))) << registered.Name;
        }

    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const ClassRow &row : rows) {
            for (int value = Negative; value <= Unreadable; ++value) {
                SCOPED_TRACE(std::string(settings.name) + " " + row.name + " stored " +
                             StoredTexts[value].toStdString());
                Grid g(row);
                if (value == Unreadable) {
                    // The grid's rows carry no rights of their own: the column's rule hides the value.
                    auto *rules = dynamic_cast<IQelColumnValues *>(g.column);
                    ASSERT_TRUE(rules);
                    TQelCellValueContext context;
                    context.Readable = false;
                    context.Sender = &g.grid;
                    QString text = StoredTexts[value];
                    rules->ServerToCell(context, text);
                    EXPECT_EQ(str(text), str(QString()));
                    continue;
                }
                store(StoredTexts[value]);
                if (row.shown[size_t(value)] == Refused) {
                    EXPECT_THROW(g.grid.LoadGrid(nullptr, false, false), EConvertError);
                    EXPECT_EQ(str(stored()), str(StoredTexts[value]));
                    continue;
                }
                g.grid.LoadGrid(nullptr, false, false);
                ASSERT_GE(g.record(), 0);
                EXPECT_EQ(str(g.shown()), str(expand(row.shown[size_t(value)], s, settings.fs)));
                const QString loaded = g.recordText();
                if (value == Fractional) {
                    EXPECT_EQ(str(loaded), str(expand(row.loaded, s, settings.fs)));
                }

                // Opened by F2 and left by Return: nothing changes, nothing is handed on.
                // A hidden column (a multi-type column of no type) no key reaches.
                const testsupport::KeyPress press = testsupport::keysToView(g.grid);
                const bool reached = testsupport::keyToCell(g.grid, g.node(), g.column->Index(), press);
                EXPECT_EQ(reached, g.column->Visible());
                if (reached)
                    QTest::keyClick(g.grid.View(), Qt::Key_F2);
                if (g.grid.Editing())
                    QTest::keyClick(g.grid.InplaceEditor()->Widget(), Qt::Key_Return);
                EXPECT_FALSE(g.grid.Editing());
                EXPECT_EQ(str(g.updates), str(QStringList()));
                EXPECT_EQ(str(g.recordText()), str(loaded));
                EXPECT_EQ(str(g.shown()), str(expand(row.shown[size_t(value)], s, settings.fs)));
                EXPECT_EQ(str(stored()), str(StoredTexts[value]));

                if (value != Fractional || row.typed.isEmpty())
                    continue;
                ASSERT_TRUE(testsupport::keyToCell(g.grid, g.node(), g.column->Index(), press));
                QTest::keyClick(g.grid.View(), Qt::Key_F2);
                ASSERT_TRUE(g.grid.Editing());
                QWidget *editor = g.grid.InplaceEditor()->Widget();
                g.grid.InplaceEditor()->SelectAll();
                QTest::keyClick(editor, Qt::Key_Delete);
                testsupport::typeKeys(editor, expand(row.typed, s, settings.fs));
                g.grid.PostEditor();
                const QString kept = expand(row.kept, s, settings.fs);
                EXPECT_EQ(str(g.updates), str(QStringList{kept}));
                EXPECT_EQ(str(g.recordText()), str(kept));
                const QString shownThen = expand(row.shownThen, s, settings.fs);
                EXPECT_EQ(str(g.shown()), str(shownThen));
                g.grid.RefreshRows();
                g.grid.ApplyPendingRefresh();
                EXPECT_EQ(str(g.shown()), str(shownThen));
            }
        }
    }
}

TEST_F(GridValueTable, GroupKeysAndGroupSumsOfEveryGridColumnClass)
{
    // Two elements of one name, holding the negative and the fractional value, make one group.
    store(StoredTexts[Negative]);
    const QString second =
        insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", storekinds::pmeFOLDER);
    BrokerTestHooks::OnStore(
        storePath(), [&](EmbeddedStore &s) { s.setValue(second, ValueKey, StoredTexts[Fractional]); });
    const std::vector<ClassRow> rows = classRows();
    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const ClassRow &row : rows) {
            SCOPED_TRACE(std::string(settings.name) + " " + row.name);
            Grid g(row);
            TdxTreeListNode *group = g.loadGroupedByName();
            ASSERT_TRUE(group);
            ASSERT_EQ(group->Count(), 2);
            QStringList keys;
            for (int i = 0; i < group->Count(); ++i)
                keys << g.grid.GetSortValue(group->Items(i), g.column->Index()).toString();
            keys.sort();
            EXPECT_EQ(str(keys.join(u';')), str(expand(row.key, s, settings.fs)));
            if (auto *summary = dynamic_cast<TQelGridSummarySettings *>(g.column)) {
                summary->SummaryGroupType = dstCustomSum;
                EXPECT_EQ(str(g.grid.GetGroupRowText(g.column->Index(), group)),
                          str(expand(row.sum, s, settings.fs)));
            }
        }
    }
}

// Two elements of one name grouped, holding one date or two: of every grid column class only the
// date column draws the group row of two dates grey, and only it opens the group row of one shared
// date for an edit that reaches both rows.
TEST_F(GridValueTable, OnlyTheDateColumnGreysAndEditsTheDatesOfAGroupRow)
{
    const QString second =
        insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", storekinds::pmeFOLDER);
    const QString DateClass = QStringLiteral("TQelGridDateColumn");
    const QString TypedDate = QStringLiteral(
        "04/01/2024|01.04.2024|4/1/24|01.04.24|01/04/2024|01.04.2024|1\u200F/4\u200F/2024|1/4/24|"
        "1.04.2024|2024/4/1");
    const std::vector<ClassRow> rows = classRows();
    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const bool mixed : {false, true}) {
            for (const ClassRow &row : rows) {
                SCOPED_TRACE(std::string(settings.name) + " " + row.name +
                             (mixed ? " two dates" : " one date"));
                const bool dated = QString::fromLatin1(row.name) == DateClass;
                // A class that refuses a timestamp holds numbers instead.
                const bool numbers = row.shown[WithTime] == Refused;
                const QString first = numbers ? StoredTexts[Fractional] : Stamp;
                store(first);
                const QString other = !mixed    ? first
                                      : numbers ? StoredTexts[Negative]
                                                : QStringLiteral("2024-04-02 08:00:00");
                BrokerTestHooks::OnStore(storePath(),
                                         [&](EmbeddedStore &s) { s.setValue(second, ValueKey, other); });
                Grid g(row);
                EXPECT_EQ(g.column->setProperty("EditableInGroupLevel", true), dated);
                if (auto *summary = dynamic_cast<TQelGridSummarySettings *>(g.column))
                    summary->SummaryGroupType = dstCustomMax;
                TdxTreeListNode *group = g.loadGroupedByName();
                ASSERT_TRUE(group);
                ASSERT_EQ(group->Count(), 2);
                const int column = g.column->Index();

                // Drawn as the grid draws it: the group text first, then the column's own step.
                QString text = g.grid.GetGroupRowText(column, group);
                QImage image(120, 20, QImage::Format_ARGB32);
                QPainter painter(&image);
                QColor colour = Qt::white, fontColour = Qt::black;
                QFont font;
                Qt::Alignment alignment = Qt::AlignLeft;
                bool done = false;
                g.column->DoCustomDrawCell(painter, image.rect(), group, false, false, text, colour, font,
                                           fontColour, alignment, done);
                EXPECT_EQ(fontColour != QColor(Qt::black), dated && mixed) << str(fontColour.name());

                // The group row's cell reached by keys (a hidden column by none); F2 opens it where the
                // group level edits.
                const bool reached =
                    testsupport::keyToCell(g.grid, group, column, testsupport::keysToView(g.grid));
                EXPECT_EQ(reached, g.column->Visible());
                if (reached)
                    QTest::keyClick(g.grid.View(), Qt::Key_F2);
                const bool opened = g.grid.Editing();
                EXPECT_EQ(opened, dated && !mixed);
                if (!opened)
                    continue;
                const QString typed = expand(TypedDate, s, settings.fs);
                g.grid.InplaceEditor()->SetText(typed);
                EXPECT_TRUE(g.grid.PostEditor());
                EXPECT_EQ(g.updates.size(), 1);
                const int field = g.data.FindField(QStringLiteral("fld") + ValueKey)->Index();
                ASSERT_EQ(g.data.RecordCount(), 2);
                EXPECT_EQ(str(g.data.RecordText(0, field)), str(g.data.RecordText(1, field)));
                group = g.folderGroup();
                EXPECT_EQ(str(g.grid.GetGroupRowText(column, group)), str(typed));
            }
        }
    }
}

// A grid loaded again after the server's value was emptied shows every class's empty cell: no
// former value lingers in the rebuilt rows.
TEST_F(GridValueTable, AValueEmptiedOnTheServerShowsEmptyAfterAReload)
{
    const std::vector<ClassRow> rows = classRows();
    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const ClassRow &row : rows) {
            SCOPED_TRACE(std::string(settings.name) + " " + row.name);
            Grid g(row);
            store(StoredTexts[Negative]);
            g.grid.LoadGrid(nullptr, false, false);
            EXPECT_EQ(str(g.shown()), str(expand(row.shown[Negative], s, settings.fs)));
            store(StoredTexts[Empty]);
            g.grid.LoadGrid(nullptr, false, false);
            EXPECT_EQ(str(g.shown()), str(expand(row.shown[Empty], s, settings.fs)));
        }
    }
}

// Typing into every typed column class of the grid with real key events, with the immediate editor
// on (the first key typed on the grid opens the editor) and off (F2 opens it), in the four session
// format settings, ended by Enter, Tab, a click on another row or below the rows. The grid's edits
// go to its data set (nothing of the program hands them on to the store): each case follows the
// typed text into the data set's record, and checks that the store is left as it was.
namespace
{
using namespace typingtable;

struct GridTypingCase {
    const char *name;
    const char *className;
    QString stored; // the server text before
    QString keys;   // "a|b|c|d|e" per format settings (e: a French desktop), {N:...} a local number
    QString kept;   // the data set's text after, or Refused
    std::vector<Ending> endings = {Ending::Enter, Ending::Tab, Ending::OtherRow, Ending::EmptyArea};
    std::function<void(TdxTreeListColumn *)> setUp = [](TdxTreeListColumn *) {};
};

// The expected value of a case whose keys are not taken: the data set keeps what it loaded, unasked.
const QString Untaken = QStringLiteral("<untaken>");
const auto typedDates = [](TdxTreeListColumn *c) {
    static_cast<TQelGridDateColumn *>(c)->AllowKeyEdit = true;
};
// The keys of a case that picks the next item of a list with the Down key.
const QString Down = QStringLiteral("<down>");
const std::vector<Ending> allEndings = {Ending::Enter, Ending::Tab, Ending::OtherRow, Ending::EmptyArea};
const auto threeItems = [](TdxTreeListColumn *c) {
    static_cast<TQelGridPickColumn *>(c)->Items = {"A", "B", "C"};
};
// A page hands the subset pick its own list for the column's key.
const auto pageItems = [](TdxTreeListColumn *c) {
    static_cast<TQelGridSubsetPickColumn *>(c)->GetColumnData = [](QObject *, const QString &key,
                                                                   std::unique_ptr<QStringList> &list) {
        list = std::make_unique<QStringList>(key == ValueKey ? QStringList{"X", "Y"} : QStringList{});
    };
};

std::vector<GridTypingCase> gridTypingCases()
{
    const QString stamp = QStringLiteral("2024-03-05 13:14:15");
    std::vector<GridTypingCase> cases;
    for (const char *text :
         {"TQelGridColumn", "TQelGridButtonColumn", "TQelGridHyperLinkColumn", "TQelGridMaskColumn",
          "TQelGridMemoColumn", "TQelGridTranslatedColumn", "TQelGridRTFColumn", "TQelGridAttributeColumn"}) {
        cases.push_back({"text", text, "12.5", "abc", "abc"});
        cases.push_back({"text emptied", text, "12.5", Emptied, ""});
    }
    cases.insert(
        cases.end(),
        {
            {"digit", "TQelGridCalcColumn", "12.5", "7", "7"},
            {"digit", "TQelGridSpinColumn", "12.5", "3", "3"},
            {"negative", "TQelGridSpinColumn", "12.5", "-5", "-5", {Ending::Enter, Ending::Tab}},
            {"digit", "TQelGridCurrencyColumn", "12.5", "3", "{N:3.00}"},
            {"negative",
             "TQelGridCurrencyColumn",
             "12.5",
             "{N:-5.5}",
             "{N:-5.50}",
             {Ending::Enter, Ending::Tab}},
            {"negative thousands",
             "TQelGridCurrencyColumn",
             "12.5",
             "{N:-1234.5}",
             "{N:-1,234.50}",
             {Ending::Enter}},
            {"digit", "TQelGridNumericColumn", "12.5", "7", "7"},
            {"negative", "TQelGridNumericColumn", "12.5", "-5", "-5", {Ending::Enter, Ending::Tab}},
            // The column shows no decimals; the data set keeps the number typed, in the server's form.
            {"negative fraction", "TQelGridNumericColumn", "12.5", "{N:-5.5}", "-5.5", {Ending::Enter}},
            {"fraction past the decimals shown",
             "TQelGridNumericColumn",
             "12.5",
             "{N:0.25}",
             "0.25",
             {Ending::Enter}},
            {"digit", "TQelGridCalculatedColumn", "12.5", "3", "{N:3.00}"},
            {"digit", "TQelGridPercentColumn", "1250", "3", "300"},
            {"date in the user's form",
             "TQelGridDateColumn",
             stamp,
             "04/01/2024|01.04.2024|2024-04-01|2024-04-01|2024-04-01|2024-04-01|2024-04-01|2024-04-01|"
             "2024-04-01|2024-04-01",
             "2024-04-01",
             {Ending::Enter, Ending::Tab, Ending::OtherRow, Ending::EmptyArea},
             typedDates},
            {"date in the server's form",
             "TQelGridDateColumn",
             stamp,
             "2024-04-01",
             "2024-04-01",
             {Ending::Enter},
             typedDates},
            {"date emptied", "TQelGridDateColumn", stamp, Emptied, "", {Ending::Enter}, typedDates},
            {"date garbage",
             "TQelGridDateColumn",
             stamp,
             "abc",
             typingtable::Refused,
             {Ending::Enter, Ending::Tab, Ending::OtherRow},
             typedDates},
            {"date past the month's end",
             "TQelGridDateColumn",
             stamp,
             "2024-02-30",
             typingtable::Refused,
             {Ending::Enter},
             typedDates},
            {"date typed while pick-only",
             "TQelGridDateColumn",
             stamp,
             "04/01/2024",
             Untaken,
             {Ending::Enter}},
            {"date-time digit", "TQelGridDateTimeColumn", stamp, "3", "3"},
            {"time digit", "TQelGridTimeColumn", stamp, "3", "3"},
            {"hour digit", "TQelGridHourColumn", "90", "3", "3"},
            {"pick", "TQelGridPickColumn", "1", NoKeys, "1", {Ending::Enter}},
            {"subset pick", "TQelGridSubsetPickColumn", "1", NoKeys, "1", {Ending::Enter}},
            {"item picked by its letter", "TQelGridPickColumn", "1", "C", "C", allEndings, threeItems},
            {"next item picked", "TQelGridPickColumn", "1", Down, "C", {Ending::Enter}, threeItems},
            {"subset item picked by its letter", "TQelGridSubsetPickColumn", "S", "F", "F", allEndings},
            {"subset item of the page's list",
             "TQelGridSubsetPickColumn",
             "S",
             "Y",
             "Y",
             {Ending::Enter},
             pageItems},
            {"data field", "TQelGridDataFieldColumn", "1", "2", "2"},
            {"multi", "TQelGridMultyColumn", "1", NoKeys, "1", {Ending::Enter}},
            {"check", "TQelGridCheckColumn", "False", NoKeys, "False", {Ending::EmptyArea}},
            {"image", "TQelGridImageColumn", "1", NoKeys, "1", {Ending::EmptyArea}},
            {"new", "TQelGridNewColumn", "1", NoKeys, "1", {Ending::EmptyArea}},
            {"calculated image", "TQelGridCalculatedImageColumn", "1", NoKeys, "1", {Ending::EmptyArea}},
        });
    return cases;
}

QWidget *keyTarget(TQelDxDBGrid &grid)
{
    return grid.Editing() ? grid.InplaceEditor()->Widget() : grid.View();
}

void click(TQelDxDBGrid &grid, const QPoint &inGrid)
{
    QWidget *viewport = grid.View()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid, inGrid));
}
} // namespace

TEST_F(GridValueTable, TypedKeysReachTheDataSetAsTypedOrAreRefusedWithTheEditorOpen)
{
    const std::vector<GridTypingCase> cases = gridTypingCases();
    QSet<QString> covered;
    for (const GridTypingCase &row : cases)
        covered << QString::fromLatin1(row.className);
    for (const TQelColumnClassRow &registered : QelColumnClassRows())
        if (registered.Family == cfGrid) {
            EXPECT_TRUE(covered.contains(QString::fromLatin1(registered.Name))) << registered.Name;
        }
    typeIntoGrid();
}

void GridValueTable::typeIntoGrid()
{
    insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Other", storekinds::pmeFOLDER);
    TDialogScript dialogs;
    closeUnscriptedDialogs(dialogs);
    const std::vector<GridTypingCase> cases = gridTypingCases();
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const GridTypingCase &row : cases) {
            for (const bool immediate : {false, true}) {
                for (const Ending ending : row.endings) {
                    const QString keys =
                        row.keys == Emptied || row.keys == Down ? row.keys : expand(row.keys, s, settings.fs);
                    SCOPED_TRACE(std::string(settings.name) + ", " + row.className + " " + row.name +
                                 ", typed \"" + keys.toStdString() + "\", " +
                                 (immediate ? "immediate editor, " : "") + endingName(ending));
                    store(row.stored);
                    Grid g(ClassRow{row.className, row.setUp, {}, {}, {}, {}, {}, {}, {}});
                    if (immediate)
                        g.grid.SetGridOptions(g.grid.GridOptions() | egoImmediateEditor);
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
                    g.grid.LoadGrid(nullptr, false, false);
                    TdxTreeListNode *node = g.node();
                    ASSERT_TRUE(node);
                    TdxTreeListNode *otherNode = nullptr;
                    for (int i = 0; i < g.grid.Count(); ++i)
                        if (g.grid.Items(i) != node)
                            otherNode = g.grid.Items(i);
                    ASSERT_TRUE(otherNode);
                    const QString loaded = g.recordText();
                    if (!g.column->Visible()) {
                        // A multi-type column of no type is hidden: no key reaches its cell.
                        EXPECT_TRUE(keys.isEmpty());
                        EXPECT_FALSE(testsupport::keyToCell(g.grid, node, g.column->Index(),
                                                            testsupport::keysToView(g.grid)));
                        EXPECT_EQ(str(g.recordText()), str(loaded));
                        continue;
                    }
                    ASSERT_TRUE(testsupport::keyToCell(g.grid, node, g.column->Index(),
                                                       testsupport::keysToView(g.grid)));
                    dialogs.ClearRecord();

                    if (keys.isEmpty() || keys == Emptied || keys == Down || !immediate)
                        QTest::keyClick(g.grid.View(), Qt::Key_F2);
                    if (keys == Down) {
                        QTest::keyClick(keyTarget(g.grid), Qt::Key_Down);
                    } else if (keys == Emptied) {
                        ASSERT_TRUE(g.grid.Editing());
                        g.grid.InplaceEditor()->SelectAll();
                        QTest::keyClick(keyTarget(g.grid), Qt::Key_Delete);
                    } else {
                        for (const QChar c : keys)
                            testsupport::typeKeys(keyTarget(g.grid), QString(c));
                    }
                    if (!g.grid.Editing()) {
                        // A cell without an editor (a multi-type cell of no type) only keeps its value.
                        EXPECT_TRUE(keys.isEmpty()) << "no editor open";
                        EXPECT_EQ(str(g.recordText()), str(loaded));
                        continue;
                    }
                    switch (ending) {
                    case Ending::Enter:
                        QTest::keyClick(keyTarget(g.grid), Qt::Key_Return);
                        break;
                    case Ending::Tab:
                        QTest::keyClick(keyTarget(g.grid), Qt::Key_Tab);
                        break;
                    case Ending::OtherRow:
                        click(g.grid, g.grid.CellRect(otherNode, g.column->Index()).center());
                        break;
                    case Ending::EmptyArea:
                        // The grid keeps its editor open with what was typed; Enter then ends it.
                        click(g.grid, QPoint(g.grid.CellRect(node, g.column->Index()).center().x(),
                                             g.grid.height() - 8));
                        QCoreApplication::processEvents();
                        EXPECT_TRUE(g.grid.Editing());
                        EXPECT_EQ(str(g.recordText()), str(loaded));
                        if (g.grid.Editing())
                            QTest::keyClick(keyTarget(g.grid), Qt::Key_Return);
                        break;
                    case Ending::OwnCell:
                        click(g.grid, g.grid.CellRect(node, g.column->Index()).center());
                        break;
                    }
                    QCoreApplication::processEvents();
                    if (row.kept == typingtable::Refused) {
                        EXPECT_TRUE(g.grid.Editing()) << "a refused text keeps its editor open";
                        EXPECT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
                        EXPECT_EQ(str(g.recordText()), str(loaded));
                    } else {
                        EXPECT_FALSE(g.grid.Editing() && g.grid.FocusedNode() == g.node());
                        EXPECT_TRUE(dialogs.Shown().isEmpty());
                        EXPECT_EQ(str(g.recordText()),
                                  str(row.kept == Untaken ? loaded : expand(row.kept, s, settings.fs)));
                    }
                    EXPECT_EQ(str(stored()), str(row.stored)) << "the grid's edits stay in its data set";
                    g.grid.HideEditor();
                }
            }
        }
    }
}

// A paste, an input method's composition over the selected text and its bare commit (no pre-edit)
// pass the editor's check as typed keys do: what is no number beeps and leaves the cell's value, a
// number on its way ("-") is refused with the editor open when the edit ends, and a number reaches the
// data set as typed keys would bring it.
TEST_F(GridValueTable, APastedOrCommittedTextIsCheckedAsTypedKeysAre)
{
    insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Other", storekinds::pmeFOLDER);
    TDialogScript dialogs;
    closeUnscriptedDialogs(dialogs);
    // The editor took nothing: the loaded value stays. Refused: the editor stays open with the text.
    const QString Loaded = QStringLiteral("<loaded>");
    const struct {
        const char *className;
        const char *text; // "." first stands for the desktop's decimal separator
        QString kept;     // as in the typing table, Loaded or Refused
    } cases[] = {
        {"TQelGridCurrencyColumn", "abc", Loaded},
        {"TQelGridCurrencyColumn", "-", typingtable::Refused},
        {"TQelGridCalculatedColumn", "-", typingtable::Refused},
        {"TQelGridNumericColumn", "-", typingtable::Refused},
        {"TQelGridPercentColumn", "-", typingtable::Refused},
        {"TQelGridCurrencyColumn", "{N:12.5}", "{N:12.50}"},
        {"TQelGridCurrencyColumn", ".5", "{N:0.50}"},
        {"TQelGridCalculatedColumn", "abc", Loaded},
        {"TQelGridNumericColumn", "abc", Loaded},
        {"TQelGridNumericColumn", "{N:-5.5}", "-5.5"},
        {"TQelGridPercentColumn", "abc", Loaded},
        {"TQelGridPercentColumn", "3", "300"},
        // the form's own grouping, read as the check reads it: never 0
        {"TQelGridNumericColumn", "{N:1,234.5}", "1234.5"},
        {"TQelGridPercentColumn", "{N:1,234.5}", "123450"},
    };
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const auto &row : cases) {
            for (const typingtable::Entry entry :
                 {typingtable::Entry::Paste, typingtable::Entry::InputMethod, typingtable::Entry::Commit}) {
                QString text = expand(QString::fromUtf8(row.text), s, settings.fs);
                if (text.startsWith(u'.'))
                    text.replace(0, 1, settings.fs.DecimalSeparator);
                SCOPED_TRACE(std::string(settings.name) + ", " + row.className + " " +
                             typingtable::entryName(entry) + " \"" + text.toStdString() + "\"");
                store("12.5");
                Grid g(ClassRow{row.className, [](TdxTreeListColumn *) {}, {}, {}, {}, {}, {}, {}, {}});
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.grid));
                g.grid.LoadGrid(nullptr, false, false);
                TdxTreeListNode *node = g.node();
                ASSERT_TRUE(node);
                const QString loaded = g.recordText();
                ASSERT_TRUE(
                    testsupport::keyToCell(g.grid, node, g.column->Index(), testsupport::keysToView(g.grid)));
                QTest::keyClick(g.grid.View(), Qt::Key_F2);
                ASSERT_TRUE(g.grid.Editing());
                QWidget *edit = g.grid.InplaceEditor()->Widget();
                g.grid.InplaceEditor()->SelectAll();
                dialogs.ClearRecord();
                testsupport::BeepCounter beeps;
                typingtable::enterText(edit, entry, text);
                QTest::keyClick(keyTarget(g.grid), Qt::Key_Return);
                QCoreApplication::processEvents();
                EXPECT_EQ(g.grid.Editing(), row.kept == typingtable::Refused);
                if (row.kept == typingtable::Refused) {
                    EXPECT_GE(beeps.count, 1) << "a refusal beeps";
                    EXPECT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
                    EXPECT_TRUE(!dialogs.Shown().isEmpty() && dialogs.Shown().first().Message.contains(text));
                    EXPECT_EQ(str(g.recordText()), str(loaded));
                    auto *line = qobject_cast<QLineEdit *>(edit);
                    if (!line)
                        line = edit->findChild<QLineEdit *>();
                    if (g.grid.Editing() && line) {
                        EXPECT_EQ(line->text(), text) << "the text stays as typed";
                    }
                } else if (row.kept == Loaded) {
                    EXPECT_TRUE(dialogs.Shown().isEmpty());
                    EXPECT_GE(beeps.count, 1) << "a refused text beeps";
                    EXPECT_EQ(str(g.recordText()), str(loaded));
                } else {
                    EXPECT_EQ(beeps.count, 0);
                    EXPECT_EQ(str(g.recordText()), str(expand(row.kept, s, settings.fs)));
                }
                g.grid.HideEditor();
            }
        }
    }
}
