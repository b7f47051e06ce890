// Server values in tree-list cells by column class, the data-field items, node translations and
// column order of a load, the colours an inactive load paints, and the loaded step.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "core/QelNumberTexts.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/TreeNodeData.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/controls/QelDataFieldLists.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using testsupport::NodeDataOf;

// Fills the program's lookup-list cache with one data-field type from definition rows, as log-on does.
void FillLookupCache(int type, const QStringList &names, const QStringList &codes)
{
    // The type itself goes in as a row marked "1" and its items follow as rows marked "2". Each
    // item row repeats the type number, so FillLookupCache(7, {"Red", "Blue"}, {"R1", "B2"})
    // yields three rows that all carry 7.
    QList<TQelDataFieldRow> rows = {{"1", QString::number(type), "900", "Type", "", "", ""}};
    // The two lists are parallel and names sets the length, so codes needs at least as many
    // entries. The name fills two fields of the row and the code comes before them.
    for (int i = 0; i < names.size(); ++i)
        rows.append({"2", QString::number(type), codes[i], names[i], names[i], "", ""});
    testsupport::FillLookupLists(rows);
}

// Frees the program-wide lookup lists when a test ends, also when an ASSERT returns early, so one
// test's items do not reach the next. Tests declare it first, which makes it outlive their trees.
struct LookupCacheScope {
    ~LookupCacheScope() { FreeLookupLists(); }
};

// Makes a column of the given class on the tree and sets rights that separate the two nodes of the
// test below. Unless told otherwise every column gets the key "K"; the cases address columns by
// pointer, so the shared key does not matter.
template <class Column> Column *typed(TQelTreeList &tree, const QString &key = QStringLiteral("K"))
{
    auto *column = new Column(&tree);
    column->QelKey = key;
    // Bits the default rights lack: bit 3 of word 2, no bit of word 4.
    column->SetSecureReadByte2(3);
    column->SetSecureWriteByte4(31);
    return column;
}

} // namespace

