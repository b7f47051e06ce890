/*
 * Keeps a tree of nodes beside a flat list of rows and drives a Qt tree view, one in-place editor,
 * row dragging and a stored layout from them. m_root owns the nodes and m_rows owns the rows; a
 * row and its node point at each other, so both sides change together. Changes to the tree end in
 * structureChanged, which rebuilds the view at once or, inside BeginUpdate, leaves that to the
 * last EndUpdate. An edit runs from ShowEditor through the keys caught in eventFilter to
 * PostEditor, which commits, or HideEditor, which drops the text. Loading a layout reads it
 * completely before it touches a row.
 */
#include "platform/inspector/TCustomdxInspector.h"

#include "platform/base/IniFile.h"
#include "platform/base/NodeWalk.h"
#include "platform/base/Registry.h"
#include "platform/inspector/TdxInspectorCustomizeForm.h"
#include "platform/inspector/TdxInspectorModel.h"
#include "platform/inspector/TdxInspectorView.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace
{

const QString kRows = QStringLiteral("\\Rows\\");
const QString kCategories = QStringLiteral("\\Categories");
const QString kNodes = QStringLiteral("Nodes");
const QByteArray kNodesMagic = QByteArrayLiteral("DXI1");

// The "Nodes" block: magic, then per level a 16-bit count and per node its name (16-bit length,
// UTF-8), an expanded byte and its children; stored as hexadecimal text.
void writeNodes(QByteArray &out, const TdxInspectorNode *parent)
{
    // Low byte first, as get16 reads it: 300 is stored as 2C 01 and comes back as 0x2C + (0x01 <<
    // 8).
    const auto put16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    put16(parent->Count());
    // The reader expects a node's children directly after its child count, so a parent has to come
    // before its children here. A childless, expanded row "Size" gives nine bytes: 04 00, the four
    // letters, 01, 00 00.
    ForEachNodeBelow(parent, [&](const TdxInspectorNode *node) {
        // The cut keeps the length within its 16-bit field.
        const QByteArray name = node->Row()->Name().toUtf8().left(0xffff);
        put16(int(name.size()));
        out.append(name);
        out.append(char(node->Expanded() ? 1 : 0));
        put16(node->Count());
    });
}

// One node as stored. It holds a name rather than a row, because the row may be gone; LoadFromIni
// looks it up later.
struct NodeEntry {
    QString name;
    bool expanded = true;
    std::vector<NodeEntry> children;
};

// Reads the block that writeNodes produces, checking lengths before it uses them. One object
// serves the whole tree, since the position and the set of names seen are shared by the recursive
// calls.
class NodesReader
{
public:
    explicit NodesReader(QByteArray data) : m_data(std::move(data)) {}
    // Fills nodes with one level and recurses for the children. On false, nodes may hold a part of
    // the level, so the caller must discard it.
    bool read(std::vector<NodeEntry> &nodes, int depth = 0)
    {
        int count = 0;
        // The top level is depth 0 and 64 is the deepest level accepted, which bounds the
        // recursion on damaged data.
        if (depth > 64 || !get16(count))
            return false;
        for (int i = 0; i < count; ++i) {
            NodeEntry entry;
            int length = 0;
            // The + 1 is the expanded byte that follows the name.
            if (!get16(length) || m_pos + length + 1 > m_data.size())
                return false;
            entry.name = QString::fromUtf8(m_data.constData() + m_pos, length);
            m_pos += length;
            const char expanded = m_data.at(m_pos++);
            if (expanded != 0 && expanded != 1)
                return false;
            entry.expanded = expanded == 1;
            // A name may occur once in the whole tree, whatever its case: "Size" and "size" clash,
            // because LoadFromIni finds rows by lower-case name and one row cannot stand in two
            // places.
            if (entry.name.isEmpty() || !m_names.insert(entry.name.toLower()).second)
                return false;
            if (!read(entry.children, depth + 1))
                return false;
            nodes.push_back(std::move(entry));
        }
        return true;
    }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    bool get16(int &v)
    {
        if (m_pos + 2 > m_data.size())
            return false;
        // Without the quint8 casts a byte of 0x80 or more could be sign-extended where char is
        // signed and spoil the value.
        v = quint8(m_data.at(m_pos)) | (quint8(m_data.at(m_pos + 1)) << 8);
        m_pos += 2;
        return true;
    }
    const QByteArray m_data;
    qsizetype m_pos = 0;
    std::set<QString> m_names;
};

std::vector<NodeEntry> parseNodes(const QString &text)
{
    const QByteArray hex = text.toLatin1();
    // fromHex skips characters that are not hexadecimal instead of failing, so the text itself has
    // to be checked.
    const bool isHex =
        text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
    const QByteArray data = QByteArray::fromHex(hex);
    std::vector<NodeEntry> nodes;
    if (!isHex || !data.startsWith(kNodesMagic))
        throw EdxInspectorLayoutError(
            QStringLiteral("The stored row tree of the inspector layout is not readable."));
    NodesReader reader(data.mid(kNodesMagic.size()));
    // Bytes left over after the tree also count as damage.
    if (!reader.read(nodes) || !reader.atEnd())
        throw EdxInspectorLayoutError(
            QStringLiteral("The stored row tree of the inspector layout is damaged."));
    return nodes;
}

} // namespace

