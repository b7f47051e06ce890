// The inspector base: rows in a tree of nodes shown as caption and value, focus, expansion,
// in-place editing, row heights and visibility, the customize form, row dragging and the layout
// store (INI section or registry key), with the hook points its descendants override.
#pragma once

#include "platform/base/SysUtils.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/inspector/TdxInspectorRow.h"
#include "platform/inspector/TdxInspectorTypes.h"
#include "platform/window/DragManager.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

class QPainter;
class TIniFile;
class TdxInplaceEdit;
class TdxInspectorModel;
class TdxInspectorView;
class TdxInspectorCustomizeForm;

// The drag object of a row dragged out of (or into) an inspector.
class TdxInspectorDragObject : public TDragControlObject
{
public:
    TdxInspectorDragObject(TCustomdxInspector *inspector, TdxInspectorRow *row);
    TCustomdxInspector *Inspector() const { return m_inspector; }
    TdxInspectorRow *Row() const { return m_row; }

private:
    TCustomdxInspector *m_inspector;
    TdxInspectorRow *m_row;
};

// A stored layout that cannot be read; the inspector is left as it was.
class EdxInspectorLayoutError : public Exception
{
public:
    using Exception::Exception;
};

class TCustomdxInspector : public QFrame, public IDragTarget, public IDragSource
{
    Q_OBJECT
    friend class TdxInspectorRow;
    friend class TdxInspectorModel;

public:
    explicit TCustomdxInspector(QWidget *parent = nullptr);
    ~TCustomdxInspector() override;

    // Rows, in creation order; the inspector owns them.
    int RowCount() const { return int(m_rows.size()); }
    TdxInspectorRow *Rows(int index) const { return m_rows[size_t(index)].get(); }
    int RowIndex(const TdxInspectorRow *row) const;
    // Names compare without regard to case.
    TdxInspectorRow *RowByName(const QString &name) const;
    template <class RowClass> RowClass *CreateRow(TdxInspectorNode *parent = nullptr)
    {
        return static_cast<RowClass *>(AddRow(std::make_unique<RowClass>(), parent));
    }
    // Takes the row over with a node at the end of parent's children (the top level for nullptr).
    TdxInspectorRow *AddRow(std::unique_ptr<TdxInspectorRow> row, TdxInspectorNode *parent = nullptr);
    // Frees a row; the children of its node move up into its place.
    void DeleteRow(TdxInspectorRow *row);
    // Hands a row out of the inspector; it then belongs to none.
    std::unique_ptr<TdxInspectorRow> DetachRow(TdxInspectorRow *row);

    // Row tree
    TdxInspectorNode *Root() const { return m_root.get(); }
    int Count() const { return m_root->Count(); }
    TdxInspectorNode *Items(int index) const { return m_root->Items(index); }
    // Moves a node under parent (nullptr: top level) at a position (clamped); a move into the
    // node's own subtree is refused.
    bool MoveNode(TdxInspectorNode *node, TdxInspectorNode *parent, int position);
    void Expand(TdxInspectorNode *node);
    void Collapse(TdxInspectorNode *node);
    // Sorts the children of one node (the top level for nullptr), stably, and with recurse those
    // of every node below.
    void SortNodes(TdxInspectorNode *parent,
                   const std::function<bool(TdxInspectorNode *, TdxInspectorNode *)> &less, bool recurse);
    // The node shown at a point of the control, nullptr when none.
    TdxInspectorNode *NodeAt(const QPoint &pos) const;
    QRect NodeRect(TdxInspectorNode *node) const; // in the control's coordinates, empty when not shown
    int RowHeight(const TdxInspectorRow *row) const;

    // Nested update lock: the view is rebuilt once at the end.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_lockCount > 0; }

    // Focus
    TdxInspectorNode *FocusedNode() const { return m_focused; }
    TdxInspectorRow *FocusedRow() const { return m_focused ? m_focused->Row() : nullptr; }
    void SetFocusedNode(TdxInspectorNode *node);

    // In-place editing
    bool Editing() const { return m_editor != nullptr; }
    TdxInplaceEdit *InplaceEditor() const { return m_editor.get(); }
    bool ShowEditor();
    void HideEditor(); // drops the edit
    // Presses the open editor's button once the key under way is done.
    void PressEditorButtonLater();
    // Hands the key to the open editor once the key under way is done (F4 opening its drop-down).
    void SendKeyToEditorLater(int key, Qt::KeyboardModifiers modifiers);
    // Takes the editor's value; false while the editor keeps itself open.
    bool PostEditor();
    // The open editor's text differs from the one it showed when it opened.
    bool EditorTextChanged() const;

