// Every typed column class of the tree list against the store, in four format settings (a "."
// form, a "," form, and the settings of the real en_US and de_DE locales), for five stored values
// (negative, fractional, with time, empty, unreadable): the text shown, that an editor opened and
// left sends nothing, that a typed value reaches the store exactly, and that a reload shows the same.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/QelReportLinkLook.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "core/QelSecurity.h"
#include "platform/printing/dxPSTLLnk.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TreeListColumnFactory.h"
#include "tests/support/ValueTableFormats.h"
#include "treelist/QelTreeList.h"
#include "treelist/hints/QelHintControl.h"
#include "ui/controls/QelDataFieldLists.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Both the direct writes to the store and the columns under test use this key, so what a test
// stores is what the column shows. ELEMENT_NAME belongs to the plain name column that is added
// beside them.
const QString TableValueKey = QStringLiteral("DESCRIPTION");

using namespace valuetable;

// Keys sends key presses to the editor's widget, Choice sets the editor's text as picking from a
// list would, and None ends the case after the open-and-leave check.
enum class Typing { Keys, Choice, None };

// One table row: how to build a column, and what is expected of it. The shown, typed and shownThen
// texts go through expand() with the setting's index and formats, while sent is compared as it
// stands, because the stored form must not depend on the display format.
struct ClassRow {
    const char *name;
    std::function<TdxTreeListColumn *(TQelTreeList &)> make;
    // Shown for the stored values Negative, Fractional, WithTime, Empty and Unreadable.
    std::array<QString, 5> shown;
    Typing typing = Typing::Keys;
    // Typing is tried over this one stored value only. Rows whose result depends on the old value
    // choose it: "14:00" typed over 2024-03-05 13:14:15 must keep the date and send 2024-03-05
    // 14:00:00.
    Stored typedOn = Fractional;
    QString typed;     // what the user types or picks
    QString sent;      // what then reaches the store
    QString shownThen; // what the cell shows, before and after a reload
};

using Factory = testsupport::ColumnFactory;
using testsupport::column;
using testsupport::pickColumn;

// Returns a factory and not a column, so the same row can build a new column for each tree. The
// kind is captured by value because the factory runs long after this call has returned.
Factory multyColumn(TQelMultyTypeColumnType kind)
{
    return column<QelTreeListMultyTypeColumn>([kind](QelTreeListMultyTypeColumn &c) {
        c.SetQelMultyTypeColumnType(kind);
        c.SetShowHours(true);
    });
}

// The stored 2024-03-05 13:14:15 with one form per setting between the bars. The forms follow the
// order of allSettings(), so a new setting needs a form at the same place in each of these barred
// strings.
const QString NoZoneStamp =
    QStringLiteral("03/05/2024 13:14:15|05.03.2024 13.14.15|3/5/24 1:14:15 "
                   "PM|05.03.24 13:14:15|05/03/2024 13:14:15|05.03.2024 13:14:15|"
                   "5\u200F/3\u200F/2024 1:14:15 PM|5/3/24 1:14:15 PM|5.03.2024 13:14:15|"
                   "2024/3/5 13:14:15");
// As typed (no direction marks on a keyboard) and as shown.
const QString TypedDate =
    QStringLiteral("04/01/2024|01.04.2024|4/1/24|01.04.24|01/04/2024|01.04.2024|1/4/2024|1/4/24|1.04.2024|"
                   "2024/4/1");
// Differs from TypedDate only in the seventh form, where the display puts a right-to-left mark
// after the day and the month.
const QString ShownTypedDate =
    QStringLiteral("04/01/2024|01.04.2024|4/1/24|01.04.24|01/04/2024|01.04.2024|1\u200F/4\u200F/2024|1/4/24|"
                   "1.04.2024|2024/4/1");
// The date parts of NoZoneStamp in the same order. In 3/5/24 the month comes first and in 5/3/24
// the day does, yet both mean 5 March.
const QString ShortDate =
    QStringLiteral("03/05/2024|05.03.2024|3/5/24|05.03.24|05/03/2024|05.03.2024|5\u200F/3\u200F/2024|5/3/24|"
                   "5.03.2024|2024/3/5");

