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
    QString text = Text;
    QColor colour = Color;
    bool transparent = Transparent;
    Qt::Alignment alignment = Alignment;
    QFont font = context.Font(FontIndex);
    QColor fontColour = TextColor;
    bool done = false;
    QPainter &canvas = *context.Painter;
    // The group value of a group row is drawn by the grid itself, without the column's drawing.
    auto *grid = qobject_cast<TCustomdxDBGrid *>(column->TreeList());
    if (grid && Node && grid->GroupColumnOf(Node) == column->Index()) {
        platformDraw(context, rect, text, colour, transparent, alignment, font);
        return;
    }
    if (DrawPrintedCellThroughColumn(column, canvas, rect, Node, Color, text, colour, transparent, alignment,
                                     font, fontColour, done))
        return;
    platformDraw(context, rect, text, colour, transparent, alignment, font);
}

TQelDxDBGridReportLink::TQelDxDBGridReportLink(QObject *owner) : TdxDBGridReportLink(owner)
{
    ApplyQelReportLinkLook(*this);
    FooterFont = BandFont; // the footers as the bands and headers
    FooterColor = HeaderColor;
}

TQelDxDBGrid *TQelDxDBGridReportLink::QelDxDBGrid() const
{
    return qobject_cast<TQelDxDBGrid *>(Component());
}

void TQelDxDBGridReportLink::SetComponent(QObject *component)
{
    TdxDBGridReportLink::SetComponent(component);
    TQelDxDBGrid *grid = QelDxDBGrid();
    if (!grid || DrawMode != tldmBorrowSource)
        return;
    SetQelReportOption(*this, tlpoBands, grid->ShowBands());
    SetQelReportOption(*this, tlpoHeaders, grid->ShowHeader());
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
    item->Alignment = (item->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}