// What the store says about one row, gathered before anything is applied. A height of -1 means the
// inspector's default height.
struct TCustomdxInspector::RowPlan {
    TdxInspectorRow *row = nullptr;
    bool remove = false;
    int position = 0;
    int height = -1;
    bool visible = true;
    bool mandatory = false;
};

TdxInspectorDragObject::TdxInspectorDragObject(TCustomdxInspector *inspector, TdxInspectorRow *row)
    : TDragControlObject(inspector), m_inspector(inspector), m_row(row)
{
}

// The root node has no row and no parent. It stands for the top level, and methods that take a
// parent node read null as this root.
TCustomdxInspector::TCustomdxInspector(QWidget *parent)
    : QFrame(parent), m_root(std::make_unique<TdxInspectorNode>(nullptr, nullptr)),
      m_model(std::make_unique<TdxInspectorModel>(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_view = new TdxInspectorView(this);
    m_view->setObjectName(QStringLiteral("InspectorView"));
    m_view->setModel(m_model.get());
    m_view->setItemDelegate(new TdxInspectorDelegate(this));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->header()->resizeSection(0, m_dividerPos);
    connect(qApp, &QApplication::focusChanged, this, &TCustomdxInspector::focusChanged);
}

TCustomdxInspector::~TCustomdxInspector()
{
    // Set first: from here on structureChanged and rowChanged do nothing, and HideEditor no longer
    // moves the focus to the view.
    m_destroying = true;
    disconnect(qApp, &QApplication::focusChanged, this, &TCustomdxInspector::focusChanged);
    if (TDragManager::Instance().DragObject() && TDragManager::Instance().DragObject() == m_dragObject)
        TDragManager::Instance().Cancel();
    if (m_customizeForm) {
        m_customizeForm->Detach();
        delete m_customizeForm.data();
    }
    m_editor.reset();
    // The view lets go of the model while the nodes still exist.
    m_view->setModel(nullptr);
    for (auto &row : m_rows) {
        // The back pointers are cleared before the nodes and rows are freed, so a row being
        // destroyed finds neither an inspector nor a dead node.
        row->m_inspector = nullptr;
        row->m_node = nullptr;
    }
    m_root.reset();
    m_rows.clear();
}

int TCustomdxInspector::RowIndex(const TdxInspectorRow *row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return int(i);
    return -1;
}

TdxInspectorRow *TCustomdxInspector::RowByName(const QString &name) const
{
    for (const auto &row : m_rows)
        if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
            return row.get();
    return nullptr;
}

// Takes over the row and appends its node as the last child of parent. The returned pointer stays
// valid until the row is detached or deleted. A null row adds nothing and returns null.
TdxInspectorRow *TCustomdxInspector::AddRow(std::unique_ptr<TdxInspectorRow> row, TdxInspectorNode *parent)
{
    if (!row)
        return nullptr;
    TdxInspectorNode *under = parent ? parent : m_root.get();
    TdxInspectorRow *r = row.get();
    auto node = std::make_unique<TdxInspectorNode>(r, under);
    // Row and node are linked before structureChanged, because the rebuild works from these links.
    r->m_inspector = this;
    r->m_node = node.get();
    under->m_children.push_back(std::move(node));
    m_rows.push_back(std::move(row));
    structureChanged();
    return r;
}

void TCustomdxInspector::DeleteRow(TdxInspectorRow *row)
{
    // The returned owner is dropped at once, which destroys the row. A row of another inspector is
    // left alone.
    DetachRow(row);
}

// Takes a node with its whole subtree out of its parent's list. The node must have a parent, so
// the root is not allowed. The view is not told: the caller finishes the change and calls
// structureChanged.
std::unique_ptr<TdxInspectorNode> TCustomdxInspector::unlinkNode(TdxInspectorNode *node)
{
    TdxInspectorNode *parent = node->m_parent;
    const int at = parent->IndexOf(node);
    std::unique_ptr<TdxInspectorNode> owned = std::move(parent->m_children[size_t(at)]);
    parent->m_children.erase(parent->m_children.begin() + at);
    return owned;
}

// Ends whatever still refers to a row that is about to leave: an edit on it or below it, the focus
// and a running drag. It runs while the node is still linked.
void TCustomdxInspector::forgetRow(TdxInspectorRow *row)
{
    TdxInspectorNode *node = row->m_node;
    // The edit is dropped, not posted. It goes before the focus, because SetFocusedNode would post
    // an open editor and stay on this node if the text were refused.
    if (m_editor && m_editNode && (m_editNode == node || node->IsAncestorOf(m_editNode)))
        HideEditor();
    if (m_focused == node)
        SetFocusedNode(nullptr);
    if (m_draggedRow == row) {
        if (TDragManager::Instance().DragObject() == m_dragObject && m_dragObject)
            TDragManager::Instance().Cancel();
        m_draggedRow = nullptr;
        m_dragObject = nullptr;
    }
}

// Hands the row back to the caller and destroys its node. The result is null when the row is not
// in this inspector.
std::unique_ptr<TdxInspectorRow> TCustomdxInspector::DetachRow(TdxInspectorRow *row)
{
    const int index = RowIndex(row);
    if (index < 0)
        return nullptr;
    forgetRow(row);
    TdxInspectorNode *node = row->m_node;
    TdxInspectorNode *parent = node->m_parent;
    int at = parent->IndexOf(node);
    std::unique_ptr<TdxInspectorNode> owned = unlinkNode(node);
    // The children take the node's place.
    for (auto &child : owned->m_children) {
        // The parent is set first, as the move leaves child empty. With siblings A, B, C and B
        // holding x and y, at starts at 1 and the result is A, x, y, C.
        child->m_parent = parent;
        parent->m_children.insert(parent->m_children.begin() + at++, std::move(child));
    }
    std::unique_ptr<TdxInspectorRow> result = std::move(m_rows[size_t(index)]);
    m_rows.erase(m_rows.begin() + index);
    result->m_inspector = nullptr;
    result->m_node = nullptr;
    structureChanged();
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
    return result;
}

// Moves a node with its subtree. The position counts in the list without the node: moving A in A,
// B, C to 2 gives B, C, A, and a larger position gives the same. The result is false when nothing
// was moved.
bool TCustomdxInspector::MoveNode(TdxInspectorNode *node, TdxInspectorNode *parent, int position)
{
    TdxInspectorNode *under = parent ? parent : m_root.get();
    // A node put under itself or its own descendant would cut the subtree off from the root.
    if (!node || node == m_root.get() || node == under || node->IsAncestorOf(under))
        return false;
    std::unique_ptr<TdxInspectorNode> owned = unlinkNode(node);
    position = std::clamp(position, 0, under->Count());
    owned->m_parent = under;
    under->m_children.insert(under->m_children.begin() + position, std::move(owned));
    structureChanged();
    return true;
}

// The state is kept in the node as well as in the view, so that rebuildView can restore it.
void TCustomdxInspector::Expand(TdxInspectorNode *node)
{
    if (!node || node->m_expanded)
        return;
    node->m_expanded = true;
    m_view->setExpanded(m_model->indexOf(node), true);
}

void TCustomdxInspector::Collapse(TdxInspectorNode *node)
{
    if (!node || !node->m_expanded)
        return;
    node->m_expanded = false;
    m_view->setExpanded(m_model->indexOf(node), false);
}

// Nodes that less finds equal keep their order. A recursive sort reports a change for each parent
// it sorts; inside BeginUpdate these become one rebuild.
void TCustomdxInspector::SortNodes(TdxInspectorNode *parent,
                                   const std::function<bool(TdxInspectorNode *, TdxInspectorNode *)> &less,
                                   bool recurse)
{
    TdxInspectorNode *under = parent ? parent : m_root.get();
    std::stable_sort(under->m_children.begin(), under->m_children.end(),
                     [&less](const auto &a, const auto &b) { return less(a.get(), b.get()); });
    if (recurse)
        for (auto &child : under->m_children)
            SortNodes(child.get(), less, true);
    structureChanged();
}

TdxInspectorNode *TCustomdxInspector::NodeAt(const QPoint &pos) const
{
    // The position is in the inspector's coordinates, while indexAt expects those of the viewport.
    return m_model->nodeOf(m_view->indexAt(m_view->viewport()->mapFrom(this, pos)));
}

// Joins the caption and value cells and maps the result back to the inspector's coordinates. A
// node the model does not show gives an empty rectangle.
QRect TCustomdxInspector::NodeRect(TdxInspectorNode *node) const
{
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid())
        return {};
    const QRect r = m_view->visualRect(index).united(m_view->visualRect(m_model->indexOf(node, 1)));
    return r.translated(m_view->viewport()->mapTo(this, QPoint(0, 0)));
}