std::vector<ClassRow> classRows()
{
    using enum Typing;
    using Shown = std::array<QString, 5>;
    // The stored text unchanged. The fifth entry is empty in each of these arrays because the test
    // takes the node's rights away, whatever the stored text is.
    const Shown raw = {"-1234.5", "12.5", "2024-03-05 13:14:15", "", ""};
    const Shown nothing = {"", "", "", "", ""};
    // Amounts get grouping and two decimals, so -1234.5 becomes -1,234.50 before the setting's
    // separators are applied. A text that is no number is expected back as stored.
    const Shown amount = {"{N:-1,234.50}", "{N:12.50}", "2024-03-05 13:14:15", "", ""};
    // Unlike amounts, plain numbers are neither grouped nor padded: 12.5 stays at one decimal.
    const Shown number = {"{N:-1234.5}", "{N:12.5}", "2024-03-05 13:14:15", "", ""};
    // Texts that are no dates stay visible as stored. Only the real timestamp takes on the date
    // format.
    const Shown date = {"-1234.5", "12.5", ShortDate, "", ""};
    const Shown stamp = {"-1234.5", "12.5", NoZoneStamp, "", ""};
    const Shown time = {"-1234.5", "12.5", "13:14:15", "", ""};
    // The bit cell shows N for every readable value, the empty one included, so an empty text here
    // can only come from missing rights.
    const Shown unticked = {"N", "N", "N", "N", ""};
    // The stored number counts minutes and the cell shows hours. 12.5 minutes are expected as
    // 0.20, not as the 0.21 that rounding 12.5 / 60 = 0.208 would give, and -1234.5 minutes as
    // -20.57.
    const Shown hourSpin = {"{N:-20.57}", "{N:0.20}", "2024-03-05 13:14:15", "", ""};
    // A pick cell shows its first item for an empty value.
    auto picked = [](const char *first) {
        // A pick column stores the zero-based index of its item, so "Two" as third item is sent as
        // 2. Stored texts that match no index are shown unchanged.
        return Shown{"-1234.5", "12.5", "2024-03-05 13:14:15", first, ""};
    };
    // The range has to hold the stored -1234.5 as well as the typed 7.25, and the float type is
    // what lets the fraction of 7.25 through.
    const auto spin = column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) {
        c.ValueType = svtFloat;
        c.MinValue = -100000;
        c.MaxValue = 100000;
    });
    const auto hour = column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); });
    // Type 5 must match the list that SetUp fills. The cell shows the entry's name and the store
    // gets its key, so picking Beta sends B2.
    const auto dataField =
        column<QelTreeListDataFieldColumn>([](QelTreeListDataFieldColumn &c) { c.SetQelDataFieldType(5); });
    const auto bit = column<QelTreeListBitColumn>([](QelTreeListBitColumn &c) { c.ClearanceID = 4; });
    // The typed value must differ from the one it replaces, since an unchanged editor sends
    // nothing and the test expects exactly one update. Units differ by class: 2.5 hours are sent
    // as 150 minutes, and 50 percent as 5000, which is hundredths of a percent. Currency is sent
    // with two decimals, so -99.5 becomes -99.50.
    return {
        {"plain", column<QelTreelistColumn>(), raw, Keys, Fractional, "free text", "free text", "free text"},
        {"button", column<QelTreeListButtonColumn>(), raw, Keys, Fractional, "label", "label", "label"},
        {"mask", column<QelTreelistMaskColumn>(), raw, Keys, Fractional, "abc", "abc", "abc"},
        {"hyperlink", column<QelTreeListHyperLinkColumn>(), raw, Keys, Fractional, "http://q", "http://q",
         "http://q"},
        {"memo", column<QelTreeListMemoColumn>(), raw, Keys, Fractional, "note", "note", "note"},
        {"translated", column<QelTreeListTranslatedColumn>(), raw, Keys, Fractional, "word", "word", "word"},
        {"date-time", column<QelTreeListDateTimeColumn>(), stamp, Keys, WithTime, "2024-04-01 08:30:00",
         "2024-04-01 08:30:00",
         "04/01/2024 08:30:00|01.04.2024 08.30.00|4/1/24 8:30:00 AM|01.04.24 08:30:00|01/04/2024 08:30:00|"
         "01.04.2024 08:30:00|1\u200F/4\u200F/2024 8:30:00 AM|1/4/24 8:30:00 AM|1.04.2024 08:30:00|"
         "2024/4/1 8:30:00"},
        {"date", column<QelTreeListDateColumn>(), date, Keys, WithTime, TypedDate, "2024-04-01",
         ShownTypedDate},
        {"time", column<QelTreeListTimeColumn>(), time, Keys, WithTime, "14:00", "2024-03-05 14:00:00",
         "14:00:00"},
        {"currency", column<QelTreeListCurrencyColumn>(), amount, Keys, Fractional, "{N:-99.5}", "-99.50",
         "{N:-99.50}"},
        {"calculated", column<QelTreeListCalculatedColumn>(), amount, Keys, Negative, "{N:1234.5}", "1234.50",
         "{N:1,234.50}"},
        {"calculator", column<QelTreeListCalcColumn>(), number, Keys, Fractional, "{N:7.25}", "7.25",
         "{N:7.25}"},
        {"spin", spin, number, Keys, Fractional, "{N:7.25}", "7.25", "{N:7.25}"},
        {"hour", hour, nothing, Keys, Fractional, "{N:2.5}", "150", "{N:2.50} h"},
        {"hour-spin", column<QelTreeListHourSpinColumn>(), hourSpin, Keys, Fractional, "{N:2.5}", "150",
         "{N:2.50}"},
        {"percent", column<QelTreelistPercentColumn>(), raw, Keys, Fractional, "{N:50}", "5000",
         "{N:50.0} %"},
        {"data field", dataField, nothing, Choice, Fractional, "Beta", "B2", "Beta"},
        {"pick", pickColumn<QelTreeListPickColumn>({"Zero", "One", "Two"}), picked("Zero"), Choice,
         Fractional, "Two", "2", "Two"},
        {"subset pick", pickColumn<QelTreeListSubsetPickColumn>({"S", "A", "F"}), picked("S"), Choice,
         Fractional, "F", "2", "F"},
        {"check", column<QelTreeListCheckColumn>(), raw, None, Fractional, "", "", ""},
        {"bit", bit, unticked, None, Fractional, "", "", ""},
        {"image", column<QelTreeListImageColumn>(), nothing, None, Fractional, "", "", ""},
        {"calculated image", column<QelTreeListCalculatedImageColumn>(), nothing, None, Fractional, "", "",
         ""},
        {"multi-type text", multyColumn(pmtText), raw, Keys, Fractional, "words", "words", "words"},
        {"multi-type currency", multyColumn(pmtCurrency), amount, Keys, Fractional, "{N:-5}", "-5.00",
         "{N:-5.00}"},
        {"multi-type numeric", multyColumn(pmtNumeric), number, Keys, Fractional, "8", "8", "8"},
        {"multi-type date", multyColumn(pmtDate), date, Keys, WithTime, TypedDate, "2024-04-01",
         ShownTypedDate},
        {"multi-type hours", multyColumn(pmtHours), nothing, Keys, Fractional, "{N:2}", "120", "{N:2.00} h"},
    };
}

