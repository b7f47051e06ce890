/*
 * Prints the pivot grid as a report whose cells follow the drawing rules of its columns. The link
 * sets default fonts, colours and options, and takes the visibility of bands and headers from the
 * grid when that is attached. While the report is built, the link creates the string items and
 * gives them their node and column. When drawn, an item uses these to run the column's custom
 * drawing before the platform's own.
 */
#include "QelDxDBGridReportLink.h"

#include "QelColumns.h"
#include "QelDxDBGrid.h"
#include "QelNumberTexts.h"

#include <QPainter>

// Works on copies of the item's text, colours and alignment, since drawing is const and the
// handlers may change them. The column's event comes first, then its custom-draw interface; either
// can set done and so suppress the platform drawing.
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
    if (column->OnCustomDrawCell)
        column->OnCustomDrawCell(column, canvas, rect, Node, false, false, text, colour, font, fontColour,
                                 alignment, done);
    if (done)
        return;
    if (auto *custom = dynamic_cast<IQelColumnCustomDraw *>(column)) {
        custom->CustomDrawCell(&canvas, rect, Node, column, text, colour, font, fontColour, alignment, done);
        if (done)
            return;
        // Only a colour that custom drawing changed is tested: one equal to the grid's background
        // prints transparent, any other opaque.
        if (TCustomdxTreeList *grid = column->TreeList(); grid && colour != Color)
            transparent = colour == grid->palette().color(QPalette::Base);
    }
    platformDraw(context, rect, text, colour, transparent, alignment, font);
}

TQelDxDBGridReportLink::TQelDxDBGridReportLink(QObject *owner) : TdxDBGridReportLink(owner)
{
    const QFont font(TGUISettings::FontName, TGUISettings::FontSize);
    SetFont(font);
    HeaderFont = BandFont = FooterFont = font;
    BandColor = QColor(0xC0, 0xC0, 0xC0);
    SetColor(QColor(0xFF, 0xFF, 0xFF));
    DrawMode = tldmBorrowSource;
    GroupNodeColor = QColor(0xF0, 0xF0, 0xF0);
    HeaderColor = FooterColor = QColor(0xD0, 0xD0, 0xD0);
    EvenColor = QColor(0xF0, 0xF0, 0xF0);
    Options = tlpoBands | tlpoHeaders | tlpoFooters | tlpoGrid | tlpoImages | tlpoStateImages |
              tlpoTransparentColumnGraphic | tlpoSoft3D;
    SetTransparent(false);
    FixedTransparent = false;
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
    auto follow = [this](int option, bool on) { Options = on ? (Options | option) : (Options & ~option); };
    follow(tlpoBands, grid->ShowBands());
    follow(tlpoHeaders, grid->ShowHeader());
}

void TQelDxDBGridReportLink::ConstructReport(TdxReportCells &cells)
{
    TQelDxDBGrid *grid = QelDxDBGrid();
    // Returning before the base call adds no cells, so an empty grid prints nothing unless
    // QelPrintEmpty is set.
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
    // The base goes first because the lines below override what it sets; the horizontal alignment
    // it chose is kept.
    TdxDBGridReportLink::CustomizeStringItem(item, node, column);
    item->Node = node;
    item->Column = column;
    item->Multiline = true;
    item->EndEllipsis = false;
    item->Alignment = (item->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}