// Sends each case's value through SetCellValue to two nodes that differ only in their security
// object, then compares the stored cell texts. One table thus covers both the conversion of each
// column class and what it stores when the reader lacks the right.
TEST(TreeCellValues, EachColumnClassShowsTheServerValueItsOwnWay)
{
    TQelTreeList tree;
    auto *hour = typed<QelHourColumn>(tree);
    auto *pick = typed<QelTreeListPickColumn>(tree);
    pick->Items = {"Low", "Mid", "High"};
    auto *date = typed<QelTreeListDateColumn>(tree);
    auto *stamp = typed<QelTreeListDateTimeColumn>(tree);
    auto *bit = typed<QelTreeListBitColumn>(tree);
    // The bit cases turn on this number: 5 is binary 101 and contains 4, so the cell reads "Y"; 3
    // is binary 011 and does not, so it reads "N".
    bit->ClearanceID = 4;
    auto *keylessBit = typed<QelTreeListBitColumn>(tree, QString());
    keylessBit->ClearanceID = 4;
    auto *currency = typed<QelTreeListCurrencyColumn>(tree);
    auto *plainAmount = typed<QelTreeListCurrencyColumn>(tree);
    plainAmount->SetThousands(false);
    auto *image = typed<QelTreeListImageColumn>(tree);
    auto *dataField = typed<QelTreeListDataFieldColumn>(tree);
    dataField->SetQelDataFieldType(5);
    dataField->Items = {"Alpha", "Beta"};
    // Keys and items pair up by position: the server value "B2" is found at index 1 and shows
    // "Beta". A key that is not in the list, such as "Z9", gives an empty cell, not the raw key.
    dataField->ItemKeys = {"A1", "B2"};
    auto *multyField = typed<QelTreeListMultyTypeColumn>(tree);
    multyField->SetQelMultyTypeColumnType(pmtDatafield);
    multyField->SetItems({"Alpha", "Beta"});
    multyField->ItemKeys = {"A1", "B2"};
    auto *multyAmount = typed<QelTreeListMultyTypeColumn>(tree);
    multyAmount->SetQelMultyTypeColumnType(pmtCurrency);
    auto *multyDate = typed<QelTreeListMultyTypeColumn>(tree);
    multyDate->SetQelMultyTypeColumnType(pmtDate);
    auto *spin = typed<QelTreeListSpinColumn>(tree);
    auto *plain = typed<QelTreelistColumn>(tree);
    auto *time = typed<QelTreeListTimeColumn>(tree);
    auto *translated = typed<QelTreeListTranslatedColumn>(tree);
    auto *calculatedImage = typed<QelTreeListCalculatedImageColumn>(tree);

    TdxTreeListNode *shown = tree.Add();
    // The node takes ownership of its data here; NodeDataOf only hands out access to it
    // afterwards.
    shown->SetData(std::make_unique<TQelNodeData>());
    // Hour cells store the minutes and the length of the day together, so the value 900 becomes
    // "900#450", and an empty value counts as zero minutes, "0#450".
    NodeDataOf(shown)->MinutesPerDay = "450";
    TdxTreeListNode *hidden = tree.Add();
    hidden->SetData(std::make_unique<TQelNodeData>());
    NodeDataOf(hidden)->MinutesPerDay = "450";
    // This security object is what makes the node unreadable for the test's columns, since it
    // lacks the bits that typed() asks for. The other node is given none.
    NodeDataOf(hidden)->Security = TSecurityObject::Create();

    struct Case {
        const char *name;
        TdxTreeListColumn *column;
        QString value;
        QString shownText;  // for a node whose rights let the column be read
        QString hiddenText; // for a node whose rights do not
    };
    // Fallbacks differ by class. An index past the pick items or a date that does not convert
    // keeps the server's text, an empty pick counts as index 0 ("Low"), and day zero shows as no
    // date. Without the right to read, text cells become empty and image cells hold "-1", the
    // value they also use for no image.
    const Case cases[] = {
        {"hour", hour, "900", "900#450", ""},
        {"empty hour", hour, "", "0#450", ""},
        {"pick index", pick, "2", "High", ""},
        {"pick beyond the items", pick, "3", "3", ""},
        {"empty pick", pick, "", "Low", ""},
        {"date", date, "2024-03-05 13:14:15.000000", "2024-03-05 13:14", ""},
        {"date day zero", date, "1899-12-30", "", ""},
        {"date zero", date, "0", "", ""},
        {"no date", date, "", "", ""},
        {"date that does not convert", date, "soon", "soon", ""},
        {"timestamp", stamp, "2024-03-05 13:14:15.000000", "2024-03-05 13:14:15", ""},
        {"timestamp that does not convert", stamp, "salary 90000", "salary 90000", ""},
        {"time", time, "2024-03-05 13:14:15.000000", "13:14:15", ""},
        {"time that does not convert", time, "salary 90000", "salary 90000", ""},
        {"translated", translated, "Red", "Red", ""},
        {"calculated image", calculatedImage, "14", "14", "-1"},
        {"bit shared", bit, "5", "Y", ""},
        {"bit not shared", bit, "3", "N", ""},
        {"bit without key", keylessBit, "5", "N", ""},
        {"currency", currency, "1234.5", "1,234.50", ""},
        {"currency without thousands", plainAmount, "1234.5", "1234.50", ""},
        {"image", image, "3", "3", "-1"},
        {"no image", image, "", "-1", "-1"},
        {"image zero", image, "0", "-1", "-1"},
        {"data field", dataField, "B2", "Beta", ""},
        {"data field unknown key", dataField, "Z9", "", ""},
        {"multi-type data field", multyField, "A1", "Alpha", ""},
        {"multi-type currency", multyAmount, "1234.5", "1,234.50", ""},
        {"multi-type date zero", multyDate, "0", "", ""},
        {"spin", spin, "7", "7", ""},
        {"plain", plain, "as sent", "as sent", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (TdxTreeListNode *node : {shown, hidden}) {
            // A marker text goes in first, so that a cell which SetCellValue leaves alone fails
            // the comparison. Without it an untouched cell could pass for one that was emptied on
            // purpose.
            node->SetStrings(c.column->Index(), "before");
            tree.SetCellValue(node, c.value, Variant(), c.column);
        }
        EXPECT_EQ(shown->Strings(c.column->Index()), c.shownText);
        EXPECT_EQ(hidden->Strings(c.column->Index()), c.hiddenText);
    }
    EXPECT_EQ(bit->ValueChecked, "Y");
    EXPECT_EQ(bit->ValueUnchecked, "N");

    // An empty multi-type amount empties the cell: the former amount is no longer on the server.
    // The page's hour hook sees the value first.
    shown->SetStrings(multyAmount->Index(), "former");
    tree.SetCellValue(shown, "", Variant(), multyAmount);
    EXPECT_EQ(shown->Strings(multyAmount->Index()), "");
    // The hook replaces the value before the cell text is built, so the 900 sent below ends up as
    // 60.
    hour->OverrideHourValue = [](QObject *, const Variant &, QString &value) { value = "60"; };
    // With no day length on the node the column falls back to 480 minutes, hence "60#480".
    NodeDataOf(shown)->MinutesPerDay.clear();
    tree.SetCellValue(shown, "900", Variant(), hour);
    EXPECT_EQ(shown->Strings(hour->Index()), "60#480");
}

// ---------------------------------------------------------------- loads from the store

namespace
{
// Supplies a logged-on session and two root folders in the store. F1 carries a description, a
// colour key and two competing origin fields; F2 stays as inserted, for contrast. Each test builds
// its own tree or grid, gives it the columns and loads it.
class ValuesLoad : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a session
        // that failed to log on.
        ASSERT_TRUE(lastSubmit == Variant(true));
        f1 = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F1", pmeFOLDER);
        f2 = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F2", pmeFOLDER);
        // These fields are written straight into the store, past the broker, so the loads below
        // meet them as existing data. "B2" is a lookup key, which a test has to put in the cache
        // before the colour can show a name.
        BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &s) {
            s.setValue(f1, "DESCRIPTION", "About F1");
            s.setValue(f1, "COLOUR", "B2");
            s.setValue(f1, "ORIGINAL_ID", "copied-from-1");
            s.setValue(f1, "COPIED_FROM", "other-key");
        });
    }

    // Adds name, description and colour in that order, so their first indexes are 0, 1 and 2. The
    // members are overwritten on each call and refer to the tree that was set up last.
    template <class Tree> void addColumns(Tree &tree)
    {
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        name = new QelTreelistColumn(&tree);
        name->QelKey = "ELEMENT_NAME";
        description = new QelTreelistColumn(&tree);
        description->QelKey = "DESCRIPTION";
        colour = new QelTreeListDataFieldColumn(&tree);
        colour->QelKey = "COLOUR";
        colour->SetQelDataFieldType(7);
    }

    // Looks through the root nodes only and compares the name in the node data, not a cell text,
    // so it works whatever the column order. Gives nullptr when no root has the name.
    static TdxTreeListNode *nodeNamed(TQelTreeList &tree, const QString &name)
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (NodeDataOf(tree.Items(i))->Name == name)
                return tree.Items(i);
        return nullptr;
    }

    QString f1, f2;
    QelTreelistColumn *name = nullptr;
    QelTreelistColumn *description = nullptr;
    QelTreeListDataFieldColumn *colour = nullptr;
};
} // namespace

