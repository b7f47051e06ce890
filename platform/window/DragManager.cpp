/*
 * Carries one drag at a time from a source widget to a target widget inside the program. BeginDrag
 * takes ownership of the drag object and installs an application-wide event filter, which turns
 * mouse moves into MoveTo, a button release into a drop and Escape into Cancel. MoveTo asks the
 * target under the mouse and shows the cursor the drag object picks from the answer. Drops and
 * cancels both end in Finish, which tells the target and the source before the state is cleared. A
 * target's callback may end the drag, so MoveTo checks m_object after each one.
 */
#include "platform/window/DragManager.h"

#include "platform/window/DragImage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace
{

// The picture given to a drag object that has not begun yet, and the window of the running drag's one.
struct DragImageState {
    // Only compared by address and not dereferenced, so it does no harm if that object is gone
    // before its drag begins.
    const TDragObject *pendingObject = nullptr;
    QPixmap pending;
    std::unique_ptr<QLabel> window;
    ~DragImageState()
    {
        // A window cannot outlive the application object: one still open at exit is left to the system.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            (void)window.release();
    }
};

DragImageState &dragImage()
{
    static DragImageState state;
    return state;
}

// Uses the waiting picture only when it was set for this object. The waiting owner is cleared
// either way, so a picture meant for another object is not used later. The window stays hidden
// until placeDragImage shows it.
void openDragImage(const TDragObject *object)
{
    DragImageState &state = dragImage();
    state.window.reset();
    const QPixmap image = state.pendingObject == object ? std::exchange(state.pending, QPixmap()) : QPixmap();
    state.pendingObject = nullptr;
    if (image.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The window takes neither mouse input nor activation, so the running drag keeps its mouse
    // events and the program's window stays active.
    state.window = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                         Qt::WindowTransparentForInput);
    state.window->setObjectName(QStringLiteral("DragImage"));
    state.window->setAttribute(Qt::WA_TransparentForMouseEvents);
    state.window->setAttribute(Qt::WA_ShowWithoutActivating);
    state.window->setPixmap(image);
    state.window->resize(image.size());
}

// Beside the mouse, never under its point, so that the widget found under the mouse stays the target.
void placeDragImage(const QPoint &globalPos)
{
    if (QLabel *window = dragImage().window.get()) {
        // With the mouse at (100, 50), the picture's top left corner goes to (104, 54).
        window->move(globalPos + QPoint(4, 4));
        window->show();
    }
}

// Gives null for a widget that does not implement IDragTarget, and for null itself.
IDragTarget *AsTarget(QWidget *w)
{
    return dynamic_cast<IDragTarget *>(w);
}

// With no widget the screen position comes back unchanged, so the cursor choice and EndDrag get
// screen coordinates when there is no target.
QPoint LocalPos(QWidget *w, const QPoint &globalPos)
{
    return w ? w->mapFromGlobal(globalPos) : globalPos;
}

} // namespace

TCursor TDragObject::GetDragCursor(bool accepted, int, int)
{
    return accepted ? crDrag : crNoDrop;
}

// Holds one picture at a time: a second call replaces the first, even when it is for a different
// object.
void SetDragImage(const TDragObject *object, const QPixmap &image)
{
    dragImage().pendingObject = object;
    dragImage().pending = image;
}

QWidget *DragImageWindow()
{
    return dragImage().window.get();
}

TDragManager &TDragManager::Instance()
{
    static TDragManager manager;
    return manager;
}

TDragHooks TDragHooks::Defaults()
{
    TDragHooks hooks;
    hooks.KeyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    return hooks;
}

Qt::KeyboardModifiers TDragManager::KeyboardModifiers()
{
    // A hooks scope may leave this function empty; the system's state is used then.
    if (const auto &source = DragHooks().KeyboardModifiers)
        return source();
    return QGuiApplication::queryKeyboardModifiers();
}

