// Widgets a tree list is made of: the row view, the column header with filter buttons,
// the band row above it, the status bar, and the delegate that paints through the tree list.
#pragma once

#include "platform/window/DragManager.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

class TCustomdxTreeList;

// The width a node's image takes at the start of the first column: a pixel, the 16-pixel picture and
// two pixels before the text.
constexpr int NodeImageSpace = 19;

class TdxTreeListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TdxTreeListView(TCustomdxTreeList *owner);
    int RowsPerPage() const;
    void ApplyScrollRange();
    // Collapses every row, then expands the given ones in a single layout.
    void ResetExpansion(const QModelIndexList &expanded);
    // Moves the keyboard focus on along the window's focus chain, as Tab out of the rows does.
    void LeaveByTab(bool back) { QTreeView::focusNextPrevChild(!back); }
    // Ctrl+Tab (back: Ctrl+Shift+Tab) typed in the rows or an editor: the list's LeaveKey.
    void LeaveKey(bool back);

protected:
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab typed on the rows: through the cells where the list's options say so, else
    // out of the list.
    bool event(QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    TCustomdxTreeList *m_owner;
    QPoint m_pressPos;
    bool m_clickArmed = false; // a left press on the rows waits for its release
};

class TdxTreeListHeader : public QHeaderView, public IDragTarget
{
    Q_OBJECT
public:
    explicit TdxTreeListHeader(TCustomdxTreeList *owner);

    bool Dragging() const { return m_dragColumn >= 0 && m_dragging; }
    // Headers dragged out of the customize form's lists are dropped here.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TCustomdxTreeList *m_owner;
    QPoint m_pressPos;
    int m_dragColumn = -1; // column whose header was pressed
    bool m_dragging = false;
};

class TdxTreeListBandHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TdxTreeListBandHeader(TCustomdxTreeList *owner);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TCustomdxTreeList *m_owner;
};

class TdxTreeListStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TdxTreeListStatusBar(TCustomdxTreeList *owner);
    QSize sizeHint() const override;
    QRect ButtonRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TCustomdxTreeList *m_owner;
};

class TdxTreeListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TdxTreeListDelegate(TCustomdxTreeList *owner);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TCustomdxTreeList *m_owner;
};
