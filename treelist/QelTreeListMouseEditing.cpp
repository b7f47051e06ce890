// The click-to-edit timer and the editor watch of a tree list's mouse and focus handling.
#include "treelist/QelTreeListMouseEditing.h"
#include "treelist/QelTreeList.h"

#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <functional>
#include <utility>

namespace
{
// Hands the events of the application to the tree list that has an editor open.
class TTreeListEditWatch final : public QObject
{
public:
    explicit TTreeListEditWatch(std::function<bool(QObject *, QEvent *)> filter) : m_filter(std::move(filter))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_filter;
};

bool focusedCheckCellEditable(TQelTreeList &tree)
{
    const int column = tree.FocusedColumn();
    return tree.FocusedNode() && column >= 0 && column < tree.ColumnCount() &&
           dynamic_cast<TdxTreeListCheckColumn *>(tree.Columns(column)) && !tree.Columns(column)->ReadOnly;
}
} // namespace

bool TQelTreeListMouseEditing::ToggleFocusedCheckCell()
{
    TQelTreeList &tree = m_tree;
    if (!focusedCheckCellEditable(tree))
        return false;
    if (!tree.Editing() && !tree.ShowEditor())
        return false;
    auto *box = tree.InplaceEditor() ? qobject_cast<QCheckBox *>(tree.InplaceEditor()->Widget()) : nullptr;
    if (!box)
        return false;
    box->click();
    tree.PostEdit();
    return true;
}

TQelTreeListMouseEditing::TQelTreeListMouseEditing(TQelTreeList &tree)
    : m_tree(tree), m_context(std::make_unique<QObject>()), m_clickEditTimer(std::make_unique<QTimer>())
{
    m_clickEditTimer->setSingleShot(true);
    m_clickEditTimer->setInterval(QApplication::doubleClickInterval() + 20);
}

TQelTreeListMouseEditing::~TQelTreeListMouseEditing() = default;

void TQelTreeListMouseEditing::InstallEventHandling()
{
    QObject::connect(m_clickEditTimer.get(), &QTimer::timeout, m_context.get(),
                     [this] { m_tree.ClickEditTimerFired(); });
    QObject::connect(qApp, &QApplication::focusChanged, m_context.get(),
                     [this](QWidget *old, QWidget *now) { focusChangedInApp(old, now); });
}

void TQelTreeListMouseEditing::StopWatching()
{
    m_editWatch.reset();
}

void TQelTreeListMouseEditing::Shutdown()
{
    m_clickEditTimer.reset();
}

void TQelTreeListMouseEditing::ClickEditTimerFired()
{
    m_clickEditTimer->stop();
    if (!m_tree.Editing())
        m_tree.ClickToEditTimerFired();
}

void TQelTreeListMouseEditing::StopClickEditTimer()
{
    m_clickEditTimer->stop();
}

void TQelTreeListMouseEditing::EditableClick(Qt::KeyboardModifiers modifiers, bool firstColumnFocused,
                                             bool mayOpenEditor)
{
    TQelTreeList &t = m_tree;
    const bool shiftOrCtrl = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    const int column = t.FocusedColumn();
    const bool columnFocused = column >= 0 && column < t.ColumnCount();
    // Only a click on the cell itself ticks it or opens its editor, never one below the rows.
    const bool onCell = std::exchange(ReleaseOnFocusedCell, false);
    if (std::exchange(PressKeptRefusedEdit, false) && t.Editing()) {
        // the press's post was refused and said so: the editor stays open with its text
    } else if (!shiftOrCtrl && onCell && focusedCheckCellEditable(t) &&
               TdxTreeListCheckColumn::CheckBoxRect(t.CellRect(t.FocusedNode(), column), &t)
                   .contains(ReleasePos) &&
               ToggleFocusedCheckCell()) {
        // A click on the box of an editable check cell ticks or clears it at once, as a check box does;
        // a click elsewhere in the cell only selects the row.
    } else if (!onCell) {
        if (t.Editing())
            t.PostEdit();
    } else if (!mayOpenEditor) {
        // the click leaves the focus where it is
    } else if (t.ImmediateEdit && !firstColumnFocused && !shiftOrCtrl) {
        t.ShowEditor();
    } else if (t.FocusedNode() == t.LastFocusedNode) {
        if (!shiftOrCtrl && columnFocused && !t.Columns(column)->ReadOnly)
            m_clickEditTimer->start();
    } else if (t.Editing()) {
        t.PostEdit();
    }
}