int TCustomdxInspector::RowHeight(const TdxInspectorRow *row) const
{
    // A negative height asks for the default; 0 is taken as a real height.
    return row && row->Height() >= 0 ? row->Height() : DefaultRowHeight;
}

void TCustomdxInspector::BeginUpdate()
{
    ++m_lockCount;
}

// Calls nest. After two BeginUpdate calls the first EndUpdate lowers the count to 1 and returns,
// and the second rebuilds if something changed. One call too many is ignored.
void TCustomdxInspector::EndUpdate()
{
    if (m_lockCount == 0 || --m_lockCount > 0)
        return;
    if (std::exchange(m_structureDirty, false))
        rebuildView();
}

void TCustomdxInspector::structureChanged()
{
    if (m_destroying)
        return;
    if (m_lockCount > 0) {
        m_structureDirty = true;
        return;
    }
    rebuildView();
}

void TCustomdxInspector::rowChanged(TdxInspectorRow *row)
{
    if (m_destroying || !row->m_node)
        return;
    if (m_lockCount > 0) {
        // The lock remembers a single flag, so even a change to one row becomes a full rebuild
        // later.
        m_structureDirty = true;
        return;
    }
    m_model->nodeChanged(row->m_node);
}

// Renews the model, then sets again from the nodes what the view holds by index: the expanded
// state, the current row and the editor's place.
void TCustomdxInspector::rebuildView()
{
    m_model->rebuild();
    std::function<void(TdxInspectorNode *)> expand = [&](TdxInspectorNode *parent) {
        for (TdxInspectorNode *child : parent->m_shown) {
            if (child->HasChildren())
                m_view->setExpanded(m_model->indexOf(child), child->m_expanded);
            expand(child);
        }
    };
    expand(m_root.get());
    // The focused node may no longer be shown. The focus is cleared here directly, since
    // SetFocusedNode would first try to post the editor and could refuse; the open edit is dropped
    // instead.
    if (m_focused && !m_model->indexOf(m_focused).isValid()) {
        if (m_editNode == m_focused)
            HideEditor();
        TdxInspectorNode *old = std::exchange(m_focused, nullptr);
        if (OnChangeNode)
            OnChangeNode(this, old, nullptr);
    }
    if (m_focused)
        m_view->setCurrentIndex(m_model->indexOf(m_focused));
    // Rows above the edited one may have come or gone, so the editor is laid over its value cell
    // again.
    if (m_editor && m_editNode)
        m_editor->Widget()->setGeometry(m_view->visualRect(m_model->indexOf(m_editNode, 1)));
}

