// Column headers of the tree-list report link that their column class prints itself.
#include "columns/QelReportLinkLook.h"
#include "treelist/QelPSTLLnk.h"
#include "ui/printing/QelPSPCLnk.h"

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QPainter>

namespace
{
struct THeaderPrinterEntry {
    const QMetaObject *ColumnClass;
    TQelColumnHeaderPrinter Printer;
};
// Kept apart from the cell printers, so a column class can have a printer for its headers, its
// cells or both.
std::vector<THeaderPrinterEntry> &headerPrinters()
{
    static std::vector<THeaderPrinterEntry> printers;
    return printers;
}
} // namespace

void TQelTLReportHeaderString::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    TdxTreeListColumn *column = Column;
    // Column turns null when the column is destroyed before the report is drawn.
    // ColumnHeaderPrinter answers null for that, so the base prints the caption and the code below
    // always has a live column.
    const TQelColumnHeaderPrinter *printer = TQelTreeListReportLink::ColumnHeaderPrinter(column);
    if (!printer) {
        TdxReportCellString::Draw(context, rect);
        return;
    }
    bool done = false;
    {
        TTreeListPrintModeScope printing(column->TreeList());
        QPainter &canvas = *context.Painter;
        // Saving and restoring the painter keeps the printer's pens, brushes and clipping out of
        // the base's drawing and of later items.
        canvas.save();
        done = (*printer)(canvas, rect, Text, context.Font(FontIndex), Color, BorderColor, column,
                          DeviceLineWidth(canvas));
        canvas.restore();
    }
    // Reached after the print mode has ended and the painter is restored; a printer that answered
    // false gets the ordinary caption drawn over its output.
    if (!done)
        TdxReportCellString::Draw(context, rect);
}

std::unique_ptr<TdxReportCellString> TQelTreeListReportLink::CreateHeaderItem(TdxTreeListColumn *column)
{
    auto item = std::make_unique<TQelTLReportHeaderString>();
    // The item needs the column when it is drawn, since the printer is looked up then and not
    // here.
    item->Column = column;
    return item;
}

void TQelTreeListReportLink::RegisterColumnHeaderPrinter(const QMetaObject &columnClass,
                                                         TQelColumnHeaderPrinter printer)
{
    auto &printers = headerPrinters();
    // Dropping the class's old entry makes a new printer replace it, and makes an empty printer a
    // plain removal.
    printers.erase(
        std::remove_if(printers.begin(), printers.end(),
                       [&](const THeaderPrinterEntry &e) { return e.ColumnClass == &columnClass; }),
        printers.end());
    if (printer)
        printers.push_back({&columnClass, std::move(printer)});
}

const TQelColumnHeaderPrinter *TQelTreeListReportLink::ColumnHeaderPrinter(const TdxTreeListColumn *column)
{
    if (!column)
        return nullptr;
    // Searches from the column's own class upward, so a printer for a derived class goes before
    // one for its ancestor. The result points into the list and does not outlive the next
    // registration.
    for (const QMetaObject *mo = column->metaObject(); mo; mo = mo->superClass())
        for (const THeaderPrinterEntry &e : headerPrinters())
            if (e.ColumnClass == mo)
                return &e.Printer;
    return nullptr;
}
