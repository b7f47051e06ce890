#include "platform/window/ThreadHooks.h"

#include <QCoreApplication>

TThreadHook::TThreadHook(THookKind kind, THookProc proc) : m_kind(kind), m_proc(std::move(proc))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TThreadHook::~TThreadHook() = default; // QObject's destructor takes the filter off the application

bool TThreadHook::IsMouseEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool TThreadHook::IsKeyboardEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

bool TThreadHook::eventFilter(QObject *watched, QEvent *event)
{
    const bool mine = m_kind == WH_MOUSE ? IsMouseEvent(event->type()) : IsKeyboardEvent(event->type());
    if (!mine || !m_proc)
        return false;
    // The procedure may destroy this hook: run a copy and touch no member afterwards.
    const THookProc proc = m_proc;
    return proc(watched, event);
}
