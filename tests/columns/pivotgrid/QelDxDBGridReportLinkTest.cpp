// Printing the pivot data grid: its link, group rows, headers and the summary footer as the grid
// shows them, exported to PDF in landscape.
#include "columns/pivotgrid/QelDxDBGridReportLink.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/inspector/QelPSInsLnk.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"
#include "ui/printing/QelComponentPrinter.h"

#include <gtest/gtest.h>

namespace
{
struct GridPrintRegistered {
    GridPrintRegistered()
    {
        RegisterQelGridColumnClasses();
        RegisterQelInspectorReportLinks();
    }
} gridPrintRegistered;

// A pivot grid over a data set with a region, a name and an amount per record, and more text
// columns to make it wide.
struct GridPrint {
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    std::vector<TdxTreeListColumn *> columns;
    explicit GridPrint(int width, int extraColumns = 0)
    {
        const QStringList fields = QStringList{"Region", "Name", "Amount"} + [&] {
            QStringList more;
            for (int i = 0; i < extraColumns; ++i)
                more << QStringLiteral("Extra%1").arg(i);
            return more;
        }();
        for (const QString &name : fields) {
            data.AddField(name, ftString, 40);
            TdxTreeListColumn *c = CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &grid);
            c->SetName(QStringLiteral("col") + name);
            c->Caption = QStringLiteral("Caption") + name;
            c->SetWidth(width);
            dynamic_cast<TdxDBGridColumnLink *>(c)->FieldName = name;
            columns.push_back(c);
        }
        data.Open();
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
    }
    void fill(int rows, int regions)
    {
        data.DisableControls();
        for (int r = 0; r < rows; ++r) {
            data.Append();
            data.FieldByName("Region")->SetAsString(
                QStringLiteral("region%1").arg(regions > 0 ? r % regions : 0));
            data.FieldByName("Name")->SetAsString(QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')));
            data.FieldByName("Amount")->SetAsString(QString::number(r + 1));
            data.Post();
        }
        data.EnableControls();
        grid.ApplyPendingRefresh();
    }
};

struct PdfCase {
    const char *name;
    int rows, regions; // regions 0: not grouped
    int width, extraColumns;
    bool footer;
    int pages;       // worked out by hand below
    int rowsPerPage; // rows of a page when not grouped
};

TEST(PivotGridReportPdf, GroupsHeadersAndFooterAsTheGridShowsThem)
{
    // Landscape A4 with 10 mm margins: 1047 x 719 report units; header row and rows 17 high, the
    // header on every page: (719 - 17) / 17 = 41 rows a page.
    // - flat: 100 rows, 3 of 41 rows a page.
    // - grouped: 60 rows in 3 regions show 63 rows, 2 pages; the footer row (64th) still on page 2.
    // - wide: 7 columns of 250 (1750) shrink to 1047: a page holds 719 * 1750 / 1047 = 1201 units,
    //   (1201 - 17) / 17 = 69 rows; 100 rows and the footer take 2 pages.
    // - footer at a page end: 82 rows fill two pages; the footer row starts page 3.
    const PdfCase cases[] = {
        {"flat", 100, 0, 200, 0, false, 3, 41},
        {"grouped", 60, 3, 200, 0, true, 2, 0},
        {"wide", 100, 0, 250, 4, true, 2, 69},
        {"footer at a page end", 82, 0, 200, 0, true, 3, 41},
    };
    for (const PdfCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        GridPrint f(c.width, c.extraColumns);
        dynamic_cast<TdxDBGridColumnLink *>(f.columns[2])->SummaryFooterType = cstSum;
        f.grid.SetShowSummaryFooter(c.footer);
        if (c.regions > 0)
            dynamic_cast<TdxDBGridColumnLink *>(f.columns[0])->SetGroupIndex(0);
        f.fill(c.rows, c.regions);
        f.grid.FullExpand();

        TQelComponentPrinter printer;
        auto link = printer.CreateLink(&f.grid);
        ASSERT_NE(qobject_cast<TQelDxDBGridReportLink *>(link.get()), nullptr);
        EXPECT_EQ(link->PrinterPage().Orientation(), QPageLayout::Landscape);
        EXPECT_EQ(link->PrinterPage().PrintableWidth(), 1047);
        const QString file = dir.file("grid.pdf");
        QString error;
        ASSERT_TRUE(printer.ExportToPdf(*link, file, &error)) << error.toStdString();
        testsupport::PdfProbe pdf(file);
        ASSERT_TRUE(pdf.Error.isEmpty()) << pdf.Error.toStdString();
        EXPECT_EQ(pdf.Pages, c.pages);
        for (const TdxTreeListColumn *column : f.columns)
            EXPECT_EQ(int(pdf.Find(column->Caption).size()), c.pages) << column->Caption.toStdString();
        for (int r = 0; r < c.rows; ++r) {
            const auto row = pdf.Find(QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')));
            ASSERT_EQ(row.size(), 1u) << r;
            if (c.rowsPerPage > 0) {
                EXPECT_EQ(row[0].Page, r / c.rowsPerPage) << r;
            }
        }
        // Each group row once, beside its records' region cells.
        for (int g = 0; g < c.regions; ++g) {
            const auto groupRows = pdf.Find(QStringLiteral("region%1").arg(g));
            EXPECT_EQ(int(groupRows.size()), 1 + c.rows / c.regions) << g; // the group row and its records
        }
        const QString total = QString::number(c.rows * (c.rows + 1) / 2);
        const auto footer = pdf.Find(total);
        if (c.footer) {
            ASSERT_EQ(footer.size(), 1u);
            EXPECT_EQ(footer[0].Page, c.pages - 1);
            // Below the last row.
            const auto last = pdf.Find(QStringLiteral("row%1").arg(c.rows - 1, 3, 10, QLatin1Char('0')));
            if (last[0].Page == footer[0].Page) {
                EXPECT_GT(footer[0].YMin, last[0].YMax);
            }
        } else {
            EXPECT_TRUE(footer.empty());
        }
        EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
    }
}

TEST(PivotGridReportLink, DefaultsBorrowedSwitchesEmptyGridsAndCellSettings)
{
    GridPrint f(100);
    TQelComponentPrinter printer;
    auto made = printer.CreateLink(&f.grid);
    auto *link = qobject_cast<TQelDxDBGridReportLink *>(made.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->DrawMode, tldmBorrowSource);
    EXPECT_EQ(link->HeaderColor, QColor(0xD0, 0xD0, 0xD0));
    EXPECT_EQ(link->GroupNodeColor, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(link->Font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(link->FooterFont, link->Font());
    EXPECT_FALSE(link->Transparent());
    // A platform grid gets the platform's data-aware link.
    TdxDBGrid plain;
    auto platformLink = printer.CreateLink(&plain);
    EXPECT_NE(qobject_cast<TdxDBGridReportLink *>(platformLink.get()), nullptr);
    EXPECT_EQ(qobject_cast<TQelDxDBGridReportLink *>(platformLink.get()), nullptr);

    // An empty grid prints nothing, unless it prints empty: then the headers alone.
    link->RebuildReport();
    EXPECT_TRUE(link->ReportCells()->BoundsRect().isEmpty());
    f.grid.QelPrintEmpty = true;
    link->RebuildReport();
    EXPECT_EQ(link->ReportCells()->Header()->CellCount(), 1);
    EXPECT_EQ(link->ReportCells()->Body()->CellCount(), 0);

    // The header switch follows the grid while borrowing.
    f.fill(3, 0);
    f.grid.SetShowHeader(false);
    link->SetComponent(&f.grid);
    EXPECT_FALSE(link->Options & tlpoHeaders);
    link->RebuildReport();
    EXPECT_EQ(link->ReportCells()->Header()->CellCount(), 0);
    f.grid.SetShowHeader(true);
    link->SetComponent(&f.grid);
    EXPECT_TRUE(link->Options & tlpoHeaders);

    // Cells keep node and column, wrap, and take the column's drawing.
    int drawn = 0;
    f.columns[1]->OnCustomDrawCell = [&](TdxTreeListColumn *, QPainter &, const QRect &,
                                         TdxTreeListNode *node, bool, bool, QString &text, QColor &, QFont &,
                                         QColor &, Qt::Alignment &, bool &) {
        ++drawn;
        text = QStringLiteral("drawn") + node->Strings(1);
    };
    link->RebuildReport();
    const TdxReportCell *row = link->ReportCells()->Body()->Cells(0);
    auto *cell = dynamic_cast<const TQelDxDBGridReportCellString *>(row->DataItems(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Column, f.columns[1]);
    EXPECT_EQ(cell->Node, f.grid.Items(0));
    EXPECT_TRUE(cell->Multiline);
    EXPECT_FALSE(cell->EndEllipsis);
    EXPECT_TRUE(cell->Alignment & Qt::AlignVCenter);
    testsupport::ScratchDir dir;
    ASSERT_TRUE(printer.ExportToPdf(*link, dir.file("drawn.pdf")));
    EXPECT_EQ(drawn, 3);
    testsupport::PdfProbe pdf(dir.file("drawn.pdf"));
    EXPECT_EQ(pdf.Find("drawnrow000").size(), 1u);
    EXPECT_TRUE(pdf.Find("row000").empty());
}

TEST(PivotGridReportLink, ImageColumnsPrintTheirPictureAndGroupRowsTheGridsText)
{
    GridPrint f(100);
    f.data.SetActive(false);
    f.data.AddField("State", ftString, 5);
    f.data.Open();
    auto *state = dynamic_cast<TQelGridImageColumn *>(CreateColumnOfClass("TQelGridImageColumn", &f.grid));
    state->FieldName = "State";
    state->Values = {"0", "1"};
    QPixmap red(16, 16);
    red.fill(Qt::red);
    state->Images = {QIcon(), QIcon(red)};
    // Group rows: Amount shows the value its rows share, Name (no summary type) nothing.
    dynamic_cast<TQelGridColumn *>(f.columns[2])->SummaryGroupType = dstCustomHideDuplicate;
    dynamic_cast<TdxDBGridColumnLink *>(f.columns[0])->SetGroupIndex(0);
    f.data.DisableControls();
    for (const char *value : {"1", "0"}) {
        f.data.Append();
        f.data.FieldByName("Region")->SetAsString(QString());
        f.data.FieldByName("Name")->SetAsString(QStringLiteral("n") + value);
        f.data.FieldByName("Amount")->SetAsString(QStringLiteral("2"));
        f.data.FieldByName("State")->SetAsString(QString::fromLatin1(value));
        f.data.Post();
    }
    f.data.EnableControls();
    f.grid.ApplyPendingRefresh();
    f.grid.FullExpand();
    TQelComponentPrinter printer;
    auto link = printer.CreateLink(&f.grid);
    link->RebuildReport();
    const TdxReportCell *body = link->ReportCells()->Body();
    ASSERT_EQ(body->CellCount(), 3); // the group row of the empty region and its two records
    // The group row prints what the grid shows: the text for an empty group value in the group
    // column, the grid's group-row value where it has one, nothing elsewhere.
    TdxTreeListNode *group = f.grid.Items(0);
    QStringList printed;
    for (int i = 0; i < body->Cells(0)->DataItemCount(); ++i)
        if (auto *s = dynamic_cast<const TdxTLReportCellString *>(body->Cells(0)->DataItems(i)))
            printed << s->Text;
    ASSERT_EQ(printed.size(), 4);
    const QString sum = f.grid.GetGroupRowText(2, group);
    EXPECT_EQ(sum, "2");
    EXPECT_EQ(printed, (QStringList{f.grid.GroupTextEmpty, QString(), sum, QString()}));
    // The record with value 1 has its picture; the one with 0 (no picture) none.
    auto pictures = [&](int row) {
        int n = 0;
        for (int i = 0; i < body->Cells(row)->DataItemCount(); ++i)
            if (auto *image = dynamic_cast<const TdxReportCellImage *>(body->Cells(row)->DataItems(i)))
                n += image->ImageIndex == 1 && !image->Image.isNull();
        return n;
    };
    const bool firstIsOne = f.grid.Items(0)->Items(0)->Strings(state->Index()) == u"1";
    EXPECT_EQ(pictures(firstIsOne ? 1 : 2), 1);
    EXPECT_EQ(pictures(firstIsOne ? 2 : 1), 0);
}

// A remark of 70 characters: seven words of nine naming their row and place, and a full stop.
QString remarkOf(int row)
{
    QStringList words;
    for (int k = 0; k < 7; ++k)
        words << QStringLiteral("r%1w%2xyz").arg(row, 3, 10, QLatin1Char('0')).arg(k);
    return words.join(u' ') + u'.';
}

TEST(PivotGridReportPdf, WrappedCellsGrowTheirRowsAndPagesBreakBetweenTheGrownRows)
{
    GridPrint f(120);
    f.data.SetActive(false);
    f.data.AddField("Remark", ftString, 100);
    f.data.Open();
    auto *remark = CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &f.grid);
    remark->Caption = "Remark";
    remark->SetWidth(90);
    dynamic_cast<TdxDBGridColumnLink *>(remark)->FieldName = "Remark";
    const int rows = 40;
    f.data.DisableControls();
    for (int r = 0; r < rows; ++r) {
        f.data.Append();
        f.data.FieldByName("Name")->SetAsString(QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')));
        // Every fifth remark is short enough for one line.
        f.data.FieldByName("Remark")->SetAsString(r % 5 == 4 ? QStringLiteral("short%1").arg(r)
                                                             : remarkOf(r));
        f.data.Post();
    }
    f.data.EnableControls();
    f.grid.ApplyPendingRefresh();
    ASSERT_EQ(remarkOf(0).size(), 70);

    TQelComponentPrinter printer;
    auto link = printer.CreateLink(&f.grid);
    ASSERT_NE(link, nullptr);
    link->RebuildReport();
    const TdxReportCell *body = link->ReportCells()->Body();
    ASSERT_EQ(body->CellCount(), rows);
    int bottom = 0;
    for (int r = 0; r < rows; ++r) {
        const TdxReportCell *row = body->Cells(r);
        EXPECT_EQ(row->BoundsRect.top(), bottom) << r;
        bottom = row->BoundsRect.top() + row->BoundsRect.height();
        if (r % 5 == 4) {
            EXPECT_EQ(row->BoundsRect.height(), 17) << "a one-line row keeps its height " << r;
        } else {
            EXPECT_GT(row->BoundsRect.height(), 3 * 17) << r;
        }
        for (int i = 0; i < row->DataItemCount(); ++i)
            EXPECT_EQ(row->DataItems(i)->BoundsRect.height(), row->BoundsRect.height()) << r;
    }
    EXPECT_EQ(body->BoundsRect.height(), bottom);

    testsupport::ScratchDir dir;
    const QString file = dir.file("wrapped.pdf");
    ASSERT_TRUE(printer.ExportToPdf(*link, file));
    testsupport::PdfProbe pdf(file);
    ASSERT_TRUE(pdf.Error.isEmpty()) << pdf.Error.toStdString();
    EXPECT_GT(pdf.Pages, 1);
    // Every word once and inside the page; a row's words on its name's page, centred around its
    // name, and all below the words of the row before.
    double previousBottom = 0;
    int previousPage = 0;
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        const auto name = pdf.Find(QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')));
        ASSERT_EQ(name.size(), 1u);
        const QStringList words = (r % 5 == 4 ? QStringLiteral("short%1").arg(r) : remarkOf(r)).split(u' ');
        double top = 1e9, low = 0;
        for (const QString &word : words) {
            const auto found = pdf.Find(word);
            ASSERT_EQ(found.size(), 1u) << word.toStdString();
            const testsupport::PdfWord &w = found[0];
            EXPECT_EQ(w.Page, name[0].Page) << word.toStdString();
            EXPECT_GE(w.XMin, 0);
            EXPECT_LE(w.XMax, pdf.PageWidth);
            EXPECT_GE(w.YMin, 0);
            EXPECT_LE(w.YMax, pdf.PageHeight);
            top = std::min(top, w.YMin), low = std::max(low, w.YMax);
        }
        EXPECT_LE(top, name[0].YMin + 0.5);
        EXPECT_GE(low, name[0].YMax - 0.5);
        if (name[0].Page == previousPage) {
            EXPECT_GT(top, previousBottom) << "rows do not overlap";
        }
        previousBottom = low, previousPage = name[0].Page;
    }
    EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
}
} // namespace
