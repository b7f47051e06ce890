// The design information of one column of every registered tree-list class, byte for byte: each class
// is written with the attributes of the first listed class it is or descends from, or not at all.
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "tests/support/DesignInfoClassTable.h"
#include "tests/support/DesignInfoExportScope.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::DesignInfoClassCase;

// The export's classes in the order it tests them; a descendant counts as its ancestor.
const char *const kListedTreeClasses[] = {
    "QelTreelistColumn",       "QelTreeListDataFieldColumn", "QelTreeListDateColumn",
    "QelTreeListTimeColumn",   "QelTreeListCurrencyColumn",  "QelTreeListPickColumn",
    "QelTreeListImageColumn",  "QelTreeListSpinColumn",      "QelTreeListMemoColumn",
    "QelTreeListButtonColumn", "QelTreeListCheckColumn",     "QelTreeListBitColumn",
};

// Shared start of most expected attribute strings. It is a macro and not a constant so that it
// joins the neighbouring string literals at compile time, and it is undefined again right after
// the table.
#define KEY "QELKey=\"KEY\" MaxChar=\"10\""
// Each row holds the class name, the listed class it counts as, and the attributes expected with
// default settings and with every setting given. Three null pointers mark a class that is not
// written. A descendant keeps its own extra attributes: QelHourColumn counts as QelTreelistColumn
// yet ends with OverrideHourValue, and QelTreeListMultyTypeColumn counts as a date column yet adds
// MultyTypeColumnType. The order of the attributes matters, because the export is compared as one
// whole text.
const DesignInfoClassCase kTreeCases[] = {
    {"QelTreelistColumn", "QelTreelistColumn", KEY, KEY " OverrideValue=\"Yes\" OverrideValueEx=\"Yes\""},
    {"QelTreeListButtonColumn", "QelTreeListButtonColumn", KEY, KEY},
    {"QelTreeListDateTimeColumn", "QelTreelistColumn", KEY,
     KEY " OverrideValue=\"Yes\" OverrideValueEx=\"Yes\""},
    {"QelTreeListCalcColumn", nullptr, nullptr, nullptr},
    {"QelTreeListCheckColumn", "QelTreeListCheckColumn", KEY, KEY},
    {"QelTreeListCurrencyColumn", "QelTreeListCurrencyColumn", KEY, KEY " OverrideCurrencyValue=\"Yes\""},
    {"QelTreeListDataFieldColumn", "QelTreeListDataFieldColumn", "QelDataFieldType=\"-1\" QELKey=\"KEY\"",
     "QelDataFieldType=\"pdfCURRENCY\" QELKey=\"KEY\""},
    {"QelTreeListDateColumn", "QelTreeListDateColumn", KEY, KEY},
    {"QelTreeListHyperLinkColumn", nullptr, nullptr, nullptr},
    {"QelTreeListImageColumn", "QelTreeListImageColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"QelTreelistMaskColumn", nullptr, nullptr, nullptr},
    {"QelTreeListMemoColumn", "QelTreeListMemoColumn", KEY, KEY " OverrideMemoValue=\"Yes\""},
    {"QelTreeListPickColumn", "QelTreeListPickColumn", KEY,
     KEY " OverrideValue=\"Yes\" OverrideValueEx=\"Yes\""},
    {"QelTreeListSubsetPickColumn", "QelTreeListPickColumn", KEY,
     KEY " OverrideValue=\"Yes\" OverrideValueEx=\"Yes\""},
    {"QelTreeListSpinColumn", "QelTreeListSpinColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"QelHourColumn", "QelTreelistColumn", KEY,
     KEY " OverrideValue=\"Yes\" OverrideValueEx=\"Yes\" OverrideHourValue=\"Yes\""},
    {"QelTreeListTimeColumn", "QelTreeListTimeColumn", KEY, KEY},
    {"QelTreeListTranslatedColumn", "QelTreeListMemoColumn", KEY, KEY " OverrideMemoValue=\"Yes\""},
    {"QelTreeListMultyTypeColumn", "QelTreeListDateColumn", KEY " MultyTypeColumnType=\"pmtText\"",
     KEY " MultyTypeColumnType=\"pmtHours\""},
    {"QelTreeListCalculatedColumn", "QelTreeListCurrencyColumn", KEY " FormulaName=\"\" Formula=\"\"",
     KEY " OverrideCurrencyValue=\"Yes\" OverrideValueEx=\"Yes\" FormulaName=\"Margin\" "
         "Formula=\"[A] &lt; 2 &amp; &quot;x&quot;\""},
    {"QelTreeListCalculatedImageColumn", "QelTreeListImageColumn", KEY " FormulaName=\"\" Formula=\"\"",
     KEY " OverrideValue=\"Yes\" FormulaName=\"Margin\" Formula=\"[A] &lt; 2 &amp; &quot;x&quot;\""},
    {"QelTreeListBitColumn", "QelTreeListBitColumn", KEY " ClearanceID=\"0\"", KEY " ClearanceID=\"4096\""},
    {"QelTreeListHourSpinColumn", "QelTreeListSpinColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"QelTreelistPercentColumn", "QelTreeListSpinColumn", KEY, KEY " OverrideValue=\"Yes\""},
};
#undef KEY

// Every handler assigned and every written setting given, by the classes that hold them.
void giveEverySetting(TdxTreeListColumn *column)
{
    // The handlers do nothing: an assigned handler shows up in the export as "Yes", so being set
    // is enough.
    const auto value = [](QObject *, const Variant &, QString &) {};
    const auto valueEx = [](QObject *, TdxTreeListNode *, QString &) {};
    // Holds a less-than sign, an ampersand and quotes, which the table expects as XML entities in
    // the Formula attribute.
    const QString formula = QStringLiteral("[A] < 2 & \"x\"");
    // The casts are separate ifs and not an else chain, because qobject_cast also accepts
    // descendants. A QelHourColumn passes this cast and the next one, which together give it the
    // three handlers its row expects.
    if (auto *c = qobject_cast<QelTreelistColumn *>(column)) {
        c->OverrideValue = value;
        c->OverrideValueEx = valueEx;
    }
    if (auto *c = qobject_cast<QelHourColumn *>(column))
        c->OverrideHourValue = value;
    // Replaces the unset type, written as -1, with one that is written by its enum name.
    if (auto *c = qobject_cast<QelTreeListDataFieldColumn *>(column))
        c->SetQelDataFieldType(int(pdfCURRENCY));
    if (auto *c = qobject_cast<QelTreeListMultyTypeColumn *>(column))
        c->SetQelMultyTypeColumnType(pmtHours);
    if (auto *c = qobject_cast<QelTreeListCurrencyColumn *>(column))
        c->OverrideCurrencyValue = value;
    // A calculated column has passed the currency cast above as well, so its row shows
    // OverrideCurrencyValue beside OverrideValueEx and the formula.
    if (auto *c = qobject_cast<QelTreeListCalculatedColumn *>(column)) {
        c->SetOverrideValueEx(valueEx);
        c->QelFormulaName = QStringLiteral("Margin");
        c->SetQelFormula(formula);
    }
    if (auto *c = qobject_cast<QelTreeListPickColumn *>(column)) {
        c->OverrideValue = value;
        c->OverrideValueEx = valueEx;
    }
    if (auto *c = qobject_cast<QelTreeListImageColumn *>(column))
        c->OverrideValue = value;
    // OverrideValue was already set by the image cast above. OverrideValueEx is set here too, but
    // the row of this class does not list it, so the test also pins that it stays out of the
    // export.
    if (auto *c = qobject_cast<QelTreeListCalculatedImageColumn *>(column)) {
        c->OverrideValueEx = valueEx;
        c->QelFormulaName = QStringLiteral("Margin");
        c->SetQelFormula(formula);
    }
    if (auto *c = qobject_cast<QelTreeListSpinColumn *>(column))
        c->OverrideValue = value;
    if (auto *c = qobject_cast<QelTreeListMemoColumn *>(column))
        c->OverrideMemoValue = value;
    // Differs from the default of 0 and is expected in decimal.
    if (auto *c = qobject_cast<QelTreeListBitColumn *>(column))
        c->ClearanceID = 4096;
}

// Looks up each case in the registry by name, lets the row's factory build a column and compares
// the column's meta-object with the list. For a class that is not written c->as is null, and
// EXPECT_STREQ then passes only if FirstListedClass returns null too.
TEST(TreeDesignInfoClasses, EveryRegisteredClassIsWrittenAsTheFirstListedClassItIsOrNotAtAll)
{
    TQelTreeList tree;
    for (const DesignInfoClassCase *c : testsupport::DesignInfoCasesOfFamily(kTreeCases, cfTreeList)) {
        SCOPED_TRACE(c->name);
        const TQelColumnClassRow *row = nullptr;
        for (const TQelColumnClassRow &r : QelColumnClassRows())
            if (qstrcmp(r.Name, c->name) == 0)
                row = &r;
        // Ends the test on a name the registry does not hold, because row is dereferenced just
        // below.
        ASSERT_TRUE(row);
        // Owned inside the loop body, so the column is gone before the next one is made and before
        // the tree it was made for.
        std::unique_ptr<TdxTreeListColumn> column(row->Factory(&tree));
        EXPECT_STREQ(testsupport::FirstListedClass(column->metaObject(), kListedTreeClasses), c->as);
    }
    testsupport::ExpectRowsSayWhatTheTableSays(kTreeCases, kListedTreeClasses);
}

// Every class of the family in one band of a tree list, exported whole, with default settings and
// with every setting given.
TEST(TreeDesignInfoClasses, TheWholeExportOfEveryClassByteForByte)
{
    testsupport::ScratchDir dir;
    int questions = 0;
    DesignInfoExportScope exportScope{dir.path(), questions, true};
    // Both passes write the same InfoFile.xml, so each comparison has to follow its own export.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "every setting given" : "default settings");
        TQelTreeList tree;
        tree.setObjectName("Classes");
        tree.SetQelBroker(pebFINSYS_REPOSITORIES);
        tree.SetShowBands(true);
        tree.AddBand()->SetName("bandAll");
        QByteArray expected = "<TREE name=\"Classes\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
                              "<BAND name=\"bandAll\" caption=\"\">\r\n";
        // One call both fills the tree and returns the text expected for the new columns, so the
        // two come from the same table.
        expected += testsupport::AddColumnOfEveryClass(&tree, kTreeCases, cfTreeList, full, giveEverySetting);
        expected += "</BAND>\r\n</TREE>\r\n";
        // The -1 takes the place of a column index, and the zeros take the place of the point that
        // a band export passes.
        ExportDesignInfo(&tree, -1, dckTreeList, QelInfoHitAll, 0, 0);
        EXPECT_EQ(dir.read("InfoFile.xml").toStdString(), expected.toStdString());
    }
    // One question for each of the two exports.
    EXPECT_EQ(questions, 2);
}
} // namespace