// Gives each test a logged-on user, one folder and a filled lookup list. Values are written to and
// read from the embedded store directly, so a fault in a column cannot hide itself by distorting
// both the write and the read.
class ValueTable : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A fatal failure here makes GoogleTest skip the test body, so no case runs without a
        // successful log-on. TearDown still runs.
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The folder has no parent, which puts it at the top level, where folderNode() looks for
        // it.
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
        // The data-field list of type 5, as log-on fills it.
        testsupport::FillLookupLists({{"1", "5", "900", "Type", "", "", ""},
                                      {"2", "5", "A1", "Alpha", "Alpha", "", ""},
                                      {"2", "5", "B2", "Beta", "Beta", "", ""}});
    }

    void TearDown() override
    {
        // The lists are released before the base fixture is taken down, in the reverse order of
        // SetUp.
        FreeLookupLists();
        BrokerFixture::TearDown();
    }

    void store(const QString &value) { storeInto(folder, value); }

    // Goes past the tree and its columns, so a tree that is already loaded shows the new value
    // only after a Refresh.
    void storeInto(const QString &id, const QString &value)
    {
        BrokerTestHooks::OnStore(storePath(),
                                 [&](EmbeddedStore &s) { s.setValue(id, TableValueKey, value); });
    }

    // Reads the folder's value only. A value written to another element with storeInto() is not
    // seen here.
    QString stored()
    {
        return BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value(TableValueKey); });
    }

    TdxTreeListNode *folderNode(TQelTreeList &tree) const
    {
        // Looks only at the nodes listed by the tree itself, not at their children. Callers search
        // again after each Refresh instead of keeping an old node pointer.
        for (int i = 0; i < tree.Count(); ++i)
            if (GetNodeData(tree.Items(i))->Uid == folder)
                return tree.Items(i);
        // No match gives null, so callers assert the result before using it.
        return nullptr;
    }

    QString folder;
};

