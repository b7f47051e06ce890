// The tree list base: hit testing, search and best fit, painting, the customize form and scrolling.
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"

#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QPainter>
#include <QScrollBar>

// ---------------------------------------------------------------- hit testing

QRect TCustomdxTreeList::ColumnHeaderRect(int column) const
{
    // A column that has no section in the view gives a negative number here, and a hidden header
    // has no place either; both return the empty rectangle, so callers must test the result before
    // drawing or dropping on it.
    const int section = m_model->viewColumnOf(column);
    if (section < 0 || m_header->isHidden())
        return {};
    // Section positions already take horizontal scrolling into account and are relative to the
    // header's viewport, so the corner is mapped to this control's coordinates before it is
    // returned.
    const QRect local(m_header->sectionViewportPosition(section), 0, m_header->sectionSize(section),
                      m_header->height());
    return QRect(m_header->viewport()->mapTo(this, local.topLeft()), local.size());
}

// Gives the cell in this control's coordinates, like ColumnHeaderRect. The view returns an invalid
// rectangle for a row that is not laid out, for example one under a collapsed parent, and that
// becomes the empty rectangle.
QRect TCustomdxTreeList::CellRect(TdxTreeListNode *node, int column) const
{
    const int section = m_model->viewColumnOf(column);
    if (!node || section < 0)
        return {};
    const QRect r = m_view->visualRect(m_model->indexOf(node, section));
    return r.isValid() ? QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

// Tests the areas from the outside in: status bar, band row, column header, then rows. Once a
// point lies in an area the method returns from that branch, even when nothing specific was hit
// there, so the hit type then keeps its initial value.
TdxTreeListHitInfo TCustomdxTreeList::GetHitInfo(const QPoint &pos) const
{
    TdxTreeListHitInfo hit;
    hit.pos = pos;
    hit.hasPos = true;
    if (!rect().contains(pos))
        return hit;
    if (m_statusBar->isVisible() && m_statusBar->geometry().contains(pos)) {
        const QPoint local = m_statusBar->mapFrom(this, pos);
        hit.hitType = m_statusBar->ButtonRect().contains(local) ? htStatusButton : htStatusBar;
        return hit;
    }
    if (m_bandHeader->isVisible() && m_bandHeader->geometry().contains(pos)) {
        for (int band : BandDisplayOrder()) {
            const QRect r = BandHeaderRect(band);
            // Band rectangles are relative to the band row, so the point is mapped to it. The edge
            // test works in this control's coordinates: with the last pixel of a band at x = 99,
            // positions 96 to 99 count as its edge.
            if (r.contains(m_bandHeader->mapFrom(this, pos))) {
                hit.band = band;
                hit.hitType =
                    pos.x() >= m_bandHeader->mapTo(this, r.topRight()).x() - 3 ? htBandEdge : htBand;
            }
        }
        return hit;
    }
    const QPoint inHeader = m_header->viewport()->mapFrom(this, pos);
    if (m_header->isVisible() && m_header->viewport()->rect().contains(inHeader)) {
        const int section = m_header->logicalIndexAt(inHeader.x());
        if (section < 0)
            return hit;
        hit.column = m_model->columnIndexOf(section);
        const int right = m_header->sectionViewportPosition(section) + m_header->sectionSize(section);
        // The filter state is asked through a hook that is not const, while hit testing is; the
        // cast exists for that call alone.
        auto *self = const_cast<TCustomdxTreeList *>(this);
        // The resize edge is tested before the filter button because the two overlap. For a
        // section from 100 to 149, right is 150: x = 147 to 149 is the edge, and left to right the
        // button keeps 135 to 146.
        if (inHeader.x() >= right - 3)
            hit.hitType = htColumnEdge;
        else if (self->GetFilterButtonState(hit.column) != 0 &&
                 (isRightToLeft() ? inHeader.x() < m_header->sectionViewportPosition(section) + 15
                                  : inHeader.x() >= right - 15))
            hit.hitType = htFilterButton; // the right-most 15 pixels of the cell take the press
        else
            hit.hitType = htColumn;
        return hit;
    }
    const QPoint inView = m_view->viewport()->mapFrom(this, pos);
    if (!m_view->viewport()->rect().contains(inView))
        return hit;
    // Below the last row the view returns an invalid index, which yields no node, and the hit
    // stays without one.
    const QModelIndex index = m_view->indexAt(inView);
    TdxTreeListNode *node = m_model->nodeOf(index);
    if (!node)
        return hit;
    hit.node = node;
    hit.column = m_model->columnIndexOf(index.column());
    const QRect cell = m_view->visualRect(index);
    // Branch lines, expand buttons and node images belong to the view's first column only. Other
    // columns go straight to the label result.
    if (index.column() == 0) {
        const int indent = m_view->indentation();
        const int level = node->Level();
        // The view's first column starts with the branch area of every level.
        const int branchLeft = m_view->visualRect(index).left() - indent * (level + 1);
        // With an indentation of 20, a node of level 1 and a cell starting at 40, the branch area
        // starts at 0. An x of 20 to 39 is the node's own step and hits its button if it has
        // children; 0 to 19 belongs to its parent's level and is plain indent.
        const int x = inView.x();
        if (x < cell.left()) {
            hit.hitType = (x >= branchLeft + indent * level && node->HasChildren()) ? htButton : htIndent;
            return hit;
        }
        // The image zone counts only when the index points into Images, the same test BestFitWidth
        // uses to reserve the space.
        const int image = node->ImageIndex();
        if (image >= 0 && image < Images.size() && x < cell.left() + NodeImageSpace) {
            hit.hitType = htIcon;
            return hit;
        }
    }
    hit.hitType = htLabel;
    return hit;
}

// ---------------------------------------------------------------- search and best fit

bool TCustomdxTreeList::SearchStep(const QString &typed)
{
    // The typed characters extend the text found so far, but m_searchText takes the longer text
    // only after a match. If "ab" is stored and no row starts with "abx", the method returns false
    // and "ab" remains for the next key.
    const QString candidate = m_searchText + typed;
    if (candidate.isEmpty() || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    const Qt::CaseSensitivity cs =
        m_options.testFlag(aoCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The search includes the focused row itself, so a longer text that still fits keeps the focus
    // where it is. It runs forward over visible rows and does not wrap round to the top.
    TdxTreeListNode *start = m_focused ? m_focused : TopNode();
    for (TdxTreeListNode *n = start; n; n = n->GetNextVisible()) {
        QString text;
        GetNodeSearchText(n, m_focusedColumn, text);
        if (text.startsWith(candidate, cs)) {
            m_searchText = candidate;
            ChangeFocus(n, m_focusedColumn, true, false);
            return true;
        }
    }
    return false;
}

// Takes the widest of the caption and the cell texts, with MinWidth as the lower limit. It
// measures the text of each node GetNext reaches, not just the rows on screen, so its cost grows
// with the tree. An index out of range gives 0.
int TCustomdxTreeList::BestFitWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    const TdxTreeListColumn *c = Columns(column);
    QFont font = c->ParentFont ? this->font() : c->Font;
    font.setBold(c->BoldBestFit);
    const QFontMetrics fm(font);
    const bool first = m_model->viewColumnOf(column) == 0;
    int width = QFontMetrics(m_header->font()).horizontalAdvance(c->Caption) + 12;
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext()) {
        int w = fm.horizontalAdvance(CellDisplayText(n, column)) + 8;
        // The first view column also holds the branch area and the node image. A text of 50 pixels
        // on level 2 with an indentation of 20 and no image needs 50 + 8 + 60 = 118.
        if (first) {
            const int image = n->ImageIndex();
            w += m_view->indentation() * (n->Level() + 1) +
                 (image >= 0 && image < Images.size() ? NodeImageSpace : 0);
        }
        width = std::max(width, w);
    }
    return std::max(width, c->MinWidth);
}

// A negative column fits the columns of VisibleColumnOrder; any other value must be an existing
// column index. The update lock spans the whole loop, so the width changes count as one update.
void TCustomdxTreeList::ApplyBestFit(int column)
{
    TTreeListUpdateLock lock(*this);
    if (column < 0) {
        for (int i : VisibleColumnOrder())
            Columns(i)->SetWidth(BestFitWidth(i));
    } else {
        Columns(column)->SetWidth(BestFitWidth(column));
    }
}

// ---------------------------------------------------------------- painting

void TCustomdxTreeList::SetPrintMode(bool value)
{
    // Print mode changes painting only: the selection colours, the focus rectangle and the
    // header's filter buttons are left out while it is on. The rows are repainted at once to show
    // the change.
    m_printMode = value;
    m_view->viewport()->update();
}

// A value of nothing but spaces counts as empty. Any other value is returned untrimmed, since the
// trimmed copy serves the test alone.
QString TCustomdxTreeList::GroupRowText(const QString &value) const
{
    return value.trimmed().isEmpty() ? GroupTextEmpty : value;
}

// The value is looked up by the column's Id rather than by its index, and the column then turns it
// into the shown text. A missing node or an index out of range gives an empty string, which
// DrawCell relies on when it has no column.
QString TCustomdxTreeList::CellDisplayText(TdxTreeListNode *node, int column) const
{
    if (!node || column < 0 || column >= ColumnCount())
        return {};
    const TdxTreeListColumn *c = Columns(column);
    QString text;
    c->GetDisplayText(node, node->ValueById(c->Id()), text);
    return text;
}

void TCustomdxTreeList::DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                                 bool selected, bool focused)
{
    TdxTreeListColumn *c = column >= 0 && column < ColumnCount() ? Columns(column) : nullptr;
    QString text = CellDisplayText(node, column);
    const bool summary = node && node->RowKind() == rkLevelSummary;
    if (IsGroupRow(node))
        text = GroupRowText(text);
    else if (summary && !CanShowLevelSummaryText(node->Level()))
        text.clear();
    // The fill is settled in steps, the later one winning: the palette's colour, then the column's
    // own Color, then the button colour for a read-only column with ColorOnReadOnly. The selection
    // colour comes later still, in DrawCellLook. The text has been moved into the look here, so
    // only look.Text is valid from now on.
    TdxCellLook look{std::move(text), palette().color(summary ? QPalette::Button : QPalette::Base)};
    if (c && c->Color.isValid())
        look.Fill = c->Color;
    if (c && c->ColorOnReadOnly && c->ReadOnly)
        look.Fill = palette().color(QPalette::Button);
    // A group row stands for a whole group and not for one cell of the column, so the column's own
    // custom drawing is skipped for it.
    look.ColumnStep = !IsGroupRow(node);
    // A check cell shows the style's check box in place of its text.
    const auto *check = IsGroupRow(node) || summary ? nullptr : dynamic_cast<TdxTreeListCheckColumn *>(c);
    look.PaintText = !check;
    // The check box is painted on top of the finished cell, and only if DrawCellLook painted that
    // cell itself. When a handler reported the cell as done, the result is false and nothing may
    // be drawn over it.
    if (DrawCellLook(painter, rect, node, column, selected, focused, look) && check)
        check->PaintCheckBox(painter, rect, look.Text, this);
}