// Cells are stored by column index, and both a header drag and SetIndex change that index. The
// checks therefore ask each column for its current Index() after a refresh instead of using fixed
// numbers.
TEST_F(ValuesLoad, AGridRefreshedAfterAHeaderDragOrALayoutOrderPutsEachValueInItsColumn)
{
    TQelGrid grid;
    addColumns(grid);
    grid.resize(400, 200);
    grid.LoadTree(nullptr, true);
    ASSERT_NE(nodeNamed(grid, "F1"), nullptr);

    // The user drags the description header to the front.
    grid.Header()->moveSection(grid.Header()->visualIndex(1), 0);
    // Confirms that the drag has reached the column order; otherwise the refresh would prove
    // nothing about moved columns.
    ASSERT_EQ(grid.Columns(0), description);
    grid.Refresh(nullptr);
    TdxTreeListNode *node = nodeNamed(grid, "F1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Strings(description->Index()), "About F1");
    EXPECT_EQ(node->Strings(name->Index()), "F1");

    // A layout puts the name last.
    name->SetIndex(grid.ColumnCount() - 1);
    grid.Refresh(nullptr);
    node = nodeNamed(grid, "F1");
    EXPECT_EQ(node->Strings(description->Index()), "About F1");
    EXPECT_EQ(node->Strings(name->Index()), "F1");
}

TEST_F(ValuesLoad, TheFirstLoadFillsDataFieldItemsWhichNameTheCellsAndNodeTranslationsRenameNodes)
{
    // Declared ahead of the trees, so the cache is freed only after they are gone.
    LookupCacheScope scope;
    FillLookupCache(7, {"Red", "Blue"}, {"R1", "B2"});
    TTranslationStrings translations;
    // The translation is keyed by the element's key, not by its name. It replaces both the name in
    // the node data and the text of the name cell, which is why the node is looked up under the
    // new name below.
    translations.Add(f2, "Second folder");

    TQelTreeList tree;
    addColumns(tree);
    tree.NodeTranslations = &translations;
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(colour->Items, QStringList({"Red", "Blue"}));
    EXPECT_EQ(colour->ItemKeys, QStringList({"R1", "B2"}));
    TdxTreeListNode *first = nodeNamed(tree, "F1");
    ASSERT_NE(first, nullptr);
    // F1 stores "B2", the second key, so the cell shows the second item. This also proves the
    // order within a load: the items have to be filled before the cells are converted.
    EXPECT_EQ(first->Strings(colour->Index()), "Blue");
    TdxTreeListNode *second = nodeNamed(tree, "Second folder");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Strings(name->Index()), "Second folder");
    // Tree lists draw end ellipses whenever they search case-insensitively.
    EXPECT_TRUE(tree.Options().testFlag(aoDrawEndEllipsis));
    EXPECT_TRUE(tree.Options().testFlag(aoCaseInsensitive));

    // Only the first load fills the lists; a page's hook replaces the cache.
    FillLookupCache(7, {"Green"}, {"G1"});
    tree.Refresh(nullptr);
    EXPECT_EQ(colour->Items, QStringList({"Red", "Blue"}));
    TQelTreeList hooked;
    // From here on colour is the column of the hooked tree, no longer that of the first one.
    addColumns(hooked);
    int hookCalls = 0;
    // The lambda reads colour when it is called, so it compares against the hooked tree's column.
    hooked.OverrideDataFieldLoad = [&](QObject *, TdxTreeListColumn *column, int type) {
        EXPECT_EQ(column, colour);
        EXPECT_EQ(type, 7);
        ++hookCalls;
    };
    hooked.LoadTree(nullptr, true);
    EXPECT_EQ(hookCalls, 1);
    // The hook adds no items and the cache still holds some for type 7, so an empty list shows
    // that the cache was not consulted as well.
    EXPECT_TRUE(colour->Items.isEmpty());
}