// What the user sees in the cell.
QString shownText(TdxTreeListColumn *column, TdxTreeListNode *node)
{
    QString text;
    // The text the node holds goes in and the column's formatted form comes out, so a wrong
    // display can be told from a wrong stored value.
    column->GetDisplayText(node, node->Strings(column->Index()), text);
    return text;
}

// A cell the user may not read shows nothing in the filter, the search and the hint either.
void expectNothingShownOutsideTheCell(TQelTreeList &tree, TdxTreeListColumn *column, TdxTreeListNode *node)
{
    // The preset text makes the check fail if the call leaves its output untouched, which an empty
    // start value would let pass.
    QString value = QStringLiteral("unset");
    EXPECT_EQ(tree.FilterCellText(node, column->Index(), &value), QStringLiteral("(None)"));
    EXPECT_EQ(value, QString());
    QString search = QStringLiteral("unset");
    tree.GetNodeSearchText(node, column->Index(), search);
    EXPECT_EQ(search, QString());
    column->AlwaysShowHint = true;
    // The position comes from the laid-out cell, so the tree must have been sized and shown before
    // this helper is called.
    const QPoint at = tree.CellRect(node, column->Index()).center();
    tree.PrepareNodeHint(at.x(), at.y(), column->Index(), node);
    // Without a hint control the empty text below would prove nothing, so its existence is
    // asserted first.
    ASSERT_TRUE(tree.HintControl());
    EXPECT_EQ(tree.HintControl()->Text(), QString());
    tree.HideNodeHint();
}

// The fields of one CSV line; quoted fields may hold the separator and doubled quotes.
QStringList csvFields(const QString &line, QChar separator)
{
    QStringList fields;
    QString field;
    // True between an opening and a closing quote, where the separator is ordinary text. With ; as
    // separator, "a;""b""";c gives the two fields a;"b" and c.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // The doubled quote has to be tested before the single one. Otherwise each half would
        // toggle the state and the quote itself would be lost.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            field += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it and is added here. An empty line therefore gives
    // one empty field, not none.
    fields << field;
    return fields;
}

} // namespace

// A class of the tree-list family without a row here is a class whose values nothing checks.
TEST(ValueTableRows, EveryTreeListClassOfTheRegistryHasARow)
{
    TQelTreeList tree;
    // A set, because the five multi-type rows build the same class and count as one name.
    QSet<QString> tabled;
    for (const ClassRow &row : classRows())
        tabled.insert(row.make(tree)->ClassName());
    // Checks one direction only: each registered tree-list class needs a row, while a row for an
    // unregistered class would pass.
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        if (row.Family == cfTreeList) {
            EXPECT_TRUE(tabled.contains(QString::fromLatin1(row.Name))) << row.Name;
        }
    }
}

