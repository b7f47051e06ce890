// The tree list's road to the shared web hint: the web-help key under the mouse, and the one call
// with which its cell, column-header and band tool tips arm the hint.
#pragma once

#include <QRect>
#include <QString>

class TQelTreeList;

// The help key of what lies under the mouse: a column header gives the column's name, a band header
// the band's name without blanks ("/" as "-", "@" as "At"), a cell the column's name, "/" and the
// cell's text; prefixed with QelWebPrefix (or the control's name) and "/". Empty when the tree list
// is not showing or nothing is under the mouse.
QString QelTreeListWebHelpKey(const TQelTreeList &tree);

// Arms the shared web hint (created when needed) for a rectangle of the tree list, with the help key
// under the mouse: cell mode for cells, header mode for column and band headers.
void ShowTreeListWebHint(TQelTreeList *tree, const QRect &rect, bool cellMode, const QString &text,
                         const QString &fallbackText);
