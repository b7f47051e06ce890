/*
 * Exercises the specialised tree-list column classes by creating them by class name on a local
 * TdxTreeList and then calling the result directly, without showing the tree. Depending on the
 * class, a test reads published properties, builds an in-place editor and lists its choices, calls
 * a drawing hook that rewrites the cell text, or asks for the display form of a value. Handlers
 * set on a column take part by filling an argument passed by reference. The window system and the
 * lookup-list cache outlive a test's tree, so the tests that replace them put them back or free
 * them at their end.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPainter>

#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelDataFieldLists.h"

namespace
{
// Fails when the name is unknown or yields another C++ type than T, as both give null after the
// cast. The check is EXPECT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one; callers dereference the result without a further test.
template <class T> T *makePickColumn(TdxTreeList &tree, const char *name)
{
    auto *column = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(name), &tree));
    EXPECT_NE(column, nullptr) << name;
    return column;
}

QStringList comboItems(TdxInplaceEdit &edit)
{
    // A widget that is not a combo box gives null here and so an empty list, the same result as a
    // combo box without items. Tests that expect an empty list cannot tell the two apart by this
    // function alone.
    auto *combo = qobject_cast<QComboBox *>(edit.Widget());
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

TEST(QelPickColumns, EveryClassIsRegisteredAndIsAFamilyColumnWithItsFilterDefault)
{
    struct Case {
        const char *name;
        // Expected DisableFilter() of a column fresh from creation, before any property is
        // written.
        bool filterDisabled;
    };
    const Case cases[] = {
        {"QelTreelistMaskColumn", false},
        {"QelTreeListHyperLinkColumn", true},
        {"QelTreeListTimeColumn", true},
        {"QelTreeListCheckColumn", false},
        {"QelTreeListButtonColumn", false},
        {"QelTreeListMemoColumn", true},
        {"QelTreeListTranslatedColumn", true},
        {"QelTreeListPickColumn", false},
        {"QelTreeListSubsetPickColumn", false},
        {"QelTreeListDataFieldColumn", false},
        {"QelTreeListBitColumn", false},
        {"QelTreeListImageColumn", false},
        {"QelTreeListCalculatedImageColumn", false},
        {"QelTreeListCalculatedColumn", false},
    };
    TdxTreeList tree;
    for (const Case &c : cases) {
        TdxTreeListColumn *column = CreateColumnOfClass(QString::fromLatin1(c.name), &tree);
        // ASSERT ends the test here, since the lines below dereference the column.
        ASSERT_NE(column, nullptr) << c.name;
        EXPECT_EQ(column->ClassName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(IsQelTreeListColumn(column)) << c.name;
        EXPECT_NE(dynamic_cast<IQelSecuredColumn *>(column), nullptr) << c.name;
        EXPECT_EQ(column->DisableFilter(), c.filterDisabled) << c.name;
        // The host reads these by property name.
        EXPECT_TRUE(column->setProperty("QelKey", QStringLiteral("K1"))) << c.name;
        // setProperty returns true only for a property the class declares; a misspelt name would
        // become a dynamic property and return false. Reading the key back through the interface
        // then shows that the property and GetQelKey share one value.
        EXPECT_EQ(dynamic_cast<IQelSecuredColumn *>(column)->GetQelKey(), "K1");
    }
    // From here on, defaults particular to single classes, each read from a new column that
    // nothing has written to.
    EXPECT_TRUE(makePickColumn<QelTreeListPickColumn>(tree, "QelTreeListPickColumn")
                    ->property("DropDownListStyle")
                    .toBool());
    EXPECT_TRUE(
        makePickColumn<QelTreeListDataFieldColumn>(tree, "QelTreeListDataFieldColumn")->ImmediateDropDown);
    EXPECT_TRUE(makePickColumn<QelTreeListImageColumn>(tree, "QelTreeListImageColumn")->QelShowWebToolTip);
    auto *button = makePickColumn<QelTreeListButtonColumn>(tree, "QelTreeListButtonColumn");
    EXPECT_TRUE(button->DrawFirstLineOnly);
    EXPECT_FALSE(button->NeedTranslate);
}

TEST(QelButtonColumn, TwoLineCellShowsFirstLineOnScreenAndInExports)
{
    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListButtonColumn>(tree, "QelTreeListButtonColumn");
    // The image only gives the painter a device to work on. Its pixels are neither initialised nor
    // compared, because the test looks at the text argument alone.
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    QColor colour, fontColour;
    QFont font;
    Qt::Alignment alignment;
    bool done = false;
    // The text goes in and comes out through the same variable: the hook cuts it at the line end,
    // and the caller would draw what is left.
    QString text = QStringLiteral("first\r\nsecond");
    column->DoCustomDrawCell(painter, QRect(0, 0, 40, 20), nullptr, false, false, text, colour, font,
                             fontColour, alignment, done);
    EXPECT_EQ(text, "first");
    // The full text has to be set again, as the call above already shortened it to "first" and the
    // next check would pass even if CustomDrawCell did nothing.
    text = QStringLiteral("first\r\nsecond");
    column->CustomDrawCell(&painter, QRect(), nullptr, column, text, colour, font, fontColour, alignment,
                           done);
    EXPECT_EQ(text, "first");
    // With the flag off the same hook must leave both lines, CR LF included.
    column->DrawFirstLineOnly = false;
    text = QStringLiteral("first\r\nsecond");
    column->CustomDrawCell(&painter, QRect(), nullptr, column, text, colour, font, fontColour, alignment,
                           done);
    EXPECT_EQ(text, "first\r\nsecond");
}

TEST(QelCalculatedImageColumn, StatusValuesAndDescriptions)
{
    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListCalculatedImageColumn>(tree, "QelTreeListCalculatedImageColumn");
    // Values and Descriptions have to be equally long, 26 each for "0" to "25". ASSERT guards
    // first() and last() below, which need a list that is not empty.
    ASSERT_EQ(column->Values.size(), 26);
    ASSERT_EQ(column->Descriptions.size(), 26);
    EXPECT_EQ(column->Values.first(), "0");
    EXPECT_EQ(column->Values.last(), "25");
    // Covers three outcomes: a name such as "Red" for "14", the "~" mark for "0" and "23", and an
    // empty text. The empty text comes for "12", which lies within 0 to 25, as well as for "26"
    // and "", which do not.
    const struct {
        const char *value;
        const char *shown;
    } cases[] = {{"14", "Red"}, {"11", "Gray"}, {"24", "Green"}, {"25", "Yellow"}, {"0", "~"},
                 {"23", "~"},   {"12", ""},     {"26", ""},      {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(column->GetDisplayValue(nullptr, QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.shown))
            << c.value;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // Builds 26 null icons, then gives a picture to index 14 alone. A non-null image for "14"
    // therefore shows that the value led to position 14, and "26" is one past the last index and
    // must give a null image rather than read outside the list.
    column->Images = QList<QIcon>(26);
    column->Images[14] = QIcon(red);
    EXPECT_FALSE(column->ImageOfValue(QStringLiteral("14")).isNull());
    EXPECT_TRUE(column->ImageOfValue(QStringLiteral("26")).isNull());
    column->SetIsQelCalculatedColumn(true);
    column->SetQelFormula(QStringLiteral("[A]+1"));
    EXPECT_TRUE(column->IsQelCalculatedColumn());
    EXPECT_EQ(column->QelFormula(), "[A]+1");
}

TEST(QelImageColumn, LoadedFixesTheSizeOfAColumnWithoutDescriptionsAtRunTime)
{
    // The first row, with the three flags false, is the one that ends with a fixed size. Each
    // later row turns on exactly one flag, which is enough by itself to keep the column sizable.
    const struct {
        bool designing, showDescription, allowSizeNoDesc, sizable;
    } cases[] = {
        {false, false, false, false},
        {false, false, true, true},
        {false, true, false, true},
        {true, false, false, true},
    };
    TdxTreeList tree;
    for (const auto &c : cases) {
        // A new column for each row keeps a Sizing cleared by an earlier row from leaking into the
        // next.
        auto *column = makePickColumn<QelTreeListImageColumn>(tree, "QelTreeListImageColumn");
        column->ShowDescription = c.showDescription;
        column->QelAllowSizeNoDesc = c.allowSizeNoDesc;
        // Loaded decides from the two properties as they stand at the call, so they must be set
        // before it.
        column->Loaded(c.designing);
        EXPECT_EQ(column->Sizing, c.sizable) << c.designing << c.showDescription << c.allowSizeNoDesc;
    }
}

TEST(QelPickColumn, EditorItemsComeFromTheEventOrTheColumnAndTraceOnAConsole)
{
    auto fake = std::make_unique<testsupport::FakeWindowSystem>();
    fake->console = true;
    // Ownership of the fake moves into SetWindowSystem below, so a plain pointer is kept to read
    // its recorded lines. It is usable only while the fake stays installed.
    testsupport::FakeWindowSystem *ws = fake.get();
    auto previous = SetWindowSystem(std::move(fake));

    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListPickColumn>(tree, "QelTreeListPickColumn");
    column->Items = {QStringLiteral("one"), QStringLiteral("two")};
    // With no handler set, the choices are the column's own Items, and the default
    // DropDownListStyle gives a combo box that cannot be typed into.
    auto edit = column->CreateInplaceEdit(&tree);
    EXPECT_EQ(comboItems(*edit), column->Items);
    EXPECT_FALSE(qobject_cast<QComboBox *>(edit->Widget())->isEditable());
    EXPECT_TRUE(ws->lines.contains(QStringLiteral("GetColumn QelTreeListPickColumn")));

    bool startedNil = false;
    // The handler receives an empty pointer and has to create the list itself; startedNil records
    // that state before it is overwritten.
    column->OnQelGetPickEditItems = [&](QObject *sender, std::unique_ptr<QStringList> &items) {
        EXPECT_EQ(sender, column);
        startedNil = !items;
        items = std::make_unique<QStringList>(QStringList{QStringLiteral("x")});
    };
    column->DropDownListStyle = false;
    // Changes to the column are checked on a newly created editor, not on the one from before.
    edit = column->CreateInplaceEdit(&tree);
    EXPECT_TRUE(startedNil);
    EXPECT_EQ(comboItems(*edit), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(qobject_cast<QComboBox *>(edit->Widget())->isEditable());

    // An event that leaves nothing gives an empty list.
    column->OnQelGetPickEditItems = [](QObject *, std::unique_ptr<QStringList> &) {};
    edit = column->CreateInplaceEdit(&tree);
    // The column still holds "one" and "two" in Items here, so an empty editor proves that a set
    // handler replaces them and that there is no fallback to them.
    EXPECT_TRUE(comboItems(*edit).isEmpty());
    // Puts the earlier window system back for the tests that follow; ws must not be used past this
    // line.
    SetWindowSystem(std::move(previous));
}

TEST(QelSubsetPickColumn, WithoutGetColumnDataOffersSAF_WithItTheListForTheKey)
{
    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListSubsetPickColumn>(tree, "QelTreeListSubsetPickColumn");
    // Set to show that this class does not offer Items: the editor lists S, A and F while
    // GetColumnData is unset.
    column->Items = {QStringLiteral("ignored")};
    auto edit = column->CreateInplaceEdit(&tree);
    EXPECT_EQ(comboItems(*edit),
              (QStringList{QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("F")}));

    // The column's QelKey is what the handler is given as its key, so one handler could serve
    // several columns and tell them apart by it.
    column->QelKey = QStringLiteral("F12");
    QString askedKey;
    column->GetColumnData = [&](QObject *, const QString &key, std::unique_ptr<QStringList> &data) {
        askedKey = key;
        data = std::make_unique<QStringList>(QStringList{QStringLiteral("p"), QStringLiteral("q")});
    };
    edit = column->CreateInplaceEdit(&tree);
    EXPECT_EQ(askedKey, "F12");
    EXPECT_EQ(comboItems(*edit), (QStringList{QStringLiteral("p"), QStringLiteral("q")}));
}

// Fills the lookup-list cache with type 7 (two entries) from definition rows.
void FillCacheWithType7()
{
    // The "1" row introduces the list and adds no item. In the "2" rows the third field becomes
    // the item key, "O" or "C", next to the text "Open" or "Closed", and the items keep the order
    // of the rows.
    const QList<TQelDataFieldRow> rows = {
        {"1", "7", "700", "Status", "", "", ""},
        {"2", "7", "O", "Open", "Open", "", ""},
        {"2", "7", "C", "Closed", "Closed", "", ""},
    };
    testsupport::FillLookupLists(rows);
}

TEST(QelDataFieldColumn, FillsFromTheLookupByTypeAndOpensOnShow)
{
    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListDataFieldColumn>(tree, "QelTreeListDataFieldColumn");
    ASSERT_TRUE(column->setProperty("QelDataFieldType", 7));
    FillCacheWithType7();
    // Needs both the type on the column and the filled cache. It returns true when a list was
    // found and fills Items and ItemKeys in parallel: index 0 is "Open" with "O", index 1 "Closed"
    // with "C".
    EXPECT_TRUE(FillDataFieldColumn(*column));
    EXPECT_EQ(column->property("Items").toStringList(),
              (QStringList{QStringLiteral("Open"), QStringLiteral("Closed")}));
    EXPECT_EQ(column->property("ItemKeys").toStringList(),
              (QStringList{QStringLiteral("O"), QStringLiteral("C")}));
    auto edit = column->CreateInplaceEdit(&tree);
    auto *pick = dynamic_cast<TdxInplacePickEdit *>(edit.get());
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->GetDropDownOnShow());
    // The editor made above follows this later change of the column, without being created again.
    column->ImmediateDropDown = false;
    EXPECT_FALSE(pick->GetDropDownOnShow());

    column->SetQelDataFieldType(3); // no list: stale items are cleared
    // A false result still changes the column: both lists are emptied, so choices of type 7 cannot
    // remain under type 3.
    EXPECT_FALSE(FillDataFieldColumn(*column));
    EXPECT_TRUE(column->Items.isEmpty());
    EXPECT_TRUE(column->ItemKeys.isEmpty());
    // The cache does not belong to the tree or the column and would otherwise still hold type 7
    // for later tests.
    FreeLookupLists();
}

TEST(QelBitColumn, AssignCopiesClearanceIDAndKeyOnlyFromFamilyColumns)
{
    TdxTreeList tree;
    auto *source = makePickColumn<QelTreeListBitColumn>(tree, "QelTreeListBitColumn");
    auto *target = makePickColumn<QelTreeListBitColumn>(tree, "QelTreeListBitColumn");
    EXPECT_EQ(target->ClearanceID, 0);
    source->ClearanceID = 0x24;
    source->QelKey = QStringLiteral("SRC");
    target->Assign(*source);
    EXPECT_EQ(target->property("ClearanceID").toInt(), 0x24);
    // A bit column is not a QelTreelistColumn: its key is not copied.
    EXPECT_TRUE(target->QelKey.isEmpty());

    // The base class is the counterpart of the bit column above: assigning from it does bring the
    // key.
    auto *base = makePickColumn<QelTreelistColumn>(tree, "QelTreelistColumn");
    base->QelKey = QStringLiteral("BASE");
    target->Assign(*base);
    EXPECT_EQ(target->QelKey, "BASE");
    // The value taken from the bit column earlier survives, as assigning from the base column
    // leaves ClearanceID alone.
    EXPECT_EQ(target->ClearanceID, 0x24);
}

TEST(QelCalculatedColumn, StoresFormulaAndHandlerAndShowsCurrencyRules)
{
    TdxTreeList tree;
    auto *column = makePickColumn<QelTreeListCalculatedColumn>(tree, "QelTreeListCalculatedColumn");
    // The class inherits from the currency column, which is how it comes by that column's display
    // rules.
    EXPECT_NE(dynamic_cast<QelTreeListCurrencyColumn *>(column), nullptr);
    column->SetIsQelCalculatedColumn(true);
    column->SetQelFormula(QStringLiteral("[Cost]*2"));
    column->SetOverrideValueEx(
        [](QObject *, TdxTreeListNode *, QString &value) { value = QStringLiteral("42"); });
    EXPECT_EQ(column->QelFormula(), "[Cost]*2");
    // Calling an unset handler would be an error, so the test stops here if none was stored.
    ASSERT_TRUE(bool(column->ValueHandler()));
    QString value;
    // The result comes back through the reference. A null node is fine because this handler does
    // not look at it.
    column->ValueHandler()(column, nullptr, value);
    EXPECT_EQ(value, "42");
}
} // namespace