// One tree list holding a column of every class over one element: what the CSV export writes and
// what the filter compares and lists is what each cell shows of the stored value.
TEST_F(ValueTable, CsvExportAndFilterOfEveryClassShowWhatTheCellShows)
{
    // A child of the folder, so the folder has to be expanded before the item's node can be found.
    const QString item = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Item", pmePROJECT);
    const std::vector<ClassRow> rows = classRows();
    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        // The tree is declared after the scope and so is destroyed before it, which keeps the
        // setting in force for the tree's whole life.
        const testsupport::SystemFormatScope scope(settings.fs);
        TQelTreeList tree;
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        tree.CsvFormatSettings = settings.fs;
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        std::vector<TdxTreeListColumn *> columns;
        for (const ClassRow &row : rows) {
            // Columns are added in row order after the name column. The field and cell lookups
            // below rely on this: row i is field i + 3 in the export.
            columns.push_back(row.make(tree));
            dynamic_cast<TQelColumnKeyRights *>(columns.back())->QelKey = TableValueKey;
        }
        // Stops at Empty because the unreadable case needs the node's rights removed, which only
        // the next test does. The enum values also serve as indexes into StoredTexts and shown, so
        // their order matters.
        for (int stored = Negative; stored <= Empty; ++stored) {
            storeInto(item, StoredTexts[stored]);
            tree.Refresh(nullptr);
            TdxTreeListNode *parent = folderNode(tree);
            ASSERT_TRUE(parent);
            parent->Expand(false);
            TdxTreeListNode *node = nullptr;
            for (int i = 0; i < parent->Count(); ++i)
                if (GetNodeData(parent->Items(i))->Uid == item)
                    node = parent->Items(i);
            ASSERT_TRUE(node);
            QBuffer csv;
            csv.open(QIODevice::WriteOnly);
            tree.WriteCsvNode(csv, node, QStringLiteral("1"));
            const QStringList fields =
                csvFields(QString::fromUtf8(csv.data()).trimmed(), settings.fs.ListSeparator);
            ASSERT_EQ(fields.size(), qsizetype(rows.size()) + 3); // level, type, name, then the classes
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(std::string(settings.name) + " " + rows[i].name + " stored " +
                             StoredTexts[stored].toStdString());
                const QString shown = expand(rows[i].shown[size_t(stored)], s, settings.fs);
                // Asserted first, so that the export and the filter below are compared with a text
                // the cell is known to show.
                ASSERT_EQ(shownText(columns[i], node), shown);
                // The hour-spin export writes its own hours form (0.00 for no minutes, nothing for a
                // text that is no minutes), not the cell's text.
                if (!qobject_cast<QelTreeListHourSpinColumn *>(columns[i])) {
                    // The expected text passes through the export's own guard too, so the
                    // comparison also holds where the guard alters a text.
                    EXPECT_EQ(fields[qsizetype(i) + 3],
                              TQelTreeListCsvExport::CsvFormulaGuard(shown, settings.fs));
                }
                // A check cell filters by its ticked state: a value that is neither is none.
                // The multi-type column filters by the text its cell holds.
                const QString filtered = qobject_cast<QelTreeListMultyTypeColumn *>(columns[i])
                                             ? node->Strings(columns[i]->Index())
                                             : shown;
                // An empty text and a check cell are both listed as "(None)" with an empty value.
                // For other cells the label and the value are the same text, so a bit cell filters
                // by its N.
                const bool none = filtered.isEmpty() || qobject_cast<QelTreeListCheckColumn *>(columns[i]);
                QString value;
                EXPECT_EQ(tree.FilterCellText(node, columns[i]->Index(), &value),
                          none ? QStringLiteral("(None)") : filtered);
                EXPECT_EQ(value, none ? QString() : filtered);
            }
        }
    }
}