// Runs the column's custom drawing first and the control's OnCustomDrawCell second, the latter
// only if the first did not set done. Returns false when one of them painted the cell; otherwise
// the default painting follows with the values as they stand after both.
bool TCustomdxTreeList::DrawCellLook(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                                     bool selected, bool focused, TdxCellLook &look)
{
    TdxTreeListColumn *c = column >= 0 && column < ColumnCount() ? Columns(column) : nullptr;
    const bool highlight = selected && !m_printMode;
    QColor colour = highlight ? palette().color(QPalette::Highlight) : look.Fill;
    QFont font = c && !c->ParentFont ? c->Font : this->font();
    Qt::Alignment alignment = c ? c->Alignment : Qt::AlignLeft | Qt::AlignVCenter;
    QColor fontColour = palette().color(QPalette::Text);
    bool done = false;
    if (c && look.ColumnStep)
        c->DoCustomDrawCell(painter, rect, node, selected, focused, look.Text, colour, font, fontColour,
                            alignment, done);
    if (!done && OnCustomDrawCell)
        OnCustomDrawCell(this, painter, rect, node, column, selected, focused, look.Text, colour, font,
                         alignment, done);
    if (done)
        return false;
    // With PaintText off an empty string goes in, so background, grid lines and focus rectangle
    // still appear beneath the check box.
    PaintSettledCell(painter, rect, look.PaintText ? look.Text : QString(), colour, font, fontColour,
                     alignment, highlight, focused);
    return true;
}