// A disabled target is passed over for an enabled one further out. The search ends at the window,
// so a drag over a dialog does not reach the dialog's owner.
QWidget *TDragManager::FindDragTarget(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (AsTarget(w) && w->isEnabled())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Starts at the innermost target and walks outwards; the nearest outer one that claims the object
// wins. For a list inside a panel that claims it, the panel is returned. A null object gives the
// plain result.
QWidget *TDragManager::FindDragTarget(QWidget *widget, TDragObject *object)
{
    QWidget *target = FindDragTarget(widget);
    for (QWidget *w = target; w && object; w = w->parentWidget()) {
        if (w != target && AsTarget(w) && w->isEnabled() && AsTarget(w)->TakesDragFromChildren(object))
            return w;
        if (w->isWindow())
            break;
    }
    return target;
}

void TDragManager::BeginDrag(QWidget *source, std::unique_ptr<TDragObject> object, const QPoint &globalPos)
{
    // A drag begun from within DragDrop or EndDrag is refused, and its object is destroyed with
    // the parameter.
    if (m_dropping)
        return;
    if (m_object)
        Cancel();
    if (!object)
        return;
    m_object = std::move(object);
    m_source = source;
    m_target = nullptr;
    m_accepted = false;
    m_lastPos = globalPos;
    m_object->m_dragPos = globalPos;
    openDragImage(m_object.get());
    placeDragImage(globalPos);
    if (qApp)
        qApp->installEventFilter(this);
    // No target has been asked yet, so the cursor starts as for a refusal until the first move.
    ShowCursor(m_object->GetDragCursor(false, globalPos.x(), globalPos.y()));
}

// Looked up by position, because Qt sends the moves of a held button to the widget where it was
// pressed, not to the one below the mouse.
void TDragManager::DragMove(const QPoint &globalPos)
{
    DragMoveOver(QApplication::widgetAt(globalPos), globalPos);
}

void TDragManager::DragMoveOver(QWidget *widgetUnderMouse, const QPoint &globalPos)
{
    if (!m_object || m_dropping)
        return;
    MoveTo(FindDragTarget(widgetUnderMouse, m_object.get()), globalPos);
}

// Needs a running drag. A change of target sends dsDragLeave to the old one before dsDragEnter to
// the new one; an unchanged target gets dsDragMove. The acceptance comes from the latest answer
// alone, and a target destroyed meanwhile simply gets no leave.
void TDragManager::MoveTo(QWidget *target, const QPoint &globalPos)
{
    m_lastPos = globalPos;
    m_object->m_dragPos = globalPos;
    placeDragImage(globalPos);
    if (target != m_target) {
        if (QWidget *old = m_target) {
            bool ignored = false;
            const QPoint p = LocalPos(old, globalPos);
            AsTarget(old)->DragOver(m_object.get(), p.x(), p.y(), dsDragLeave, ignored);
            if (!m_object)
                return;
        }
        m_target = target;
        m_object->m_target = target;
        m_accepted = false;
        if (target) {
            const QPoint p = LocalPos(target, globalPos);
            bool accept = false;
            AsTarget(target)->DragOver(m_object.get(), p.x(), p.y(), dsDragEnter, accept);
            if (!m_object)
                return;
            m_accepted = accept;
        }
    } else if (target) {
        const QPoint p = LocalPos(target, globalPos);
        bool accept = false;
        AsTarget(target)->DragOver(m_object.get(), p.x(), p.y(), dsDragMove, accept);
        if (!m_object)
            return;
        m_accepted = accept;
    }
    const QPoint p = LocalPos(m_target, globalPos);
    ShowCursor(m_object->GetDragCursor(m_accepted && m_target, p.x(), p.y()));
}

void TDragManager::Drop(const QPoint &globalPos)
{
    DropOn(QApplication::widgetAt(globalPos), globalPos);
}

void TDragManager::DropOn(QWidget *widgetUnderMouse, const QPoint &globalPos)
{
    if (!m_object || m_dropping)
        return;
    // Asks once more at the release point, so the drop depends on the answer for that position and
    // not on an earlier move.
    MoveTo(FindDragTarget(widgetUnderMouse, m_object.get()), globalPos);
    if (!m_object)
        return;
    QWidget *target = m_target;
    // A target that refused is left like any other and gets no DragDrop; the source is then told
    // of no target.
    if (target && !m_accepted) {
        bool ignored = false;
        const QPoint p = LocalPos(target, globalPos);
        AsTarget(target)->DragOver(m_object.get(), p.x(), p.y(), dsDragLeave, ignored);
        target = nullptr;
    }
    Finish(target, globalPos);
}

void TDragManager::Cancel()
{
    if (!m_object || m_dropping)
        return;
    if (QWidget *target = m_target) {
        bool ignored = false;
        const QPoint p = LocalPos(target, m_lastPos);
        AsTarget(target)->DragOver(m_object.get(), p.x(), p.y(), dsDragLeave, ignored);
    }
    // The target may have called Cancel from its dsDragLeave, in which case the drag is already
    // finished.
    if (m_object)
        Finish(nullptr, m_lastPos);
}

void TDragManager::Finish(QWidget *target, const QPoint &globalPos)
{
    // The drag object stays alive (and DragObject() answers) until the source has been told.
    m_dropping = true;
    // Picture, filter and cursor go before DragDrop runs, so a dialog opened by the target gets
    // ordinary mouse and keyboard events and its normal cursor.
    dragImage().window.reset();
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
    m_cursor = crDefault;
    // The drop may destroy the target. The source is then told of none, with screen coordinates,
    // while Dropped() stays true.
    QPointer<QWidget> dropTarget = target;
    if (dropTarget) {
        m_object->m_dropped = true;
        const QPoint p = LocalPos(dropTarget, globalPos);
        AsTarget(dropTarget)->DragDrop(m_object.get(), p.x(), p.y());
    }
    if (QWidget *source = m_source) {
        if (auto *s = dynamic_cast<IDragSource *>(source)) {
            QWidget *t = dropTarget;
            const QPoint p = LocalPos(t, globalPos);
            s->EndDrag(m_object.get(), t, p.x(), p.y());
        }
    }
    // Destroyed at the end of the function, after the fields below are reset, so the object's
    // destructor finds the manager idle.
    std::unique_ptr<TDragObject> done = std::move(m_object);
    m_source = nullptr;
    m_target = nullptr;
    m_accepted = false;
    m_dropping = false;
}

void TDragManager::ShowCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QCursor c = TScreenCursors::Cursor(cursor);
    // Override cursors form a stack in Qt: one is pushed for the whole drag and then only changed,
    // so the single restore in Finish is enough.
    if (m_cursorOverridden) {
        QGuiApplication::changeOverrideCursor(c);
    } else {
        QGuiApplication::setOverrideCursor(c);
        m_cursorOverridden = true;
    }
}

bool TDragManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_object || m_dropping)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        DragMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        Drop(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    // Swallowed so that a further button pressed during the drag does not act on the widgets
    // below.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
        // Although the mouse has not moved, the current target gets another dsDragMove, so its
        // answer follows the keys at once. The repeats of a held key are swallowed without asking
        // again.
        if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Shift) {
            if (!key->isAutoRepeat())
                MoveTo(m_target, m_lastPos); // the cursor may change with the keys
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
