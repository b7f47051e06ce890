// In-process drag and drop between the program's own controls, with the host's semantics: a drag
// object travels from a source control over targets that answer drag-over and take the drop,
// the drag object chooses the cursor, and the source learns where the drag ended.
#pragma once

#include "platform/base/HooksScope.h"
#include "platform/window/ScreenCursors.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What a drag asks of the system around it. The program's defaults are in force until a scope installs
// others.
struct TDragHooks {
    // The keyboard state a drag sees: the system's by default.
    std::function<Qt::KeyboardModifiers()> KeyboardModifiers;

    // The program's own answers.
    static TDragHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TDragHooksScope = THooksScope<TDragHooks>;

// The hooks in force.
inline const TDragHooks &DragHooks()
{
    return TDragHooksScope::InForce();
}

class TDragManager;

// What is being dragged; the program derives its own drag objects from it.
class TDragObject
{
public:
    TDragObject() = default;
    TDragObject(const TDragObject &) = delete;
    TDragObject &operator=(const TDragObject &) = delete;
    virtual ~TDragObject() = default;

    // Cursor for the current drag-over answer; x and y are in the target's coordinates.
    virtual TCursor GetDragCursor(bool accepted, int x, int y);
    virtual void HideDragImage() {}
    virtual void ShowDragImage() {}

    // The target under the mouse at the last move (none outside every target).
    QWidget *DragTarget() const { return m_target; }
    QPoint DragPos() const { return m_dragPos; } // screen coordinates
    bool Dropped() const { return m_dropped; }

private:
    friend class TDragManager;
    QPointer<QWidget> m_target;
    QPoint m_dragPos;
    bool m_dropped = false;
};

// A drag object that carries the control being dragged.
class TDragControlObject : public TDragObject
{
public:
    explicit TDragControlObject(QWidget *control) : m_control(control) {}
    QWidget *Control() const { return m_control; }

private:
    QPointer<QWidget> m_control;
};

// Implemented by widgets that take drops. Accept starts False for every call.
class IDragTarget
{
public:
    virtual ~IDragTarget() = default;
    virtual void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) = 0;
    virtual void DragDrop(TDragObject *source, int x, int y) = 0;
    // True when this target takes the drag object from the targets inside it.
    virtual bool TakesDragFromChildren(TDragObject *) const { return false; }
};

// Implemented by widgets that start drags; told where the drag ended (target none when it was not dropped).
class IDragSource
{
public:
    virtual ~IDragSource() = default;
    virtual void EndDrag(TDragObject *source, QWidget *target, int x, int y) = 0;
};

class TDragManager : public QObject
{
public:
    static TDragManager &Instance();

    // Starts a drag from the source control; a drag already running is cancelled first.
    void BeginDrag(QWidget *source, std::unique_ptr<TDragObject> object, const QPoint &globalPos);
    bool Dragging() const { return bool(m_object); }
    TDragObject *DragObject() const { return m_object.get(); }
    QWidget *DragSource() const { return m_source; }
    // The last drag-over answer and the cursor chosen from it.
    bool Accepted() const { return m_accepted; }
    TCursor CurrentCursor() const { return m_cursor; }

    // Mouse moved: the widget under the mouse is looked up, or given.
    void DragMove(const QPoint &globalPos);
    void DragMoveOver(QWidget *widgetUnderMouse, const QPoint &globalPos);
    // Mouse released: the drop goes to the target when its last answer accepted it.
    void Drop(const QPoint &globalPos);
    void DropOn(QWidget *widgetUnderMouse, const QPoint &globalPos);
    // Escape or a lost drag: the target is left and the source told that nothing was dropped.
    void Cancel();

    // Keyboard state as the drag sees it (DragHooks().KeyboardModifiers).
    static Qt::KeyboardModifiers KeyboardModifiers();
    static bool CtrlDown() { return KeyboardModifiers() & Qt::ControlModifier; }
    static bool AltDown() { return KeyboardModifiers() & Qt::AltModifier; }
    static bool ShiftDown() { return KeyboardModifiers() & Qt::ShiftModifier; }

    // The drop target that owns a widget: the widget itself or its nearest enabled ancestor that takes drops.
    static QWidget *FindDragTarget(QWidget *widget);
    // FindDragTarget, unless an enabled target around it takes this drag object from its children.
    static QWidget *FindDragTarget(QWidget *widget, TDragObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDragManager() = default;
    void MoveTo(QWidget *target, const QPoint &globalPos);
    void ShowCursor(TCursor cursor);
    void Finish(QWidget *target, const QPoint &globalPos);

    std::unique_ptr<TDragObject> m_object;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_target;
    QPoint m_lastPos;
    bool m_accepted = false;
    bool m_dropping = false;
    bool m_cursorOverridden = false;
    TCursor m_cursor = crDefault;
};
