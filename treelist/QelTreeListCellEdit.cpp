// The cell test of the tree list (whether the user may edit a value), the editable-cell style that
// shows it, the focus-rectangle tests, the click-to-edit timer and best fit with its notice.
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/QelTreeListMouseEditing.h"

#include <QPainter>
#include <QTimer>

namespace
{
// Decides whether a cell may be edited and paints it accordingly. CanEditCell combines the tree
// and column switches, an override event and the node's security bits. DrawCell asks it for the
// cell being painted, and for neighbours whose frames touch that cell, and leaves the outcome in
// CellEditable and CellEditFrame. GetHideFocusRect reads CellEditFrame, so its answer belongs to
// the cell painted last. The click timer calls are passed on to m_mouseEditing.
constexpr int WriteWords[6] = {3, 4, 6, 7, 8, 21};
const QColor EditBlue(0, 0, 255);
} // namespace

bool TQelTreeList::CanEditCell(TdxTreeListNode *node, int columnIndex)
{
    // The range test stands before Columns(columnIndex), so a bad index is refused without being
    // looked up.
    if (!node || columnIndex < 0 || columnIndex >= ColumnCount() || !Editable ||
        Columns(columnIndex)->ReadOnly)
        return false;
    TdxTreeListColumn *column = Columns(columnIndex);
    bool editable = true;
    bool handled = false;
    TQelColumnWriteRights rights;
    const auto &writeRights = TreeListHooks().GetColumnWriteRights;
    const bool secured = writeRights && writeRights(column, rights);
    auto *data = dynamic_cast<TQelNodeData *>(node->Data());
    // The event is asked only when the hook supplied write rights for the column. Clearing
    // editable refuses the edit; setting handled skips the security bits below.
    if (OverrideCellEditing && secured)
        OverrideCellEditing(this, node, data ? data->Uid : QString(), data ? data->ElementType : 0,
                            rights.Key, columnIndex, handled, editable);
    if (!editable)
        return false;
    if (UseSecurity && !handled && data && data->Security && secured) {
        // Entry i of WriteBits is looked up in the security word WriteWords[i], so entry 2 is
        // tested in word 6. One match is enough. WriteBits must not hold more entries than
        // WriteWords has.
        for (size_t i = 0; i < rights.WriteBits.size(); ++i)
            if (data->Security->HasBit(WriteWords[i], rights.WriteBits[i]))
                return true;
        return false;
    }
    return true;
}

QTimer *TQelTreeList::ClickEditTimer() const
{
    return m_mouseEditing->ClickEditTimer();
}

void TQelTreeList::ClickEditTimerFired()
{
    m_mouseEditing->ClickEditTimerFired();
}

void TQelTreeList::StopClickEditTimer()
{
    m_mouseEditing->StopClickEditTimer();
}

bool TQelTreeList::GetHideFocusRect() const
{
    if (CellEditFrame)
        return true;
    return TdxTreeList::GetHideFocusRect();
}

void TQelTreeList::ApplyBestFitColumn(int column)
{
    ApplyBestFit(column);
    if (OnAfterBestFitColumn)
        OnAfterBestFitColumn(this, column);
}

void TQelTreeList::DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                            bool selected, bool focused)
{
    CellEditFrame = false;
    const std::vector<int> order = VisibleColumnOrder();
    const int first = order.empty() ? -1 : order.front();
    const bool summary = node && node->RowKind() == rkLevelSummary;
    // Columns(c) is used before CanEditCell checks the range, so c must be a valid index; a null
    // node is simply not editable.
    const auto cellEditable = [this](TdxTreeListNode *n, int c) {
        const TdxTreeListColumn *col = Columns(c);
        return !col->ReadOnly && !col->DisableEditor && CanEditCell(n, c);
    };
    if (DrawCellUseQelStyle && !summary) {
        CellEditable = false;
        if (column != first && column >= 0 && column < ColumnCount()) {
            CellEditable = cellEditable(node, column);
            const bool current = focused || (node && node->Selected() && column == FocusedColumn());
            // A current cell that is not editable gets the flag only while the tree lacks keyboard
            // focus.
            CellEditFrame = current && (CellEditable || !hasFocus());
        }
    }

    const bool styled = DrawCellUseQelStyle && CellEditable && column != first;
    if (styled || BoldFirstNode) {
        // The tree's own handler is swapped for the duration of the base drawing. The earlier
        // handler still runs inside the new one, after the bold font and base colour are set, so
        // it can change both, and its done flag suppresses the blue text.
        auto saved = OnCustomDrawCell;
        OnCustomDrawCell = [&, styled](TCustomdxTreeList *tree, QPainter &p, const QRect &r,
                                       TdxTreeListNode *n, int c, bool sel, bool foc, QString &text,
                                       QColor &colour, QFont &font, Qt::Alignment &alignment, bool &done) {
            if (BoldFirstNode)
                font.setBold(n && n->Level() == 0);
            if (styled)
                colour = palette().color(QPalette::Base);
            if (saved)
                saved(tree, p, r, n, c, sel, foc, text, colour, font, alignment, done);
            if (done || !styled)
                return;
            // The editable cell: white with blue text.
            p.save();
            p.fillRect(r, colour);
            p.setFont(font);
            p.setPen(EditBlue);
            p.drawText(r.adjusted(2, 0, -2, 0), int(alignment), text);
            if (ShowGrid) {
                p.setPen(GridLineColor.isValid() ? GridLineColor : palette().color(QPalette::Mid));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            }
            p.restore();
            done = true;
        };
        // A styled cell is passed on as not selected, so that the selection look does not replace
        // the editable one.
        TdxTreeList::DrawCell(painter, rect, node, column, styled ? false : selected, focused);
        OnCustomDrawCell = std::move(saved);
    } else {
        TdxTreeList::DrawCell(painter, rect, node, column, selected, focused);
    }

    if (!DrawCellUseQelStyle || column == first || column < 0 || column >= ColumnCount() || !node)
        return;
    painter.save();
    const QColor frame = DrawCellQelStyleColor;
    if (!CellEditable) {
        TdxTreeListNode *next = node->GetNextVisible();
        // The frame of an editable cell reaches one pixel into the row above. The cell there draws
        // that shared edge itself, or repainting it alone would wipe the line.
        if (next && cellEditable(next, column)) {
            painter.setPen(QPen(frame, 1));
            painter.drawLine(rect.left() - 1, rect.bottom(), rect.right(), rect.bottom());
        }
    } else {
        QRect box = rect.adjusted(-1, 0, 0, 0);
        if (node != VisibleRow(TopIndex()))
            box.setTop(box.top() - 1);
        if (ShowGrid) {
            int left = -1;
            for (size_t i = 1; i < order.size(); ++i)
                if (order[i] == column)
                    left = order[i - 1];
            // The frame overlaps the left neighbour by one pixel only if that neighbour is
            // editable and not the first column; otherwise the left edge moves back to the cell's
            // own.
            if (left < 0 || left == first || !cellEditable(node, left))
                box.setLeft(box.left() + 1);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(frame, 1));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence the -1 on the right and bottom.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        if (CellEditFrame) {
            painter.setPen(QPen(focused ? EditBlue : QColor(Qt::black), 1));
            painter.drawRect(box.adjusted(1, 1, -2, -2));
        }
    }
    painter.restore();
}