TEST_F(ValueTable, EveryTypedColumnClassKeepsStoredValuesInEveryFormat)
{
    const std::vector<ClassRow> rows = classRows();
    for (size_t s = 0; s < allSettings().size(); ++s) {
        const Settings &settings = allSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const ClassRow &row : rows) {
            for (int stored = Negative; stored <= Unreadable; ++stored) {
                SCOPED_TRACE(std::string(settings.name) + " " + row.name + " stored " +
                             StoredTexts[stored].toStdString());
                // Each combination of setting, class and stored value gets its own tree, so no
                // editor, focus or recorded update carries over from the case before.
                TQelTreeList tree;
                tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
                // The test never submits by itself: the store is read straight after PostEdit()
                // and must already hold the typed value.
                tree.AutoSubmit = true;
                (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
                TdxTreeListColumn *column = row.make(tree);
                auto *secured = dynamic_cast<TQelColumnKeyRights *>(column);
                ASSERT_TRUE(secured);
                secured->QelKey = TableValueKey;
                secured->SetSecureReadByte2(3); // a bit that plain rights lack
                QStringList sent;
                // Records each update as key=value. Null gets its own mark so that it cannot pass
                // for an empty string.
                tree.OnAfterUpdateEx = [&](bool, const QString &, const QString &key, const Variant &value) {
                    sent << key + "=" + (value.isNull() ? QStringLiteral("<null>") : value.toString());
                };
                tree.resize(500, 300);
                tree.show();
                tree.ResetOptions();

                store(StoredTexts[stored]);
                tree.Refresh(nullptr);
                TdxTreeListNode *node = folderNode(tree);
                ASSERT_TRUE(node);
                if (stored == Unreadable) {
                    // Rights without a single bit: not even the defaults' unsecured-data bits.
                    auto none = TSecurityObject::Create();
                    // The words are numbered from 1 up to and including WordCount.
                    for (int word = 1; word <= TSecurityObject::WordCount; ++word)
                        none->SetWord(word, 0);
                    GetNodeData(node)->Security = std::move(none);
                    QString uid;
                    GetNodeUid(node, uid);
                    // Refresh filled the node's texts while the rights were still in place. They
                    // must be filled again under the empty rights, or the cell would keep the
                    // readable value.
                    tree.FillNodeColumns(node, tree.Broker.call(QStringLiteral("Find"), {uid}));
                }
                EXPECT_EQ(shownText(column, node), expand(row.shown[size_t(stored)], s, settings.fs));
                if (stored == Unreadable)
                    expectNothingShownOutsideTheCell(tree, column, node);

                // Opened by F2 and posted by Return: nothing is sent.
                const testsupport::KeyPress press = testsupport::keysToView(tree);
                ASSERT_TRUE(testsupport::keyToCell(tree, node, column->Index(), press));
                QTest::keyClick(tree.View(), Qt::Key_F2);
                // Some cells open no editor, so Return is sent only if one is open. In either case
                // no editor may remain.
                if (tree.Editing())
                    QTest::keyClick(tree.InplaceEditor()->Widget(), Qt::Key_Return);
                EXPECT_FALSE(tree.Editing());
                EXPECT_EQ(sent, QStringList());
                // The loop variable stored hides the fixture method of the same name, hence the
                // explicit this.
                EXPECT_EQ(this->stored(), StoredTexts[stored]);

                // Typing is tried once per class and setting, on the value the row names. The
                // other stored values end with the check that nothing was sent.
                if (row.typing == Typing::None || stored != row.typedOn)
                    continue;
                // The cell is focused anew, so the second edit does not depend on where Return
                // left the focus.
                ASSERT_TRUE(testsupport::keyToCell(tree, node, column->Index(), press));
                QTest::keyClick(tree.View(), Qt::Key_F2);
                ASSERT_TRUE(tree.Editing());
                const QString typed = expand(row.typed, s, settings.fs);
                if (row.typing == Typing::Choice) {
                    tree.InplaceEditor()->SetText(typed);
                } else {
                    QWidget *editor = tree.InplaceEditor()->Widget();
                    // The old text is removed first, or the typed characters would mix with the
                    // stored value's text.
                    tree.InplaceEditor()->SelectAll();
                    QTest::keyClick(editor, Qt::Key_Delete);
                    testsupport::typeKeys(editor, typed);
                }
                tree.PostEdit();
                // Comparing the whole list also catches a second update for the same edit.
                EXPECT_EQ(sent, QStringList({TableValueKey + "=" + row.sent}));
                EXPECT_EQ(this->stored(), row.sent);
                const QString shownThen = expand(row.shownThen, s, settings.fs);
                // The text is checked before and after the reload: first as the column formats the
                // value just posted, then as it formats the value read back from the store.
                EXPECT_EQ(shownText(column, node), shownThen);
                tree.Refresh(nullptr);
                ASSERT_TRUE(folderNode(tree));
                EXPECT_EQ(shownText(column, folderNode(tree)), shownThen);
            }
        }
    }
}