void TCustomdxInspector::SetFocusedNode(TdxInspectorNode *node)
{
    if (node == m_focused)
        return;
    // Leaving a node posts its edit. If the text is refused, the focus stays where it is and
    // OnChangeNode is not called.
    if (m_editor && !PostEditor())
        return;
    // m_focused changes before the view's current index, so a call back into this method for the
    // same node ends at its first test.
    TdxInspectorNode *old = std::exchange(m_focused, node);
    const QModelIndex index = m_model->indexOf(node);
    if (index.isValid() && m_view->currentIndex() != index)
        m_view->setCurrentIndex(index);
    if (OnChangeNode)
        OnChangeNode(this, old, node);
}

bool TCustomdxInspector::CanEditing()
{
    const TdxInspectorRow *row = FocusedRow();
    return m_options.testFlag(ioEditing) && row && !row->ReadOnly() && !row->IsCategory();
}

// Opens the editor over the value cell of the focused node. It returns false and changes nothing
// when an editor is already open, the node is not shown, the row cannot be edited, OnEditing
// refuses or the row supplies no editor.
bool TCustomdxInspector::ShowEditor()
{
    if (m_editor || !m_focused || !m_model->indexOf(m_focused).isValid() || !CanEditing())
        return false;
    bool allow = true;
    if (OnEditing)
        OnEditing(this, m_focused, allow);
    if (!allow)
        return false;
    TdxInspectorRow *row = m_focused->Row();
    // The viewport is the parent because visualRect gives the geometry in its coordinates.
    m_editor = row->CreateInplaceEdit(m_view->viewport());
    if (!m_editor)
        return false;
    m_editNode = m_focused;
    m_editor->SetMaxLength(row->MaxLength);
    m_editor->SetText(row->Text());
    // Read back from the editor, not from the row: an editor that shortens or reshapes the text on
    // entry would otherwise look edited as soon as it opened.
    m_editorOpenText = m_editor->Text();
    QWidget *w = m_editor->Widget();
    w->setObjectName(QStringLiteral("InplaceEditor"));
    w->setGeometry(m_view->visualRect(m_model->indexOf(m_focused, 1)));
    w->installEventFilter(this);
    // An editor made of several widgets gets its keys in an inner one, so the children are watched
    // too.
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
    w->show();
    w->setFocus();
    m_editor->SelectAll();
    return true;
}

