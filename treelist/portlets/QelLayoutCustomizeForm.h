// The tool window of a portlet layout control in customisation mode: the portlets and custom
// portlets not placed in the layout, and on the Fields page the hidden rows of the portlets'
// inspectors and the custom fields of the page's element type, dragged to and from the inspectors.
#pragma once

#include "columns/inspector/QelInspector.h"
#include "platform/layout/TLayoutCustomizeForm.h"
#include "platform/window/DragManager.h"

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

class TQelLayoutCustomizeForm : public TLayoutCustomizeForm, public IQelLayoutCustomizeDialog
{
    Q_OBJECT
public:
    enum TFieldsRowKind { frkInspector, frkInspectorRow, frkHeader, frkGroup, frkField };

    explicit TQelLayoutCustomizeForm(TQelDxLayoutControl *layoutControl);
    ~TQelLayoutCustomizeForm() override;

    QWidget *tshCustomPortlets; // the custom items page
    QWidget *tshCustomFields;
    TQelCustomFieldsListBox *lbxCustomFields;

    TQelDxLayoutControl *PortletLayoutControl() const { return m_layout; }
    int PortletId() const { return m_portletId; }
    void SetPortletId(int elementType);
    bool FieldsRefillPending() const { return m_fieldsPending; }
    void FocusItem(TdxCustomLayoutItem *item, bool added) override;
    bool FieldsRowDrawInfo(const QModelIndex &index, int &indent, int &image) const override;
    bool CanClose() const override { return FormCloseQuery(); }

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

    // IQelLayoutCustomizeDialog
    bool HasSelectedCustomField() const override;
    TQelCustomFieldData *SelectedCustomFieldData() const override;
    TdxInspectorRow *SelectedCustomFieldRow() const override;
    void RemoveDroppedCustomField(TQelInspector *inspector) override;

    // Closing: the form stays while the cursor is over the layout control.
    bool FormCloseQuery() const;
    // The screen cursor; tests set it.
    std::function<QPoint()> CursorPos;

    // Right to left: rows in their mirrored variants, and the page control's resize handler
    // places the active page in its display area again and mirrors the tab scroll arrows.
    bool RowsRightToLeft() const override { return isRightToLeft(); }
    void pcmainResize();
    void PlaceActivePage();

protected:
    void ApplyLayoutDirection() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertFieldsRow(int at, TFieldsRowKind kind, const QString &text, QObject *object,
                         TQelCustomFieldData *field);
    int headerRow() const;

    TQelDxLayoutControl *m_layout;
    int m_portletId = -1;
    bool m_fieldsPending = false;
    bool m_resizeHandler = false;
};