TEST_F(ValuesLoad, TheGridTakesTheCacheOnItsFirstLoadReadsTheFixedOriginalIdKeyAndHidesRootLines)
{
    LookupCacheScope scope;
    FillLookupCache(7, {"Red", "Blue"}, {"R1", "B2"});
    TQelGrid grid;
    addColumns(grid);
    grid.OriginalIDColName = "COPIED_FROM"; // the grid does not read it
    // Fails the test if it is ever called, which turns the absence of a call into something
    // checked.
    grid.OverrideDataFieldLoad = [](QObject *, TdxTreeListColumn *, int) {
        ADD_FAILURE() << "the grid asks no hook";
    };
    EXPECT_TRUE(grid.ShowRoot());
    grid.LoadTree(nullptr, true);
    // The load itself switches the root lines off; they were still on just before it.
    EXPECT_FALSE(grid.ShowRoot());
    EXPECT_FALSE(grid.View()->rootIsDecorated());
    EXPECT_EQ(colour->Items, QStringList({"Red", "Blue"}));
    TdxTreeListNode *first = nodeNamed(grid, "F1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Strings(colour->Index()), "Blue");
    // F1 has different values in ORIGINAL_ID and COPIED_FROM, so this tells which field was read.
    // F2, given neither by the fixture, reports its own key.
    EXPECT_EQ(NodeDataOf(first)->OriginalId, "copied-from-1");
    EXPECT_EQ(NodeDataOf(nodeNamed(grid, "F2"))->OriginalId, f2);
}

TEST_F(ValuesLoad, AChildGridRenamesItsRowsThroughNodeTranslationsByOriginalId)
{
    const QString wbs = insertAndSubmit(pebFINSYS_COMPLEXWBS, f1, "W", pmePROJECT);
    const QString acc = insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Acc", pmeSHAREDACCOUNT);
    Variant lower = brokerOf(pebFINSYS_SHAREDFERROWACC);
    // Links the shared account to the project element. The account's own key goes along as the
    // last argument, and it is the key the translation below is registered under.
    lower.call("Assign", {"%1", wbs, "Acc", pmeSHAREDACCOUNT, acc});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());

    TTranslationStrings translations;
    // Registered for the account, not for the row that links it to the project, so the row can be
    // renamed only through its original id.
    translations.Add(acc, "Shared account");
    TQelGrid grid;
    grid.SetQelBroker(TQelEnumBroker(pebFINSYS_SHAREDFERROWACC));
    (new QelTreelistColumn(&grid))->QelKey = "ELEMENT_NAME";
    // Child mode and the parent's key have to be set before the load, which then brings just the
    // one row linked to that project.
    grid.ChildTree = true;
    grid.NodeTranslations = &translations;
    grid.SetGlobalID(Variant(wbs));
    grid.LoadTree(nullptr, true);
    ASSERT_EQ(grid.Count(), 1);
    EXPECT_EQ(NodeDataOf(grid.TopNode())->Name, "Shared account");
    EXPECT_EQ(grid.TopNode()->Strings(0), "Shared account");
}

