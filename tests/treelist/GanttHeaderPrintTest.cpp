// The printed header of a Gantt column: the tree-list report link hands it to the column.
#include "columns/gantt/GanttColumn.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelPSTLLnk.h"
#include "treelist/QelTreeList.h"
#include "ui/printing/QelComponentPrinter.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{
// Exports the report of the link registered for this tree list to a PDF and reads its text back
// through the pdftotext tool, where "-" sends the text to standard output. A missing link or a
// failed export gives an empty string, which fails the checks for text that must be there.
QString printedText(TQelTreeList &tree, const QString &file)
{
    auto link = TdxPSRegistry::CreateLink(&tree);
    if (!link)
        return {};
    link->RebuildReport();
    TQelComponentPrinter printer;
    if (!printer.ExportToPdf(*link, file))
        return {};
    QProcess text;
    text.start("pdftotext", {"-layout", file, "-"});
    // The output is read in one go once the process has ended; a run longer than ten seconds gives
    // only what has arrived by then.
    text.waitForFinished(10000);
    return QString::fromUtf8(text.readAllStandardOutput());
}
} // namespace

TEST(GanttPrint, ThePrintedHeaderShowsTheColumnsTimeScale)
{
    testsupport::ScopedClock clock{QDate(2024, 1, 1)};
    // Month names depend on the locale, so English is fixed here and the C locale is set at the
    // end of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testsupport::ScratchDir dir;
    TQelTreeList tree;
    tree.CreateColumn()->Caption = "Name";
    auto *gantt = new TQelGanttColumn(&tree);
    gantt->Loaded();
    gantt->Caption = "Timeline";
    gantt->SetWidth(365);
    gantt->SetHeaderStart(GanttDateOf(QDate(2024, 1, 1)));
    tree.Add()->SetStrings(0, "Row1");
    RegisterQelTreeListReportLinks();

    const QString withColumn = printedText(tree, dir.file("gantt.pdf"));
    EXPECT_TRUE(withColumn.contains("Name")) << "other headers keep their caption";
    EXPECT_TRUE(withColumn.contains("Row1"));
    for (const char *month : {"Jan", "Feb", "Mar"})
        EXPECT_TRUE(withColumn.contains(month)) << month << " in:\n" << withColumn.toStdString();
    EXPECT_FALSE(withColumn.contains("Timeline")) << "the column draws its header in place of the caption";
    EXPECT_FALSE(tree.PrintMode()) << "the printing flag is given back";

    // Without the column's header printer the link prints the plain caption.
    TQelTreeListReportLink::RegisterColumnHeaderPrinter(TQelGanttColumn::staticMetaObject, {});
    const QString plain = printedText(tree, dir.file("plain.pdf"));
    // The printer was replaced through a static call, so the change outlives the link; registering
    // again restores it for later tests.
    RegisterQelTreeListReportLinks();
    EXPECT_TRUE(plain.contains("Timeline"));
    EXPECT_FALSE(plain.contains("Feb"));
    QLocale::setDefault(QLocale::c());
}