void TCustomdxTreeList::PaintSettledCell(QPainter &painter, const QRect &rect, QString text,
                                         const QColor &colour, const QFont &font, const QColor &fontColour,
                                         Qt::Alignment alignment, bool highlight, bool focused)
{
    painter.save();
    painter.fillRect(rect, colour);
    painter.setFont(font);
    // On a highlighted cell the palette's highlighted text colour replaces the font colour settled
    // earlier, so that the text stays readable on the selection.
    painter.setPen(highlight ? palette().color(QPalette::HighlightedText) : fontColour);
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    // Elision measures with the painter's font, so the cell's font has to be set before this
    // point. The width is that of the inset rectangle the text is drawn in.
    if (m_options.testFlag(aoDrawEndEllipsis))
        text = painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(alignment), text);
    if (focused && !m_printMode && !GetHideFocusRect()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // An outline one pixel wide reaches one pixel past the rectangle's width and height, hence
        // the reduction; without it the dots would fall into the next cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (ShowGrid) {
        // Each cell draws only its bottom and right lines. Its neighbours supply the other two, so
        // shared borders stay one pixel wide.
        painter.setPen(GridLineColor.isValid() ? GridLineColor : palette().color(QPalette::Mid));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    painter.restore();
}

void TCustomdxTreeList::DrawColumnHeader(QPainter &painter, const QRect &rect, int column)
{
    TdxTreeListColumn *c = Columns(column);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QString caption = GetHeaderCaption(column);
    painter.save();
    painter.setPen(IsColumnHighlighted(column) ? HlightColColor
                   : HeaderFontColor.isValid() ? HeaderFontColor
                                               : palette().color(QPalette::ButtonText));
    // The column's handler runs before anything is painted but with the text pen already set. If
    // it reports done, the painter must still be restored to balance the save above.
    if (c->OnCustomDrawColumnHeader) {
        bool done = false;
        c->OnCustomDrawColumnHeader(c, painter, rect, caption, done);
        if (done) {
            painter.restore();
            return;
        }
    }
    // The frame and the filter arrow change the pen, so the caption's pen is kept here and set
    // again just before the text is drawn.
    const QPen textPen = painter.pen();
    painter.fillRect(rect, HeaderColor.isValid() ? HeaderColor : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    QRect textRect = rect.adjusted(3, 0, -3, 0);
    // The filter button at the inner rectangle's right edge (left edge right-to-left).
    const quint8 filter = GetFilterButtonState(column);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (filter != 0 && !m_printMode && inner.width() > 14) {
        // For a header from 0 to 99 the inner rectangle is 1 to 98, the button covers 84 to 98,
        // and the caption must end at 82. GetHitInfo uses the same width of 15 pixels for the
        // press, so a change here has to be made there too.
        const QRect button(rtl ? inner.left() : inner.right() - 14, inner.top(), 15, inner.height());
        painter.fillRect(button, filter == 2 ? palette().color(QPalette::Highlight)
                                             : palette().color(QPalette::Light));
        const QPoint c0 = button.center();
        const QPolygon arrow(
            {QPoint(c0.x() - 3, c0.y() - 2), QPoint(c0.x() + 3, c0.y() - 2), QPoint(c0.x(), c0.y() + 2)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(filter == 2 ? palette().color(QPalette::HighlightedText)
                                     : palette().color(QPalette::ButtonText));
        painter.drawPolygon(arrow);
        if (rtl)
            textRect.setLeft(button.right() + 3);
        else
            textRect.setRight(button.left() - 2);
    }
    // The tree list's header image, else the column's own glyph.
    const int image = GetHeaderImageIndex(column);
    const QIcon icon = image >= 0 && image < Images.size() ? Images.at(image) : c->HeaderGlyph;
    if (!icon.isNull()) {
        // The icon is at most 16 pixels and keeps a pixel free above and below: a header 12 pixels
        // high gets an icon of 10. The caption then gives way; left to right, an icon at 3 to 18
        // moves the text to 21.
        const int size = std::min(16, rect.height() - 2);
        const QRect at(rtl ? textRect.right() - size + 1 : textRect.left(), rect.center().y() - size / 2,
                       size, size);
        icon.paint(&painter, at);
        if (rtl)
            textRect.setRight(at.left() - 3);
        else
            textRect.setLeft(at.right() + 3);
    }
    Qt::Alignment alignment = c->HeaderAlignment;
    if (rtl) {
        // The cell is mirrored: a right-aligned caption is drawn left-aligned, and the other way round.
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        alignment &= ~Qt::AlignHorizontal_Mask;
        alignment |= horizontal.testFlag(Qt::AlignRight)     ? Qt::AlignLeft
                     : horizontal.testFlag(Qt::AlignHCenter) ? Qt::AlignHCenter
                                                             : Qt::AlignRight;
    }
    painter.setPen(textPen);
    painter.drawText(textRect, int(alignment), caption);
    painter.restore();
}

bool TCustomdxTreeList::ShowRoot() const
{
    // The view holds this setting; the control keeps no copy that could differ from it.
    return m_view->rootIsDecorated();
}

void TCustomdxTreeList::SetShowRoot(bool value)
{
    m_view->setRootIsDecorated(value);
}

// ---------------------------------------------------------------- customize form

void TCustomdxTreeList::ColumnsCustomizing()
{
    // The form is made on first use and shown again on later calls for as long as the pointer to
    // it is set.
    if (!m_customizeForm)
        m_customizeForm = new TdxTreeListCustomizeForm(this);
    // Opened from the menu by keys too: the form is the active window, so that Escape reaches it.
    m_customizeForm->show();
    m_customizeForm->raise();
    m_customizeForm->activateWindow();
}

TdxTreeListCustomizeForm *TCustomdxTreeList::CustomizeForm() const
{
    return m_customizeForm.data();
}

void TCustomdxTreeList::EndColumnsCustomizing()
{
    if (m_customizeForm)
        m_customizeForm->close();
}

// ---------------------------------------------------------------- scrolling

TdxScrollInfo TCustomdxTreeList::ComputeScrollInfo(int rowCount, int rowsPerPage, bool infinite)
{
    // With 10 rows and 4 per page there is a range, Max is 9 and Page is 4. Infinite scrolling
    // lets the last row move up to the top, so Page is 1 and the range remains until the page
    // holds 2 * 10 - 1 = 19 rows. Page is at least 1 even for a view too low to show a row.
    TdxScrollInfo info;
    info.Page = infinite ? 1 : std::max(rowsPerPage, 1);
    info.HasRange = infinite ? rowsPerPage < 2 * rowCount - 1 : rowsPerPage < rowCount;
    info.Max = info.HasRange ? rowCount - 1 : 0;
    return info;
}

// Limits the top row to what the scroll mode allows. With 10 rows, 4 per page and a wanted top of
// 8, the result is 6 normally and 8 with infinite scrolling, where row 9 is the limit. A negative
// top, or fewer than two rows, gives 0.
int TCustomdxTreeList::ClampTopRow(int top, int rowCount, int rowsPerPage, bool infinite)
{
    if (top < 0 || rowCount < 2)
        return 0;
    const int last = infinite ? rowCount - 1 : std::max(0, rowCount - rowsPerPage);
    return std::min(top, last);
}

// The vertical scroll bar counts in rows, so its value is the top row itself. SetTopIndex relies
// on the same unit.
int TCustomdxTreeList::TopIndex() const
{
    return m_view->verticalScrollBar()->value();
}

void TCustomdxTreeList::SetTopIndex(int row)
{
    m_view->verticalScrollBar()->setValue(ClampTopRow(row, RowCount(), RowsPerPage(), m_infiniteScroll));
}

int TCustomdxTreeList::RowsPerPage() const
{
    return m_view->RowsPerPage();
}

void TCustomdxTreeList::SetInfiniteScroll(bool value)
{
    if (m_infiniteScroll == value)
        return;
    m_infiniteScroll = value;
    // The mode alters the scroll range itself, so the view has to set it anew.
    m_view->ApplyScrollRange();
}

void TCustomdxTreeList::SetOptions(TdxTreeListOptions options)
{
    // Options that KeptOptions returns cannot be switched off. They are added before the
    // comparison, so a call that differs only in those changes nothing.
    options |= KeptOptions();
    if (m_options == options)
        return;
    m_options = options;
    if (!options.testFlag(aoEditing))
        HideEditor();
    // Without multi-selection at most one node may stay selected. The flags and the list are both
    // cleared first, because SelectNode returns early for a node whose flag is already set; the
    // focused node is then selected again.
    if (!options.testFlag(aoMultiSelect) && m_selection.size() > 1) {
        for (TdxTreeListNode *n : m_selection)
            n->m_selected = false;
        m_selection.clear();
        if (m_focused)
            SelectNode(m_focused, true);
    }
    m_view->viewport()->update();
}

int TCustomdxTreeList::HeaderMinRowCount() const
{
    if (m_header->isHidden())
        return 0;
    int rows = 0;
    // Header rows are counted from the highest RowIndex of a visible column, gaps included:
    // columns in rows 0 and 2 need 3 rows. A hidden header needs none.
    for (const TdxTreeListColumn *c : m_columns)
        if (c->Visible())
            rows = std::max(rows, c->RowIndex + 1);
    return rows;
}
