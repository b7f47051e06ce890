// The customise form of a layout control: the items not placed in the layout, ordered by group
// index and caption, with groups that open and close, and the custom portlets on a page of their own.
#pragma once

#include "platform/window/DragManager.h"

#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QTabWidget;
class TImageList;
class TdxCustomLayoutItem;
class TdxLayoutControl;
class TLayoutCustomizeForm;

// Where the parts of a portlet or Fields row are drawn.
struct TQelCustomizeRowGeometry {
    QRect Box;         // the row's rectangle, filled and outlined
    QPoint Text;       // left end of the text, or its right end right to left
    QPoint Image;      // the group or Fields image; (-1, -1) without image
    QRect IconBox;     // the box at the row's end
    QPoint IconImage1; // portlet rows only; (-1, -1) otherwise
    QPoint IconImage2;
};
// A portlet row: group rows and item rows, in groups mode or not.
TQelCustomizeRowGeometry PortletRowGeometry(const QRect &row, bool group, bool groupsMode, int imageWidth,
                                            bool rightToLeft);
// A Fields row with its indent; hasImage for rows with an image.
TQelCustomizeRowGeometry FieldsRowGeometry(const QRect &row, int indent, bool hasImage, int imageWidth,
                                           bool rightToLeft);

// Draws the rows of the customise lists.
class TLayoutCustomizeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TLayoutCustomizeRowDelegate(TLayoutCustomizeForm *form, QListWidget *list, bool fields);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text drawn for a row, after the layout control's OnQelDrawItem.
    QString RowText(const QModelIndex &index) const;

private:
    TLayoutCustomizeForm *m_form;
    QListWidget *m_list;
    bool m_fields;
};

class TLayoutCustomizeForm : public QWidget, public IDragTarget
{
    Q_OBJECT
public:
    explicit TLayoutCustomizeForm(TdxLayoutControl *layoutControl);
    ~TLayoutCustomizeForm() override;

    QTabWidget *pcmain;
    QWidget *tshItems;
    QWidget *tshGroups;
    QWidget *tshCustomItems;
    QListWidget *lbItems;
    QListWidget *lbGroups;
    QListWidget *lbCustomItems;
    // The caption-bar images the rows draw; none draws no images.
    QPointer<TImageList> CaptionPanelImages;

    TdxLayoutControl *LayoutControl() const { return m_control; }
    QRect InitialBounds() const { return m_initialBounds; }
    bool ItemsInGroups(bool custom) const { return m_inGroups[custom ? 1 : 0]; }
    QListWidget *ListForItem(const TdxCustomLayoutItem *item) const;
    void FillItemLists();
    int InsertPosition(QListWidget *list, const TdxCustomLayoutItem *item) const;
    void lbItemsClick(QListWidget *list);
    virtual void FocusItem(TdxCustomLayoutItem *item, bool added);
    void RefreshItemGroup(bool custom, int groupIndex);
    static TdxCustomLayoutItem *RowItem(const QListWidgetItem *row);
    int RowHeight() const;
    // Indent and image of a Fields row; False for forms without Fields page.
    virtual bool FieldsRowDrawInfo(const QModelIndex &, int &, int &) const { return false; }
    // The form may close now.
    virtual bool CanClose() const { return true; }
    // An item dragged out of the layout onto the form becomes available.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
    // Rows drawn in their right-to-left variants; this form keeps the left-to-right look.
    virtual bool RowsRightToLeft() const { return false; }

protected:
    // A right-to-left form mirrors its page control (at creation and on every direction change).
    virtual void ApplyLayoutDirection();
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Places the form at the remembered bounds, else beside the layout control; keeps them.
    void RestoreBounds();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertItemRow(QListWidget *list, TdxCustomLayoutItem *item);

    TdxLayoutControl *m_control;
    bool m_inGroups[2] = {false, false};
    QPoint m_pressAt;
    bool m_pressed = false;
    QRect m_initialBounds;
};
