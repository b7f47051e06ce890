// The design information of one column of every registered grid class, byte for byte: each class is
// written with the attributes of the first listed class it is or descends from, or not at all.
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "tests/support/DesignInfoClassTable.h"
#include "tests/support/DesignInfoExportScope.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::DesignInfoClassCase;

// The export's classes in the order it tests them; a descendant counts as its ancestor.
const char *const kListedGridClasses[] = {
    "TQelGridColumn",         "TQelGridDataFieldColumn", "TQelGridDateColumn", "TQelGridTimeColumn",
    "TQelGridPickColumn",     "TQelGridSpinColumn",      "TQelGridMemoColumn", "TQelGridButtonColumn",
    "TQelGridCurrencyColumn", "TQelGridImageColumn",
};

// The common start of the attribute texts below. Adjacent literals join, so KEY followed by
// another literal is one expected string.
#define KEY "QELKey=\"KEY\" MaxChar=\"10\""
// A row holds the class, the listed class it is written as, its attributes with default settings
// and its attributes with every setting given. Three nulls mark a class that is not written.
// TQelGridPercentColumn, for instance, is written as TQelGridSpinColumn, so both its attribute
// texts are just KEY although giveEverySetting assigns it a handler.
const DesignInfoClassCase kGridCases[] = {
    {"TQelGridColumn", "TQelGridColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"TQelGridButtonColumn", "TQelGridButtonColumn", KEY, KEY},
    {"TQelGridDateTimeColumn", "TQelGridColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"TQelGridCalcColumn", nullptr, nullptr, nullptr},
    {"TQelGridCheckColumn", nullptr, nullptr, nullptr},
    {"TQelGridCurrencyColumn", "TQelGridCurrencyColumn", KEY, KEY " OverrideCurrencyValue=\"Yes\""},
    {"TQelGridDataFieldColumn", "TQelGridDataFieldColumn", "QelDataFieldType=\"-1\" QELKey=\"KEY\"",
     "QelDataFieldType=\"pdfCURRENCY\" QELKey=\"KEY\""},
    {"TQelGridDateColumn", "TQelGridDateColumn", KEY, KEY},
    {"TQelGridHyperLinkColumn", nullptr, nullptr, nullptr},
    {"TQelGridImageColumn", "TQelGridImageColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"TQelGridMaskColumn", nullptr, nullptr, nullptr},
    {"TQelGridMemoColumn", "TQelGridMemoColumn", KEY, KEY},
    {"TQelGridPickColumn", "TQelGridPickColumn", KEY, KEY},
    {"TQelGridSubsetPickColumn", "TQelGridPickColumn", KEY, KEY},
    {"TQelGridSpinColumn", "TQelGridSpinColumn", KEY, KEY},
    {"TQelGridHourColumn", "TQelGridColumn", KEY, KEY " OverrideValue=\"Yes\" OverrideHourValue=\"Yes\""},
    {"TQelGridTimeColumn", "TQelGridTimeColumn", KEY, KEY},
    {"TQelGridTranslatedColumn", "TQelGridMemoColumn", KEY, KEY},
    {"TQelGridPercentColumn", "TQelGridSpinColumn", KEY, KEY},
    {"TQelGridRTFColumn", "TQelGridMemoColumn", KEY, KEY},
    {"TQelGridMultyColumn", "TQelGridImageColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"TQelGridNewColumn", "TQelGridImageColumn", KEY, KEY " OverrideValue=\"Yes\""},
    {"TQelGridCalculatedColumn", "TQelGridCurrencyColumn", KEY " FormulaName=\"\" Formula=\"\"",
     KEY " OverrideCurrencyValue=\"Yes\" OverrideValueEx=\"Yes\" FormulaName=\"Margin\" "
         "Formula=\"[A] &lt; 2 &amp; &quot;x&quot;\""},
    {"TQelGridCalculatedImageColumn", "TQelGridImageColumn", KEY " FormulaName=\"\" Formula=\"\"",
     KEY " OverrideValue=\"Yes\" FormulaName=\"Margin\" Formula=\"[A] &lt; 2 &amp; &quot;x&quot;\""},
    {"TQelGridNumericColumn", "TQelGridSpinColumn", KEY, KEY},
    {"TQelGridAttributeColumn", "TQelGridColumn", KEY, KEY " OverrideValue=\"Yes\""},
};
#undef KEY

// Every handler assigned and every written setting given, by the classes that hold them.
void giveEverySetting(TdxTreeListColumn *column)
{
    // Empty bodies suffice, because the export writes whether a handler is assigned and does not
    // need its effect.
    const auto value = [](QObject *, const Variant &, QString &) {};
    const auto valueEx = [](QObject *, TdxTreeListNode *, QString &) {};
    // Holds a less-than sign, an ampersand and quotes, so the expected rows show all three in
    // their escaped form.
    const QString formula = QStringLiteral("[A] < 2 & \"x\"");
    // These tests are independent rather than an else chain, since the casts accept descendants
    // and one column can pass several. An hour column gets OverrideValue here and
    // OverrideHourValue next, and its row expects both.
    if (auto *c = qobject_cast<TQelGridColumn *>(column))
        c->OverrideValue = value;
    if (auto *c = qobject_cast<TQelGridHourColumn *>(column))
        c->OverrideHourValue = value;
    if (auto *c = qobject_cast<TQelGridDataFieldColumn *>(column))
        c->SetQelDataFieldType(int(pdfCURRENCY));
    if (auto *c = qobject_cast<TQelGridCurrencyColumn *>(column))
        c->OverrideCurrencyValue = value;
    if (auto *c = qobject_cast<TQelGridCalculatedColumn *>(column)) {
        c->OverrideValueEx = valueEx;
        c->QelFormulaName = QStringLiteral("Margin");
        c->QelFormula = formula;
    }
    // Image columns need their own assignment: they are no TQelGridColumn, as the table shows by
    // writing them under TQelGridImageColumn, the last listed class, and not under the first.
    if (auto *c = qobject_cast<TQelGridImageColumn *>(column))
        c->OverrideValue = value;
    if (auto *c = qobject_cast<TQelGridCalculatedImageColumn *>(column)) {
        c->QelFormulaName = QStringLiteral("Margin");
        c->SetQelFormula(formula);
    }
    // This handler and the RTF one below leave no attribute behind, because those columns are
    // written as spin and memo columns.
    if (auto *c = qobject_cast<TQelGridPercentColumn *>(column))
        c->OverridePercentValue = value;
    if (auto *c = qobject_cast<TQelGridRTFColumn *>(column))
        c->OverrideValue = value;
}

// Finds the registry row by exact class name. A name in the table that is not registered throws
// with that name, which fails the test before a factory could be called.
const TQelColumnClassRow &rowOf(const char *name)
{
    for (const TQelColumnClassRow &r : QelColumnClassRows())
        if (qstrcmp(r.Name, name) == 0)
            return r;
    throw std::logic_error(name);
}

TEST(PivotDesignInfoClasses, EveryRegisteredClassIsWrittenAsTheFirstListedClassItIsOrNotAtAll)
{
    TQelDxDBGrid grid;
    for (const DesignInfoClassCase *c : testsupport::DesignInfoCasesOfFamily(kGridCases, cfGrid)) {
        SCOPED_TRACE(c->name);
        // The column is deleted at the end of each pass, while the grid that was given to its
        // factory still exists.
        std::unique_ptr<TdxTreeListColumn> column(rowOf(c->name).Factory(&grid));
        // EXPECT_STREQ takes two null pointers as equal, so the rows of unwritten classes need no
        // separate branch.
        EXPECT_STREQ(testsupport::FirstListedClass(column->metaObject(), kListedGridClasses), c->as);
    }
    testsupport::ExpectRowsSayWhatTheTableSays(kGridCases, kListedGridClasses);
}

// Every class of the family in one band of the pivot grid, exported whole, with default settings and
// with every setting given.
TEST(PivotDesignInfoClasses, TheWholeExportOfEveryClassByteForByte)
{
    testsupport::ScratchDir dir;
    // The export scope counts into this variable; one question for each of the two exports makes
    // the 2 expected at the end.
    int questions = 0;
    DesignInfoExportScope exportScope{dir.path(), questions, true};
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "every setting given" : "default settings");
        // A fresh grid in each pass keeps the columns of the default pass out of the second
        // export.
        TQelDxDBGrid grid;
        grid.setObjectName("Classes");
        grid.QelBroker = pebFINSYS_REPOSITORIES;
        grid.SetShowBands(true);
        grid.AddBand()->SetName("bandAll");
        QByteArray expected = "<PIVOT name=\"Classes\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
                              "<BAND name=\"bandAll\" caption=\"\">\r\n";
        // This call does two jobs: it adds the columns to the grid and returns the text expected
        // for them. It therefore has to run before the export, and after the band has been added.
        expected += testsupport::AddColumnOfEveryClass(&grid, kGridCases, cfGrid, full, giveEverySetting);
        expected += "</BAND>\r\n</PIVOT>\r\n";
        ExportDesignInfo(&grid, -1, dckPivotGrid, QelInfoHitAll, 0, 0);
        EXPECT_EQ(dir.read("InfoFile.xml").toStdString(), expected.toStdString());
    }
    EXPECT_EQ(questions, 2);
}
} // namespace
