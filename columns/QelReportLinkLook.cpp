/*
 * Gives report links a common look and passes printed cells through a column's own drawing. The
 * look sets a full group of options, which can then be switched one by one to match a list. For a
 * cell, a TQelPrintedCell goes by reference through both custom draws, so changes stay in it for
 * the caller even when neither draw finishes the cell.
 */
#include "columns/QelReportLinkLook.h"

#include "columns/typed/QelColumns.h"
#include "core/QelNumberTexts.h"
#include "platform/printing/dxPSTLLnk.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"

#include <QPainter>

void ApplyQelReportLinkLook(TdxTreeListReportLink &link)
{
    const QFont font(TGUISettings::FontName, TGUISettings::FontSize);
    link.SetFont(font);
    link.HeaderFont = link.BandFont = font;
    link.BandColor = QColor(0xC0, 0xC0, 0xC0);
    link.SetColor(QColor(0xFF, 0xFF, 0xFF));
    link.DrawMode = tldmBorrowSource;
    link.GroupNodeColor = QColor(0xF0, 0xF0, 0xF0);
    link.HeaderColor = QColor(0xD0, 0xD0, 0xD0);
    link.EvenColor = QColor(0xF0, 0xF0, 0xF0);
    // Replaces the whole option set, so bands and headers borrowed from a list before this call
    // are lost; borrow them afterwards.
    link.Options = tlpoBands | tlpoHeaders | tlpoFooters | tlpoGrid | tlpoImages | tlpoStateImages |
                   tlpoTransparentColumnGraphic | tlpoSoft3D;
    link.SetTransparent(false);
    link.FixedTransparent = false;
}

void SetQelReportOption(TdxTreeListReportLink &link, int option, bool on)
{
    link.Options = on ? (link.Options | option) : (link.Options & ~option);
}

void BorrowQelReportBandsAndHeaders(TdxTreeListReportLink &link, const TCustomdxTreeListControl &list)
{
    SetQelReportOption(link, tlpoBands, list.ShowBands());
    SetQelReportOption(link, tlpoHeaders, list.ShowHeader());
}

TQelPrintedCell::TQelPrintedCell(const TdxTLReportCellString &item, const TdxReportRenderContext &context)
    : Text(item.Text), Colour(item.Color), Transparent(item.Transparent), Alignment(item.Alignment),
      Font(context.Font(item.FontIndex)), FontColour(item.TextColor)
{
}

bool DrawPrintedCellThroughColumn(TdxTreeListColumn *column, QPainter &canvas, const QRect &rect,
                                  TdxTreeListNode *node, const QColor &cellColour, TQelPrintedCell &cell,
                                  bool done)
{
    // The handler may change the cell's values and still leave done false; the column's class
    // below then starts from the changed values.
    if (!done && column->OnCustomDrawCell)
        column->OnCustomDrawCell(column, canvas, rect, node, false, false, cell.Text, cell.Colour, cell.Font,
                                 cell.FontColour, cell.Alignment, done);
    if (done)
        return true;
    if (auto *custom = dynamic_cast<IQelColumnCustomDraw *>(column)) {
        custom->CustomDrawCell(&canvas, rect, node, column, cell.Text, cell.Colour, cell.Font,
                               cell.FontColour, cell.Alignment, done);
        if (done)
            return true;
        // Only a column with IQelColumnCustomDraw gets here; others keep their item's Transparent.
        // With a white base, a cell turned from grey to yellow becomes opaque, and one turned from
        // grey to white becomes transparent.
        if (TCustomdxTreeList *list = column->TreeList(); list && cell.Colour != cellColour)
            cell.Transparent = cell.Colour == list->palette().color(QPalette::Base);
    }
    return false;
}

// Reads the former flag before setting it, so scopes nest: an inner one gives back true, the outer
// one the first value. The list must outlive the scope.
TTreeListPrintModeScope::TTreeListPrintModeScope(TCustomdxTreeList *list)
    : m_list(list), m_was(list && list->PrintMode())
{
    if (m_list)
        m_list->SetPrintMode(true);
}

TTreeListPrintModeScope::~TTreeListPrintModeScope()
{
    if (m_list)
        m_list->SetPrintMode(m_was);
}
