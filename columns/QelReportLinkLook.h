// What the report links of the program's lists share: the report font and the list family's
// colours, an option that follows what the list shows, and printing a cell through the column's
// own drawing.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;
class TCustomdxTreeList;
class TCustomdxTreeListControl;
struct TdxReportRenderContext;
class TdxTLReportCellString;
class TdxTreeListColumn;
class TdxTreeListNode;
class TdxTreeListReportLink;

// The program's report font on the link, header and band fonts; the family's band, header, group
// and even-row colours; borrowed drawing with bands, headers, footers, grid and images; opaque.
void ApplyQelReportLinkLook(TdxTreeListReportLink &link);
// Sets or clears one paint option.
void SetQelReportOption(TdxTreeListReportLink &link, int option, bool on);
// Bands and headers on the report as the list shows them.
void BorrowQelReportBandsAndHeaders(TdxTreeListReportLink &link, const TCustomdxTreeListControl &list);

// What a printed cell is drawn with: its item's text, colours, alignment and font, which the custom
// draws may change.
struct TQelPrintedCell {
    TQelPrintedCell(const TdxTLReportCellString &item, const TdxReportRenderContext &context);
    QString Text;
    QColor Colour;
    bool Transparent;
    Qt::Alignment Alignment;
    QFont Font;
    QColor FontColour;
};

// The column's OnCustomDrawCell (unless done already), then its custom-draw class, on a printed
// cell; true when one of them drew it. A colour they set other than cellColour makes the cell
// opaque unless it is the list's base colour.
bool DrawPrintedCellThroughColumn(TdxTreeListColumn *column, QPainter &canvas, const QRect &rect,
                                  TdxTreeListNode *node, const QColor &cellColour, TQelPrintedCell &cell,
                                  bool done);

// Sets the list's printing flag for a scope and gives back the former value; nothing for no list.
class TTreeListPrintModeScope
{
public:
    explicit TTreeListPrintModeScope(TCustomdxTreeList *list);
    ~TTreeListPrintModeScope();
    TTreeListPrintModeScope(const TTreeListPrintModeScope &) = delete;
    TTreeListPrintModeScope &operator=(const TTreeListPrintModeScope &) = delete;

private:
    TCustomdxTreeList *m_list;
    bool m_was;
};