bool TCustomdxInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (m_editor && event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        QApplication::activePopupWidget()) {
        // Escape in the editor's open list closes the list there; its key press may still reach the
        // editor (pressed before the list had the keyboard), where it must not end the edit too.
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget *w = static_cast<QWidget *>(watched);
        // Climbs from the watched widget to the editor; w ends as null when the widget lies
        // outside it.
        while (w && w != m_editor->Widget())
            w = w->parentWidget();
        if (w && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_escapeClosedList = true;
            // Clears the mark once the pending events are done. If the key press does not reach
            // the editor, a later Escape must not be swallowed in its place.
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<TCustomdxInspector>(this)] {
                    if (self)
                        self->m_escapeClosedList = false;
                },
                Qt::QueuedConnection);
        }
    }
    if (m_editor && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget *editor = m_editor->Widget();
        auto *widget = static_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tested before the plain Escape below, which would end the edit. The mark serves for one
        // key press.
        if ((widget == editor || editor->isAncestorOf(widget)) && key == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && m_escapeClosedList) {
            m_escapeClosedList = false;
            return true;
        }
        if ((widget == editor || editor->isAncestorOf(widget)) && key == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            // Escape drops the edit and leaves the window open; the next Escape reaches the window.
            // Released after the key: the editor is not freed inside its own key event.
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<TCustomdxInspector>(this)] {
                    if (self)
                        self->HideEditor();
                },
                Qt::QueuedConnection);
            // The editor disappears at once, but m_editor stays set until the queued HideEditor
            // runs.
            editor->hide();
            m_view->setFocus();
            return true;
        }
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent *>(event)->modifiers();
        // The row's button key comes before Return and Tab, so a row can claim one of those for
        // its button.
        if ((widget == editor || editor->isAncestorOf(widget)) && m_editNode &&
            m_editNode->Row()->IsButtonKey(key, modifiers)) {
            PressEditorButtonLater();
            return true;
        }
        if ((widget == editor || editor->isAncestorOf(widget)) &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
            // Posted after the key: the editor is not freed inside its own key event.
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<TCustomdxInspector>(this)] {
                    if (self)
                        self->PostEditor();
                },
                Qt::QueuedConnection);
            // The key ends here: a dialog's default button is pressed only from outside an editor.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Needs an open editor, since m_editor is used at once. The widget is remembered so that an editor
// opened in the meantime does not get the press.
void TCustomdxInspector::PressEditorButtonLater()
{
    // Pressed once the key is done: what the button opens may end the edit.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TCustomdxInspector>(this), widget = QPointer<QWidget>(m_editor->Widget())] {
            if (self && self->m_editor && widget && self->m_editor->Widget() == widget)
                self->m_editor->PressButton();
        },
        Qt::QueuedConnection);
}

// Needs an open editor and, like PressEditorButtonLater, gives up if another one has replaced it.
// The event carries no text, so this suits command keys, not typed characters.
void TCustomdxInspector::SendKeyToEditorLater(int key, Qt::KeyboardModifiers modifiers)
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TCustomdxInspector>(this), widget = QPointer<QWidget>(m_editor->Widget()), key,
         modifiers] {
            if (!self || !self->m_editor || !widget || self->m_editor->Widget() != widget)
                return;
            QWidget *focus = QApplication::focusWidget();
            // The key goes to the inner widget that has the focus, or to the editor itself when
            // the focus is elsewhere.
            QWidget *target =
                focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget.data();
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(target, &press);
        },
        Qt::QueuedConnection);
}

// Closes the editor without storing its text and frees it on return; it must not run inside the
// editor's own key event.
void TCustomdxInspector::HideEditor()
{
    if (!m_editor)
        return;
    // m_editor is emptied first, so a call that comes back here while the widget is being hidden
    // finds no editor.
    std::unique_ptr<TdxInplaceEdit> editor = std::move(m_editor);
    m_editNode = nullptr;
    // Asked before hide, which takes the focus away.
    const bool hadFocus = editor->Widget()->hasFocus();
    editor->Widget()->hide();
    if (hadFocus && !m_destroying)
        m_view->setFocus();
}

// True means no edit stands in the way any more, including when none was open. False means the
// text was refused and the editor is still open.
bool TCustomdxInspector::PostEditor()
{
    if (!m_editor)
        return true;
    if (!m_editor->ValidateEdit())
        return false;
    return CommitInplaceEditor();
}

bool TCustomdxInspector::EditorTextChanged() const
{
    return m_editor && m_editor->Text() != m_editorOpenText;
}