// A short date longer than ten characters ("2024. 03. 04." in hu_HU) prints and exports whole in
// every date class: only a server text is cut to its date part.
TEST_F(ValueTable, PrintedAndExportedDatesKeepTheirWholeDisplayText)
{
    const TFormatSettings hu = TFormatSettings::fromLocale(QLocale(QStringLiteral("hu_HU")));
    // Guards the premise of the test. "2024. 03. 04." has 13 characters, and a cut at ten would
    // leave "2024. 03. " without the day; a shorter format would not reveal such a cut.
    ASSERT_GT(hu.ShortDateFormat.size(), 10);
    const testsupport::SystemFormatScope scope(hu);
    const QString stamp = QStringLiteral("2024-03-04 10:30:00");
    const QString item = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Item", pmePROJECT);
    storeInto(item, stamp);
    TQelTreeList tree;
    tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
    tree.CsvFormatSettings = hu;
    (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
    // The order is used by index below: 0 is the date, 1 the date-time and 2 the multi-type
    // column. The two grid columns added later become 3 and 4.
    std::vector<TdxTreeListColumn *> columns = {
        new QelTreeListDateColumn(&tree), new QelTreeListDateTimeColumn(&tree), multyColumn(pmtDate)(tree)};
    for (TdxTreeListColumn *c : columns)
        dynamic_cast<TQelColumnKeyRights *>(c)->QelKey = TableValueKey;
    tree.Refresh(nullptr);
    TdxTreeListNode *parent = folderNode(tree);
    ASSERT_TRUE(parent);
    parent->Expand(false);
    ASSERT_EQ(parent->Count(), 1);
    TdxTreeListNode *node = parent->Items(0);
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    // Written before the grid's columns are created, so the line holds only the three tree-list
    // classes after level, type and name.
    tree.WriteCsvNode(csv, node, QStringLiteral("1"));
    const QStringList fields = csvFields(QString::fromUtf8(csv.data()).trimmed(), hu.ListSeparator);
    // The grid's date classes print through the same drawing.
    columns.push_back(new TQelGridDateColumn(&tree));
    // The grid columns get no key, because the loop hands them the stamp directly instead of
    // reading it from the node.
    columns.push_back(new TQelGridDateTimeColumn(&tree));
    QImage page(200, 40, QImage::Format_RGB32);
    // The painter is declared after its image and so is destroyed first, as Qt requires of a
    // painter and its device.
    QPainter painter(&page);
    const TdxReportRenderContext context;
    for (size_t i = 0; i < columns.size(); ++i) {
        TdxTreeListColumn *c = columns[i];
        SCOPED_TRACE(c->ClassName().toStdString());
        QString shown;
        c->GetDisplayText(node, stamp, shown);
        // Only the start is compared, because the date-time class adds the time after the date.
        ASSERT_TRUE(shown.startsWith(QStringLiteral("2024. 03. 04."))) << shown.toStdString();
        TdxTLReportCellString item;
        item.Text = shown;
        TQelPrintedCell cell(item, context);
        DrawPrintedCellThroughColumn(c, painter, QRect(0, 0, 200, 40), node, Qt::white, cell, false);
        // The drawing may rewrite the cell's text, so an unchanged text shows that the display
        // form was not taken for a server text and cut.
        EXPECT_EQ(cell.Text, shown) << "printed";
        if (i < 3) { // the tree list's own classes export
            // value() gives an empty string for a missing index, so a line that is too short fails
            // this comparison instead of reading past the list.
            EXPECT_EQ(fields.value(qsizetype(i) + 3), shown) << "exported";
        }
        // A server text handed to the drawing is still cut to its date.
        if (auto *draw = dynamic_cast<IQelColumnCustomDraw *>(c); draw && i != 1 && i != 4) {
            QString text = stamp;
            QColor colour, fontColour;
            QFont font;
            Qt::Alignment alignment;
            bool done = false;
            draw->CustomDrawCell(&painter, QRect(), node, c, text, colour, font, fontColour, alignment, done);
            // The text is passed in and rewritten in place. The date columns 0 and 3 must reduce
            // the stamp to its first ten characters, while the multi-type column 2 leaves it
            // whole. The date-time columns 1 and 4 are not tried.
            EXPECT_EQ(text, i == 2 ? stamp : QStringLiteral("2024-03-04"));
        }
    }
}
