/*
 * Builds and draws the printed form of the grid. While a report is built, CreateStringItem
 * supplies each cell item and CustomizeStringItem ties it to its node and column; Draw later uses
 * that tie to paint through the column. The look is set in the constructor and, when the link
 * borrows from its source, taken from the grid in SetComponent.
 */
#include "columns/pivotgrid/QelDxDBGridReportLink.h"

#include "columns/QelReportLinkLook.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/typed/QelColumns.h"
#include "core/QelNumberTexts.h"

#include <QPainter>

void TQelDxDBGridReportCellString::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    TdxTreeListColumn *column = Column;
    if (!column) {
        TdxTLReportCellString::Draw(context, rect);
        return;
    }
    TQelPrintedCell cell(*this, context);
    // The group value of a group row is drawn by the grid itself, without the column's drawing.
    auto *grid = qobject_cast<TCustomdxDBGrid *>(column->TreeList());
    const bool groupValue = grid && Node && grid->GroupColumnOf(Node) == column->Index();
    // True means the column painted the cell itself. Otherwise the platform draws with the values
    // in cell, which the column may have changed.
    if (!groupValue && DrawPrintedCellThroughColumn(column, *context.Painter, rect, Node, Color, cell, false))
        return;
    platformDraw(context, rect, cell.Text, cell.Colour, cell.Transparent, cell.Alignment, cell.Font);
}

TQelDxDBGridReportLink::TQelDxDBGridReportLink(QObject *owner) : TdxDBGridReportLink(owner)
{
    ApplyQelReportLinkLook(*this);
    // These are copies, so they must follow the call that sets the look.
    FooterFont = BandFont; // the footers as the bands and headers
    FooterColor = HeaderColor;
}

TQelDxDBGrid *TQelDxDBGridReportLink::QelDxDBGrid() const
{
    return qobject_cast<TQelDxDBGrid *>(Component());
}

void TQelDxDBGridReportLink::SetComponent(QObject *component)
{
    // The base class goes first, because QelDxDBGrid() reads the component it stores.
    TdxDBGridReportLink::SetComponent(component);
    TQelDxDBGrid *grid = QelDxDBGrid();
    if (!grid || DrawMode != tldmBorrowSource)
        return;
    BorrowQelReportBandsAndHeaders(*this, *grid);
}

void TQelDxDBGridReportLink::ConstructReport(TdxReportCells &cells)
{
    TQelDxDBGrid *grid = QelDxDBGrid();
    if (grid && grid->Count() == 0 && !grid->QelPrintEmpty)
        return;
    TdxDBGridReportLink::ConstructReport(cells);
}

std::unique_ptr<TdxTLReportCellString> TQelDxDBGridReportLink::CreateStringItem(TdxTreeListColumn *)
{
    return std::make_unique<TQelDxDBGridReportCellString>();
}

void TQelDxDBGridReportLink::CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                                                 TdxTreeListColumn *column)
{
    TdxDBGridReportLink::CustomizeStringItem(item, node, column);
    item->Node = node;
    item->Column = column;
    item->Multiline = true;
    item->EndEllipsis = false;
    // The horizontal alignment is kept and only the vertical part replaced: left and top becomes
    // left and centred.
    item->Alignment = (item->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}
