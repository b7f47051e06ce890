/*
 * Maps cursor ids to Qt cursors and carries out window, console and clock requests through one
 * replaceable WindowSystem object. The cursor registry and the current object live in
 * function-local statics, created on first use. QtWindowSystem remembers whether it has placed an
 * override cursor and which window it has locked, so that it can undo just that.
 */
#include "WindowSystem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <cstdio>
#include <unistd.h>

namespace {

QHash<TCursor, QCursor> &registeredCursors()
{
    static QHash<TCursor, QCursor> cursors;
    return cursors;
}

std::unique_ptr<WindowSystem> &current()
{
    static std::unique_ptr<WindowSystem> ws = std::make_unique<QtWindowSystem>();
    return ws;
}

} // namespace

QCursor CursorFromId(TCursor id)
{
    switch (id) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: break;
    }
    // Ids with a case above return before this lookup, so registering a cursor under one of them
    // has no effect. An id neither listed nor registered, such as 5 before RegisterCursor, gives
    // the arrow.
    const auto &reg = registeredCursors();
    const auto it = reg.constFind(id);
    return it != reg.constEnd() ? *it : QCursor(Qt::ArrowCursor);
}

void RegisterCursor(TCursor id, const QCursor &cursor)
{
    registeredCursors().insert(id, cursor);
}

WindowSystem::~WindowSystem() = default;

QtWindowSystem::~QtWindowSystem()
{
    // Takes back the override cursor only if this object placed one and the application object
    // still exists.
    if (m_overrideSet && qApp)
        QGuiApplication::restoreOverrideCursor();
}

void QtWindowSystem::setScreenCursor(TCursor id)
{
    m_cursor = id;
    if (id == crDefault) {
        if (m_overrideSet)
            QGuiApplication::restoreOverrideCursor();
        m_overrideSet = false;
        return;
    }
    const QCursor cursor = CursorFromId(id);
    // Qt stacks override cursors. Changing the top one keeps a single entry however many cursors
    // are set in a row, so one restore on crDefault is enough.
    if (m_overrideSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        m_overrideSet = true;
    }
}

void QtWindowSystem::enableWindow(QWidget *window, bool enable)
{
    if (window)
        window->setEnabled(enable);
}

void QtWindowSystem::lockWindowUpdate(QWidget *window)
{
    // Moving the lock to another window first lets the old one paint again. The QPointer turns
    // null when the window is destroyed, so a dead window is skipped.
    if (m_locked && m_locked != window)
        m_locked->setUpdatesEnabled(true);
    m_locked = window;
    if (window)
        window->setUpdatesEnabled(false);
}

void QtWindowSystem::flashWindow(QWidget *window)
{
    if (window)
        QApplication::alert(window, 500);
}

bool QtWindowSystem::isConsole() const
{
    return isatty(STDOUT_FILENO) == 1;
}

void QtWindowSystem::writeConsoleLine(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushing makes the line appear at once even when stdout is buffered.
    std::fflush(stdout);
}

quint32 QtWindowSystem::tickCount() const
{
    // The cast keeps the low 32 bits. Unsigned subtraction still gives the elapsed time across a
    // wrap: from 4294967290 to 4 is 10 ms.
    return quint32(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

QTime QtWindowSystem::currentTime() const
{
    return QTime::currentTime();
}

WindowSystem &TheWindowSystem()
{
    return *current();
}

std::unique_ptr<WindowSystem> SetWindowSystem(std::unique_ptr<WindowSystem> ws)
{
    if (!ws)
        ws = std::make_unique<QtWindowSystem>();
    // After the swap ws holds the former object, which passes to the caller. References obtained
    // earlier from TheWindowSystem point to that object and last only as long as the caller keeps
    // it.
    std::swap(current(), ws);
    return ws;
}