    // Appearance
    TdxInspectorOptions Options() const { return m_options; }
    void SetOptions(TdxInspectorOptions options) { m_options = options; }
    TdxInspectorPaintStyle PaintStyle = ipsStandard;
    TdxInspectorBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TdxInspectorBorderStyle style);
    QColor GridColor = QColor(0x80, 0x80, 0x80);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    int DividerPos() const { return m_dividerPos; }
    void SetDividerPos(int pos);
    // Fits the divider to the widest caption shown.
    void FitDivider();
    int DefaultRowHeight = 17;
    QString DisplayValue(const TdxInspectorRow *row) const;

    // Platform events
    std::function<void(QObject *Sender, TdxInspectorNode *Node, bool &Allow)> OnEditing;
    std::function<void(QObject *Sender, TdxInspectorNode *Node, TdxInspectorRow *Row)> OnEdited;
    std::function<void(QObject *Sender, TdxInspectorNode *OldNode, TdxInspectorNode *Node)> OnChangeNode;
    std::function<void(QObject *Sender, QPainter &, TdxInspectorRow *Row, const QRect &, QString &Text,
                       bool &Done)>
        OnDrawValue;
    TNotifyEvent OnHideCustomizeForm;
    // Raised when the focus leaves the inspector for another control of its window.
    TNotifyEvent OnExit;

    // Layout store
    QString RegistryPath;
    QString IniFileName;
    QString IniSectionName;
    bool CategoriesTabVisible = false;
    // Reads the file and loads the layout of section IniSectionName; a file that cannot be read or
    // a corrupt layout raises an exception and leaves the inspector unchanged.
    virtual void LoadFromIniFile(const QString &fileName);
    // Writes the layout into section IniSectionName of the file (atomically; EInOutError on failure).
    virtual void SaveToIniFile(const QString &fileName);
    void LoadFromRegistry(const QString &registryPath);
    void SaveToRegistry(const QString &registryPath);
    // The layout reader and writer over one section of an INI file.
    virtual void LoadFromIni(TIniFile &ini, const QString &section);
    virtual void SaveToIni(TIniFile &ini, const QString &section);

    // Security: every row whose rights forbid it is hidden and may not be customized.
    void ApplyRowSecurity();

    // Customize form
    void ShowCustomizing();
    TdxInspectorCustomizeForm *CustomizeForm() const;
    // The customize form hides: its geometry is kept for the next showing, OnHideCustomizeForm fires.
    virtual void HideCustomizing();

    // Row dragging: the row whose drag runs, its drag object and the steps of the drag.
    TdxInspectorRow *DraggedRow() const { return m_draggedRow; }
    TDragObject *RowDragObject() const { return m_dragObject; }
    void BeginRowDrag(TdxInspectorRow *row, const QPoint &globalPos);
    // The drop of the dragged row at a point of the control: inside, the row moves before the node
    // there; outside (onto the customize form) it is hidden.
    virtual void DropDraggedRow(const QPoint &pos);
    // A hidden row dropped on the control from a customize list: shown before the node there.
    void DropHiddenRow(TdxInspectorRow *row, const QPoint &pos);
    void EndRowDrag();
    // Drops on the control: rows of this inspector dragged from its customize lists.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
    void EndDrag(TDragObject *source, QWidget *target, int x, int y) override;

    // Loading bracket of a form: Loaded runs at the end.
    void BeginLoading() { ++m_loading; }
    void EndLoading();
    bool IsLoading() const { return m_loading > 0; }

    TdxInspectorView *View() const { return m_view; }
    TdxInspectorModel *Model() const { return m_model.get(); }

protected:
    // Enter or Tab in the open editor ends the edit as a move to another row does.
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void Loaded() {}
    // The platform's check before an editor opens: the options allow editing and the row is not read-only.
    virtual bool CanEditing();
    // Takes a changed editor value into the row and raises OnEdited; an unchanged one is dropped.
    // False keeps the editor open.
    virtual bool CommitInplaceEditor();
    // The per-row writer and reader of the layout.
    virtual void WriteRowLayout(TIniFile &ini, const QString &rowSection, TdxInspectorRow *row);
    void DoExit();
    void resizeEvent(QResizeEvent *event) override;

private:
    struct RowPlan;
    void structureChanged();
    void rowChanged(TdxInspectorRow *row);
    void rebuildView();
    std::unique_ptr<TdxInspectorNode> unlinkNode(TdxInspectorNode *node);
    void forgetRow(TdxInspectorRow *row);
    void focusChanged(QWidget *old, QWidget *now);
    void customizeFormDestroyed();

    std::vector<std::unique_ptr<TdxInspectorRow>> m_rows;
    std::unique_ptr<TdxInspectorNode> m_root;
    std::unique_ptr<TdxInspectorModel> m_model;
    TdxInspectorView *m_view = nullptr;
    TdxInspectorNode *m_focused = nullptr;
    std::unique_ptr<TdxInplaceEdit> m_editor;
    TdxInspectorNode *m_editNode = nullptr;
    QString m_editorOpenText;
    bool m_escapeClosedList = false; // the Escape being delivered has closed the editor's list
    TdxInspectorOptions m_options{ioAutoWidth, ioColumnSizing, ioEditing, ioTabThrough};
    TdxInspectorBorderStyle m_borderStyle = ibsSingle;
    QColor m_color = Qt::white;
    int m_dividerPos = 100;
    int m_lockCount = 0;
    bool m_structureDirty = false;
    int m_loading = 0;
    QPointer<TdxInspectorCustomizeForm> m_customizeForm;
    QRect m_customizeGeometry;
    TdxInspectorRow *m_draggedRow = nullptr;
    TDragObject *m_dragObject = nullptr;
    bool m_destroying = false;
};

// One view rebuild for the lifetime of the lock: BeginUpdate now, EndUpdate when it ends.
class TInspectorUpdateLock
{
public:
    explicit TInspectorUpdateLock(TCustomdxInspector &inspector) : m_inspector(inspector)
    {
        m_inspector.BeginUpdate();
    }
    ~TInspectorUpdateLock() { m_inspector.EndUpdate(); }
    TInspectorUpdateLock(const TInspectorUpdateLock &) = delete;
    TInspectorUpdateLock &operator=(const TInspectorUpdateLock &) = delete;

private:
    TCustomdxInspector &m_inspector;
};
