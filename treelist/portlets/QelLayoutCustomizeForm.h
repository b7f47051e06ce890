// The tool window of a portlet layout control in customisation mode: the portlets and custom
// portlets not placed in the layout, and on the Fields page the hidden rows of the portlets'
// inspectors and the custom fields of the page's element type, dragged to and from the inspectors.
#pragma once

#include "DragManager.h"
#include "QelInspector.h"

#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QTabWidget;
class TImageList;
class TdxCustomLayoutItem;
class TdxLayoutControl;
class TQelCustomFieldData;
class TQelDxLayoutControl;
class TQelLayoutCustomizeForm;

// The Fields list: drops from inspectors go to the form.
class TQelCustomFieldsListBox : public QListWidget, public IDragTarget
{
    Q_OBJECT
public:
    explicit TQelCustomFieldsListBox(TQelLayoutCustomizeForm *form);
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TQelLayoutCustomizeForm *m_form;
};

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

// Draws the rows of the portlet lists and the Fields list.
class TQelCustomizeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TQelCustomizeRowDelegate(TQelLayoutCustomizeForm *form, QListWidget *list, bool fields);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text drawn for a row, after the layout control's OnQelDrawItem.
    QString RowText(const QModelIndex &index) const;

private:
    TQelLayoutCustomizeForm *m_form;
    QListWidget *m_list;
    bool m_fields;
};

class TQelLayoutCustomizeForm : public QWidget, public IQelLayoutCustomizeDialog
{
    Q_OBJECT
public:
    enum TFieldsRowKind { frkInspector, frkInspectorRow, frkHeader, frkGroup, frkField };

    explicit TQelLayoutCustomizeForm(TQelDxLayoutControl *layoutControl);
    ~TQelLayoutCustomizeForm() override;

    QTabWidget *pcmain;
    QWidget *tshItems;
    QWidget *tshGroups;
    QWidget *tshCustomPortlets;
    QWidget *tshCustomFields;
    QListWidget *lbItems;
    QListWidget *lbCustomItems;
    QListWidget *lbGroups;
    TQelCustomFieldsListBox *lbxCustomFields;

    TQelDxLayoutControl *LayoutControl() const { return m_layout; }
    int PortletId() const { return m_portletId; }
    void SetPortletId(int elementType);
    bool FieldsRefillPending() const { return m_fieldsPending; }
    QRect InitialBounds() const { return m_initialBounds; }

    // Portlet lists.
    bool ItemsInGroups(bool custom) const { return m_inGroups[custom ? 1 : 0]; }
    QListWidget *ListForItem(const TdxCustomLayoutItem *item) const;
    void FillItemLists();
    int InsertPosition(QListWidget *list, const TdxCustomLayoutItem *item) const;
    void lbItemsClick(QListWidget *list);
    void FocusItem(TdxCustomLayoutItem *item, bool added);
    void RefreshItemGroup(bool custom, int groupIndex);
    static TdxCustomLayoutItem *RowItem(const QListWidgetItem *row);
    int RowHeight() const;

    // Fields page.
    void FillCustomFieldsList();
    void ToggleInspectorRows(int rowIndex, bool refresh);
    void ToggleCustomFieldGroups();
    bool CustomGroupsExpanded() const;
    void ToggleCustomFieldGroup(int groupIndex, bool refresh);
    void SyncFieldsPage();
    void lbxCustomFieldsClick(int rowIndex);
    void lbxCustomFieldsDragOver(TDragObject *source, bool &accept);
    void lbxCustomFieldsDragDrop(TDragObject *source);
    static TFieldsRowKind FieldsRowKind(const QListWidgetItem *row);
    static TQelCustomFieldData *FieldsRowField(const QListWidgetItem *row);
    static QObject *FieldsRowObject(const QListWidgetItem *row);
    static QString HeaderText();
    // The caption-bar images the rows draw; none draws no images.
    QPointer<TImageList> CaptionPanelImages;

    // IQelLayoutCustomizeDialog
    bool HasSelectedCustomField() const override;
    TQelCustomFieldData *SelectedCustomFieldData() const override;
    TdxInspectorRow *SelectedCustomFieldRow() const override;
    void RemoveDroppedCustomField(TQelInspector *inspector) override;

    // Closing: the form stays while the cursor is over the layout control.
    bool FormCloseQuery() const;
    // The screen cursor; tests set it.
    std::function<QPoint()> CursorPos;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void insertFieldsRow(int at, TFieldsRowKind kind, const QString &text, QObject *object,
                         TQelCustomFieldData *field);
    int headerRow() const;
    void insertItemRow(QListWidget *list, TdxCustomLayoutItem *item);

    TQelDxLayoutControl *m_layout;
    int m_portletId = -1;
    bool m_fieldsPending = false;
    bool m_inGroups[2] = {false, false};
    QRect m_initialBounds;
};