void TQelTreeListMouseEditing::focusChangedInApp(QWidget *old, QWidget *now)
{
    TQelTreeList &t = m_tree;
    TdxInplaceEdit *editor = t.InplaceEditor();
    if (!editor || !old)
        return;
    QWidget *widget = editor->Widget();
    if (!widget || (old != widget && !widget->isAncestorOf(old)))
        return;
    if (now && (now == &t || t.isAncestorOf(now)))
        return; // the focus stays inside the tree list
    if (now && now->window() == t.window()) {
        // Another control of the window takes the focus (a click on a button, Tab): the edit is posted
        // before that control acts. A refused text takes the focus back, and the press that moved the
        // focus goes no further.
        if (!PostOpenEditor()) {
            m_leaveRefused = true;
            QTimer::singleShot(0, m_context.get(), [this] {
                m_leaveRefused = false;
                if (TdxInplaceEdit *open = m_tree.InplaceEditor())
                    if (QWidget *w = open->Widget(); w && w->isVisible() && w->isEnabled())
                        w->setFocus();
            });
        }
        return;
    }
    // The focus leaves the tree list: a date that fails its check keeps it in the editor.
    if (editor->IsDateEditor() && !editor->ValidateEdit())
        QTimer::singleShot(0, m_context.get(), [this] { m_tree.RefuseInvalidDate(); });
}

bool TQelTreeListMouseEditing::PostOpenEditor()
{
    if (!m_tree.Editing())
        return !m_tree.RefusedEditPending();
    if (m_postingOpenEditor)
        return false; // a message of this post moved the focus: the post under way decides
    const QScopedValueRollback posting(m_postingOpenEditor, true);
    // A text the server refused opens again in its editor once the post is done: refused as well.
    return m_tree.PostEditor() && !m_tree.RefusedEditPending();
}

void TQelTreeListMouseEditing::WatchWhileEditing()
{
    if (!m_editWatch)
        m_editWatch = std::make_unique<TTreeListEditWatch>(
            [this](QObject *watched, QEvent *event) { return filterWhileEditing(watched, event); });
    qApp->installEventFilter(m_editWatch.get());
}

bool TQelTreeListMouseEditing::filterWhileEditing(QObject *watched, QEvent *event)
{
    TQelTreeList &t = m_tree;
    if (!t.Editing() && !t.RefusedEditPending() && !m_postingOpenEditor) {
        // Installed just before the editor opens; it leaves once that editor has closed (and a
        // text the server refused is back in it), not while the post's message is shown.
        if (std::exchange(m_editWatchSawEditor, false)) {
            qApp->removeEventFilter(m_editWatch.get());
            m_leaveRefused = false;
        }
        return false;
    }
    m_editWatchSawEditor = true;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Close:
        // A new row being named is not created from a window that goes away (DestroyWnd).
        if ((widget != &t && !widget->isAncestorOf(&t)) || t.NamingNewNode)
            return false;
        if (PostOpenEditor())
            return false;
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (widget == &t || t.isAncestorOf(widget) || widget->window() != t.window())
            return false; // the list's own parts, popups and other windows
        if (std::exchange(m_leaveRefused, false))
            return true; // the focus change of this press was refused and said why
        return !PostOpenEditor();
    default:
        return false;
    }
}
