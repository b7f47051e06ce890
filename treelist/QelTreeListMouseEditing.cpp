// The click-to-edit timer and the editor watch of a tree list's mouse and focus handling.
#include "treelist/QelTreeListMouseEditing.h"
#include "treelist/QelTreeList.h"

#include <QApplication>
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
} // namespace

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
        return true;
    if (m_postingOpenEditor)
        return false; // a message of this post moved the focus: the post under way decides
    const QScopedValueRollback posting(m_postingOpenEditor, true);
    return m_tree.PostEditor();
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
    if (!t.Editing()) {
        // Installed just before the editor opens; it leaves once that editor has closed.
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
