// What the report links of the program's lists share: the report font and the list family's
// colours, an option that follows what the list shows, and printing a cell through the column's
// own drawing.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;
class TdxTreeListColumn;
class TdxTreeListNode;
class TdxTreeListReportLink;

// The program's report font on the link, header and band fonts; the family's band, header, group
// and even-row colours; borrowed drawing with bands, headers, footers, grid and images; opaque.
void ApplyQelReportLinkLook(TdxTreeListReportLink &link);
// Sets or clears one paint option.
void SetQelReportOption(TdxTreeListReportLink &link, int option, bool on);
// The column's OnCustomDrawCell (unless done already), then its custom-draw class, on a printed
// cell; true when one of them drew it. A colour they set other than cellColour makes the cell
// opaque unless it is the list's base colour.
bool DrawPrintedCellThroughColumn(TdxTreeListColumn *column, QPainter &canvas, const QRect &rect,
                                  TdxTreeListNode *node, const QColor &cellColour, QString &text,
                                  QColor &colour, bool &transparent, Qt::Alignment &alignment, QFont &font,
                                  QColor &fontColour, bool done);
