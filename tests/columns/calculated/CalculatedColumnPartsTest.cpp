/*
 * Checks the building blocks of calculated columns on small tree lists: the names that formulas
 * may use, the band for new columns, the number behind an image description, the class for a
 * column kind, and the removal of a column. Each test builds its own list, so they share no state
 * and can run in any order. Columns join a list by being constructed with it.
 */
#include "columns/calculated/CalculatedColumnParts.h"
#include "columns/typed/QelColumns.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "tests/support/CellKeys.h"

#include <gtest/gtest.h>

namespace
{
// The column attaches itself to the list, so the returned pointer is only for comparing and must
// not outlive the list.
QelTreelistColumn *keyedColumn(TdxTreeList &list, const char *key, const char *formulaName = "")
{
    auto *column = new QelTreelistColumn(&list);
    column->QelKey = QString::fromLatin1(key);
    column->QelFormulaName = QString::fromLatin1(formulaName);
    return column;
}
} // namespace

// Names are looked up in lower case, while the spelling of the winning column is kept for display.
// "Price" and "PRICE" thus share the entry "price", which belongs to the first column and is
// written "Price".
TEST(CalculatedColumnParts, FormulaNamesTakeTheFirstColumnOfANameInAnyCase)
{
    TdxTreeList list;
    auto *price = keyedColumn(list, "PRICE", "Price");
    keyedColumn(list, "PRICE_2", "PRICE"); // the same name in other case: the first keeps it
    auto *qty = keyedColumn(list, "QTY");  // no formula name: its key
    new TdxTreeListColumn(&list);          // neither: no name
    auto *note = new TdxTreeListColumn(&list);
    // This column class has no such member, so the name is set as a dynamic Qt property, which
    // must count as well.
    note->setProperty("QelFormulaName", QStringLiteral("Note"));
    auto *empty = new TdxTreeListColumn(&list);
    empty->setProperty("QelFormulaName", QString());

    const TCalculatedFormulaNames names = CollectCalculatedFormulaNames(list);
    EXPECT_EQ(names.keys(),
              (QStringList{QStringLiteral("note"), QStringLiteral("price"), QStringLiteral("qty")}));
    EXPECT_EQ(names.value(QStringLiteral("price")).Column, price);
    EXPECT_EQ(names.value(QStringLiteral("qty")).Column, qty);
    EXPECT_EQ(names.value(QStringLiteral("note")).Column, note);
    EXPECT_EQ(CalculatedFormulaNamesAsWritten(names),
              (QStringList{QStringLiteral("Note"), QStringLiteral("Price"), QStringLiteral("QTY")}));
    EXPECT_TRUE(CalculatedFormulaNameOf(empty).isEmpty());

    // A column that goes away leaves its name without a column.
    delete price;
    // The entry keeps a guarded pointer, so it turns null when the column is deleted instead of
    // dangling.
    EXPECT_EQ(names.value(QStringLiteral("price")).Column, nullptr);
}

TEST(CalculatedColumnParts, NewColumnsGoToTheNamedBandElseTheFirst)
{
    TdxTreeList list;
    list.AddBand()->SetName(QStringLiteral("Main"));
    // This unnamed band has index 1. An empty name must still give band 0 and not match this one.
    list.AddBand();
    list.AddBand()->SetName(QStringLiteral("Calc"));
    const struct {
        const char *name;
        int band;
    } cases[] = {{"Calc", 2}, {"Main", 0}, {"", 0}, {"calc", 0}, {"Missing", 0}};
    // Band names compare exactly: "Calc" finds band 2, but "calc" finds nothing and falls back to
    // 0.
    for (const auto &c : cases)
        EXPECT_EQ(CalculatedColumnsBandIndex(list, QString::fromLatin1(c.name)), c.band) << c.name;

    TdxTreeList unbanded;
    // The result is 0 even for a list without bands, so the index alone does not prove that a band
    // exists.
    EXPECT_EQ(CalculatedColumnsBandIndex(unbanded, QStringLiteral("Calc")), 0);
}

// The first description that matches in any case wins, so "red" gives 1 although index 2 has the
// exact spelling. An unknown name gives no value, which must stay distinct from 0, the index of
// "Green".
TEST(CalculatedColumnParts, ImageFormulasReadADescriptionAsItsIndex)
{
    const QStringList descriptions{QStringLiteral("Green"), QStringLiteral("Red"), QStringLiteral("red")};
    const struct {
        const char *name;
        std::optional<double> value;
    } cases[] = {{"Green", 0.0}, {"RED", 1.0}, {"red", 1.0}, {"Blue", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(CalculatedImageDescriptionValue(descriptions, QString::fromLatin1(c.name)), c.value)
            << c.name;
    EXPECT_EQ(CalculatedImageDescriptionValue({}, QStringLiteral("Green")), std::nullopt);
}

TEST(CalculatedColumnParts, KindsZeroAndOneNameTheNumberAndImageClasses)
{
    const QMetaObject &number = QelTreelistColumn::staticMetaObject;
    const QMetaObject &image = TdxTreeListColumn::staticMetaObject;
    EXPECT_EQ(CalculatedColumnClass(0, number, image), &number);
    EXPECT_EQ(CalculatedColumnClass(1, number, image), &image);
    // Other kinds give null. The dialog saves -1 for a column without a type, so callers have to
    // expect it.
    for (int kind : {-1, 2})
        EXPECT_EQ(CalculatedColumnClass(kind, number, image), nullptr) << kind;
}

TEST(CalculatedColumnParts, DeletingAColumnClosesTheEditorFirst)
{
    TdxTreeList list;
    list.SetOptions(list.Options() | aoEditing);
    auto *column = new TdxTreeListColumn(&list);
    list.Add()->SetStrings(0, QStringLiteral("x"));
    list.show();
    // F2 opens the editor for the focused cell, so the focus has to reach the cell first.
    ASSERT_TRUE(testsupport::keyToCell(list, list.Items(0), 0, testsupport::keysToView(list)));
    QTest::keyClick(list.View(), Qt::Key_F2);
    ASSERT_TRUE(list.Editing());
    // The column is deleted while its own cell is being edited, so the editor must be closed
    // before the column it belongs to is gone.
    DeleteCalculatedColumn(list, column);
    EXPECT_FALSE(list.Editing());
    EXPECT_EQ(list.ColumnCount(), 0);
}