// Stores the text without validating it; PostEditor does that first. An editor must be open.
bool TCustomdxInspector::CommitInplaceEditor()
{
    // Text, change and node are read before HideEditor, which frees the editor and clears
    // m_editNode.
    const QString text = m_editor->Text();
    const bool changed = EditorTextChanged();
    TdxInspectorNode *node = m_editNode;
    HideEditor();
    // An editor left as it was opened hands nothing back: the row keeps its text, nothing is edited.
    if (!changed)
        return true;
    TdxInspectorRow *row = node->Row();
    row->SetText(text);
    if (OnEdited)
        OnEdited(this, node, row);
    return true;
}

void TCustomdxInspector::SetBorderStyle(TdxInspectorBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == ibsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomdxInspector::SetColor(const QColor &color)
{
    m_color = color;
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, color);
    m_view->setPalette(p);
}

void TCustomdxInspector::SetDividerPos(int pos)
{
    m_dividerPos = std::max(pos, 0);
    m_view->header()->resizeSection(0, m_dividerPos);
}

// Sets the divider to the widest caption plus 8 pixels, counting rows under collapsed parents too.
// With an indentation of 20, a top caption of 80 needs 100 and a child's caption of 70 needs 110,
// so the divider goes to 118.
void TCustomdxInspector::FitDivider()
{
    const QFontMetrics fm(m_view->font());
    int widest = 0;
    std::function<void(TdxInspectorNode *, int)> walk = [&](TdxInspectorNode *parent, int level) {
        for (TdxInspectorNode *child : parent->m_shown) {
            widest = std::max(widest,
                              fm.horizontalAdvance(child->Row()->Caption()) + level * m_view->indentation());
            walk(child, level + 1);
        }
    };
    walk(m_root.get(), 1);
    SetDividerPos(widest + 8);
}

QString TCustomdxInspector::DisplayValue(const TdxInspectorRow *row) const
{
    return row->IsCategory() ? QString() : row->Text();
}

void TCustomdxInspector::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_options.testFlag(ioAutoWidth))
        m_view->header()->setStretchLastSection(true);
}

// ---------------------------------------------------------------- layout store

void TCustomdxInspector::LoadFromIniFile(const QString &fileName)
{
    TIniFile ini(fileName);
    LoadFromIni(ini, IniSectionName);
}

void TCustomdxInspector::SaveToIniFile(const QString &fileName)
{
    TIniFile ini(fileName);
    SaveToIni(ini, IniSectionName);
    ini.UpdateFile();
}

void TCustomdxInspector::LoadFromRegistry(const QString &registryPath)
{
    const QString key = RegistryStore::normalizeKey(registryPath);
    TIniFile ini(DefaultRegistryFile(RegistryHive::HKEY_CURRENT_USER));
    // A missing key leaves the layout as it is. Without this test LoadFromIni would find no
    // section for the custom rows and delete them.
    if (!key.isEmpty() && ini.SectionExists(key))
        LoadFromIni(ini, key);
}

void TCustomdxInspector::SaveToRegistry(const QString &registryPath)
{
    const QString key = RegistryStore::normalizeKey(registryPath);
    if (key.isEmpty())
        return;
    const QString file = DefaultRegistryFile(RegistryHive::HKEY_CURRENT_USER);
    // The folder of the store may not exist yet on a first save.
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    SaveToIni(ini, key);
    ini.UpdateFile();
}

void TCustomdxInspector::SaveToIni(TIniFile &ini, const QString &section)
{
    // The section's layout is replaced as a whole: entries of rows that are gone do not linger.
    const QString rowsPrefix = section + kRows;
    for (const QString &s : ini.ReadSections())
        if (s.startsWith(rowsPrefix, Qt::CaseInsensitive))
            ini.EraseSection(s);
    ini.EraseSection(section);
    ini.EraseSection(section + kCategories);

    QByteArray block = kNodesMagic;
    writeNodes(block, m_root.get());
    ini.WriteString(section, kNodes, QString::fromLatin1(block.toHex()));
    // Numbered from 0: two categories give Category0, Category1 and a Count of 2.
    int categories = 0;
    for (const auto &row : m_rows)
        if (row->IsCategory())
            ini.WriteString(section + kCategories, QStringLiteral("Category%1").arg(categories++),
                            row->Name());
    ini.WriteInteger(section + kCategories, QStringLiteral("Count"), categories);

    for (const auto &row : m_rows) {
        // A hidden custom row gets no section, and LoadFromIni takes a custom row without a
        // section as deleted.
        if (row->IsCustom() && !row->Visible())
            continue;
        WriteRowLayout(ini, rowsPrefix + row->Name(), row.get());
    }
}

