#include "columns/QelReportLinkLook.h"

#include "columns/typed/QelColumns.h"
#include "core/QelNumberTexts.h"
#include "platform/printing/dxPSTLLnk.h"
#include "platform/treelistbase/TCustomdxTreeList.h"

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
    link.Options = tlpoBands | tlpoHeaders | tlpoFooters | tlpoGrid | tlpoImages | tlpoStateImages |
                   tlpoTransparentColumnGraphic | tlpoSoft3D;
    link.SetTransparent(false);
    link.FixedTransparent = false;
}

void SetQelReportOption(TdxTreeListReportLink &link, int option, bool on)
{
    link.Options = on ? (link.Options | option) : (link.Options & ~option);
}

bool DrawPrintedCellThroughColumn(TdxTreeListColumn *column, QPainter &canvas, const QRect &rect,
                                  TdxTreeListNode *node, const QColor &cellColour, QString &text,
                                  QColor &colour, bool &transparent, Qt::Alignment &alignment, QFont &font,
                                  QColor &fontColour, bool done)
{
    if (!done && column->OnCustomDrawCell)
        column->OnCustomDrawCell(column, canvas, rect, node, false, false, text, colour, font, fontColour,
                                 alignment, done);
    if (done)
        return true;
    if (auto *custom = dynamic_cast<IQelColumnCustomDraw *>(column)) {
        custom->CustomDrawCell(&canvas, rect, node, column, text, colour, font, fontColour, alignment, done);
        if (done)
            return true;
        if (TCustomdxTreeList *list = column->TreeList(); list && colour != cellColour)
            transparent = colour == list->palette().color(QPalette::Base);
    }
    return false;
}