// ---------------------------------------------------------------- painting and the loaded step

namespace
{
// The tree list with its band painting reachable.
class TPaintedTree : public TQelTreeList
{
public:
    using TCustomdxTreeListControl::DrawBandHeader;
};

// Draws the header of column 0 into an off-screen image and samples its middle. A QImage made from
// a size starts uninitialised, so the colour read back has to come from the drawing.
QColor paintedHeader(TPaintedTree &tree)
{
    QImage image(80, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    tree.DrawColumnHeader(painter, image.rect(), 0);
    return image.pixelColor(40, 10);
}

QColor paintedBand(TPaintedTree &tree)
{
    QImage image(80, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    tree.DrawBandHeader(painter, image.rect(), 0);
    return image.pixelColor(10, 10);
}
} // namespace

TEST(TreeListPainting, AnInactiveTreeListPaintsItsHeadersInTheReadOnlyColoursAndTheGridInGrey)
{
    // If both colours were equal, the comparisons below could not tell an inactive load from an
    // active one.
    ASSERT_NE(GetReadOnlyBackColor(), GetFieldColor());
    TPaintedTree tree;
    tree.CreateColumn();
    tree.AddBand();
    tree.LoadTree(nullptr, false);
    EXPECT_EQ(paintedHeader(tree), GetReadOnlyBackColor());
    EXPECT_EQ(paintedBand(tree), GetReadOnlyBackColor());

    // Loading the same tree again as active has to bring the normal colours back, so the state
    // follows the latest load.
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(paintedHeader(tree), GetFieldColor());
    EXPECT_EQ(paintedBand(tree), GetFieldColor());

    tree.ShowGrid = true;
    TdxTreeListNode *node = tree.Add();
    QImage image(80, 20, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        tree.DrawCell(painter, image.rect(), node, 0, false, false);
    }
    // Row 19 is the last of the 20 pixel rows, where the cell's bottom grid line runs.
    EXPECT_EQ(image.pixelColor(40, 19), QColor(192, 192, 192));
}

// Covers the three ways to the loaded step: the event loop runs it, an active load runs it at
// once, and an inactive load of a grid runs it too. The settings path shows that it happened,
// because the step sets IniFileName from the application's settings folder.
TEST(TreeListLoaded, ATreeListMadeByTheProgramRunsItsLoadedStepByItselfOnce)
{
    testsupport::ScratchDir dir;
    // AppFormX is shared by the whole program, so its value is copied here and put back at the
    // end.
    const TApplicationFormX saved = AppFormX;
    AppFormX.DataDir = dir.path() + "/data/";
    AppFormX.SettingsDir = dir.path() + "/settings/";
    const QString expected = dir.path() + "/settings/Settings/TreePreferences.ini";
    {
        // Made and left to the event loop.
        TQelTreeList tree;
        // Construction alone must not run the step; it waits for the event loop, which the next
        // line turns until the flag is set.
        EXPECT_FALSE(tree.IsLoadedDone());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tree.IsLoadedDone()); }));
        EXPECT_EQ(tree.IniFileName, expected);
        EXPECT_EQ(tree.font().family(), TGUISettings::FontName);
        EXPECT_EQ(tree.font().pointSize(), TGUISettings::FontSize);
        // The owner's later setting stays: the step ran once.
        tree.IniFileName = "page.ini";
        // Gives a second run the chance to happen; it would overwrite the name set above.
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.IniFileName, "page.ini");
    }
    {
        // Made and loaded at once, before the event loop turns.
        TQelTreeList tree;
        tree.DontAutoLoad = true;
        tree.LoadTree(nullptr, true);
        // No events were processed since construction, so LoadTree must have run the step itself.
        EXPECT_TRUE(tree.IsLoadedDone());
        EXPECT_EQ(tree.IniFileName, expected);
    }
    {
        TQelGrid grid;
        grid.LoadTree(nullptr, false);
        EXPECT_EQ(grid.IniFileName, expected);
    }
    AppFormX = saved;
}