void TCustomdxInspector::WriteRowLayout(TIniFile &ini, const QString &rowSection, TdxInspectorRow *row)
{
    // The position among the siblings, also noted in the node. LoadFromIni does not move rows by
    // it; their places come from the stored tree.
    const int position = row->m_node->Index();
    row->m_node->StoredPosition = position;
    ini.WriteInteger(rowSection, QStringLiteral("NodePosition"), position);
    ini.WriteInteger(rowSection, QStringLiteral("RowHeight"), row->Height());
    ini.WriteBool(rowSection, QStringLiteral("Visible"), row->Visible());
    ini.WriteBool(rowSection, QStringLiteral("RowIsMandatory"), row->IsMandatory);
}

void TCustomdxInspector::LoadFromIni(TIniFile &ini, const QString &section)
{
    // Everything is read and checked first, so a layout that cannot be read changes nothing.
    std::vector<NodeEntry> tree;
    const bool hasTree = ini.ValueExists(section, kNodes);
    // Throws EdxInspectorLayoutError on an unreadable tree, before the first change.
    if (hasTree)
        tree = parseNodes(ini.ReadString(section, kNodes, QString()));

    const QString rowsPrefix = section + kRows;
    std::vector<RowPlan> plans;
    plans.reserve(m_rows.size());
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        TdxInspectorRow *row = it->get();
        const QString s = rowsPrefix + row->Name();
        RowPlan plan;
        plan.row = row;
        // A custom row without a section is to be removed. Another row goes on, and the reads
        // below give it defaults: its present index, the default height, visible, and its present
        // mandatory state.
        if (ini.ReadSection(s).isEmpty()) {
            plan.remove = row->IsCustom();
            if (plan.remove) {
                plans.push_back(plan);
                continue;
            }
        }
        plan.position = ini.ReadInteger(s, QStringLiteral("NodePosition"), row->m_node->Index());
        plan.height = ini.ReadInteger(s, QStringLiteral("RowHeight"), -1);
        plan.visible = ini.ReadBool(s, QStringLiteral("Visible"), true);
        plan.mandatory = ini.ReadBool(s, QStringLiteral("RowIsMandatory"), row->IsMandatory);
        plans.push_back(plan);
    }

    {
        // Deletions and moves share one rebuild, which happens when this block ends and so before
        // the customize form is refreshed.
        const TInspectorUpdateLock update(*this);
        for (const RowPlan &plan : plans)
            if (plan.remove)
                DeleteRow(plan.row);
        if (hasTree) {
            // Built after the deletions, so it holds no destroyed row.
            QHash<QString, TdxInspectorRow *> byName;
            byName.reserve(int(m_rows.size()));
            for (const auto &row : m_rows)
                byName.insert(row->Name().toLower(), row.get());
            std::function<void(const std::vector<NodeEntry> &, TdxInspectorNode *)> place =
                [&](const std::vector<NodeEntry> &entries, TdxInspectorNode *parent) {
                    // Counts the rows found, not the entries: with A, a missing row and B, B goes
                    // to 1. Rows the tree does not mention end up behind the placed ones.
                    int position = 0;
                    for (const NodeEntry &entry : entries) {
                        TdxInspectorRow *row = byName.value(entry.name.toLower());
                        // The children stored under a missing row are passed over with it and keep
                        // their present places.
                        if (!row) // a row the form no longer has
                            continue;
                        // Parents are placed before their children, so a stored order that turns
                        // parent and child around works: if P now lies under C, P first moves out
                        // to its own place and C can then go under it.
                        MoveNode(row->m_node, parent, position++);
                        row->m_node->m_expanded = entry.expanded;
                        place(entry.children, row->m_node);
                    }
                };
            place(tree, m_root.get());
        }
        for (const RowPlan &plan : plans) {
            // The row of such a plan has already been destroyed, so its pointer must not be used.
            if (plan.remove)
                continue;
            plan.row->m_node->StoredPosition = plan.position;
            plan.row->SetHeight(plan.height);
            plan.row->SetVisible(plan.visible);
            plan.row->IsMandatory = plan.mandatory;
        }
    }
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

// ---------------------------------------------------------------- security, customizing, dragging

