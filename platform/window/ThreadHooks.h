// Application-wide input hooks of the GUI thread: a hook sees every mouse or keyboard event before
// the widget it is meant for, may swallow it, and otherwise lets it go on. The hook installed last
// is asked first. A hook procedure may destroy its own hook.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

class TThreadHook : public QObject
{
public:
    enum THookKind { WH_MOUSE, WH_KEYBOARD };
    // Returns True to swallow the event. The receiver is the object the event is delivered to now
    // (a window first, then its widget, so one input can be seen more than once).
    using THookProc = std::function<bool(QObject *receiver, QEvent *event)>;

    TThreadHook(THookKind kind, THookProc proc);
    ~TThreadHook() override;

    THookKind Kind() const { return m_kind; }
    // Mouse moves, button presses, releases and double clicks, wheel turns.
    static bool IsMouseEvent(QEvent::Type type);
    // Key presses and releases.
    static bool IsKeyboardEvent(QEvent::Type type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    THookKind m_kind;
    THookProc m_proc;
};