void TCustomdxInspector::ApplyRowSecurity()
{
    for (const auto &row : m_rows)
        if (!row->AllowBySecurity()) {
            row->SetVisible(false);
            row->AllowCustomize = false;
        }
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

void TCustomdxInspector::ShowCustomizing()
{
    if (m_customizeForm) {
        m_customizeForm->close();
        // The guarded pointer is read again after close; if closing already destroyed the form,
        // this deletes null.
        delete m_customizeForm.data();
    }
    auto *form = new TdxInspectorCustomizeForm(this);
    m_customizeForm = form;
    form->PageControl()->setTabVisible(1, CategoriesTabVisible);
    form->PageControl()->setTabVisible(0, true);
    form->PageControl()->setCurrentIndex(0);
    // Empty until HideCustomizing has stored a geometry; the form then opens at its own default
    // place.
    if (!m_customizeGeometry.isEmpty())
        form->setGeometry(m_customizeGeometry);
    form->show();
    form->raise();
    form->activateWindow();
}

// Keeps the form's place for the next ShowCustomizing and tells the owner. The form itself is not
// closed here.
void TCustomdxInspector::HideCustomizing()
{
    if (!m_customizeForm)
        return;
    m_customizeGeometry = m_customizeForm->geometry();
    if (OnHideCustomizeForm)
        OnHideCustomizeForm(this);
}

void TCustomdxInspector::BeginRowDrag(TdxInspectorRow *row, const QPoint &globalPos)
{
    if (!row || row->Inspector() != this)
        return;
    auto object = std::make_unique<TdxInspectorDragObject>(this, row);
    // The drag manager takes over the object. The plain pointer is kept for comparison, to tell
    // this drag from others.
    TDragObject *raw = object.get();
    TDragManager::Instance().BeginDrag(this, std::move(object), globalPos);
    m_draggedRow = row;
    m_dragObject = raw;
    if (m_customizeForm)
        m_customizeForm->ShowPageOfRow(row);
}

void TCustomdxInspector::EndRowDrag()
{
    m_draggedRow = nullptr;
    m_dragObject = nullptr;
}

void TCustomdxInspector::EndDrag(TDragObject *source, QWidget *, int, int)
{
    // The end of some other drag must not clear the row being dragged here.
    if (source == m_dragObject)
        EndRowDrag();
}

// Inside the inspector the dragged row goes in front of the row under the position; outside it,
// the row is hidden. A drop on empty space, on itself or on its own descendant moves nothing.
void TCustomdxInspector::DropDraggedRow(const QPoint &pos)
{
    TdxInspectorRow *row = m_draggedRow;
    if (!row)
        return;
    if (rect().contains(pos)) {
        TdxInspectorNode *target = NodeAt(pos);
        TdxInspectorNode *node = row->m_node;
        if (target && target != node && !node->IsAncestorOf(target)) {
            TdxInspectorNode *parent = target->m_parent;
            int position = target->Index();
            // MoveNode counts without the moved node. In A, B, C, D, dropping A on C gives index
            // 2, lowered to 1, and so B, A, C, D. Dropping D on B keeps 1 and gives A, D, B, C.
            if (node->m_parent == parent && node->Index() < position)
                --position;
            MoveNode(node, parent, position);
        }
    } else {
        row->SetVisible(false);
    }
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

void TCustomdxInspector::DropHiddenRow(TdxInspectorRow *row, const QPoint &pos)
{
    if (!row || row->Inspector() != this)
        return;
    // Looked up before the row is shown, since showing it can shift the rows under the position.
    TdxInspectorNode *target = NodeAt(pos);
    row->SetVisible(true);
    // Without a usable target the row is still shown, at the place its node already has.
    if (target && target != row->m_node && !row->m_node->IsAncestorOf(target)) {
        TdxInspectorNode *parent = target->m_parent;
        int position = target->Index();
        if (row->m_node->m_parent == parent && row->m_node->Index() < position)
            --position;
        MoveNode(row->m_node, parent, position);
    }
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

void TCustomdxInspector::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    // Accepts rows of this inspector; a drag of another kind makes the cast null.
    accept = object && object->Inspector() == this;
}

void TCustomdxInspector::DragDrop(TDragObject *source, int x, int y)
{
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    if (!object || object->Inspector() != this || !object->Row())
        return;
    // A visible row is moved, a hidden one is brought back. DropDraggedRow works on m_draggedRow,
    // so BeginRowDrag must have started that drag.
    if (object->Row()->Visible())
        DropDraggedRow(QPoint(x, y));
    else
        DropHiddenRow(object->Row(), QPoint(x, y));
}

// ---------------------------------------------------------------- focus and loading

void TCustomdxInspector::focusChanged(QWidget *old, QWidget *now)
{
    const auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    // Leaving counts when the focus goes to another widget of the same window. A null now, as when
    // the application loses the focus, or a dialog or popup in its own window does not end the
    // visit.
    if (inside(old) && now && !inside(now) && now->window() == window())
        DoExit();
}

void TCustomdxInspector::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TCustomdxInspector::EndLoading()
{
    // Nested loads count down, and Loaded runs once at the outermost end. A call without a
    // matching start is ignored.
    if (m_loading > 0 && --m_loading == 0)
        Loaded();
}

TdxInspectorCustomizeForm *TCustomdxInspector::CustomizeForm() const
{
    return m_customizeForm.data();
}
