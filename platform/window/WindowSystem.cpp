#include "platform/window/WindowSystem.h"

#include "platform/base/Clock.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace
{

std::unique_ptr<WindowSystem> &current()
{
    static std::unique_ptr<WindowSystem> ws = std::make_unique<QtWindowSystem>();
    return ws;
}

// The widget that had the focus in a window when the window was disabled.
struct TFocusOfDisabledWindow {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

std::vector<TFocusOfDisabledWindow> &focusOfDisabledWindows()
{
    static std::vector<TFocusOfDisabledWindow> kept;
    return kept;
}

} // namespace

WindowSystem::~WindowSystem() = default;

QtWindowSystem::~QtWindowSystem()
{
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
    const QCursor cursor = TScreenCursors::Cursor(id);
    if (m_overrideSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        m_overrideSet = true;
    }
}

void QtWindowSystem::enableWindow(QWidget *window, bool enable)
{
    if (!window)
        return;
    // Qt takes the focus from a disabled widget and gives it back to nobody: the window gets back the
    // focus it had, as the host platform's windows keep it while they are disabled. A window that is
    // not the active one (a modal box just closed, the window system not yet back to it) keeps the
    // widget that takes the focus once it is active again.
    std::vector<TFocusOfDisabledWindow> &kept = focusOfDisabledWindows();
    if (!enable && window->isEnabled()) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != window && !window->isAncestorOf(focus)))
            focus = window->focusWidget();
        if (focus && (focus == window || window->isAncestorOf(focus)))
            kept.push_back({window, focus});
    }
    window->setEnabled(enable);
    if (!enable)
        return;
    QPointer<QWidget> focus;
    for (auto it = kept.begin(); it != kept.end();) {
        if (!it->window || it->window == window) {
            if (it->window == window)
                focus = it->focus;
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    if (focus && focus->isEnabled() && focus->isVisible() && !window->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
}

void QtWindowSystem::lockWindowUpdate(QWidget *window)
{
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
    std::fflush(stdout);
}

quint32 QtWindowSystem::tickCount() const
{
    return quint32(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

QTime WindowSystem::currentTime() const
{
    return Now().time();
}

WindowSystem &TheWindowSystem()
{
    return *current();
}

std::unique_ptr<WindowSystem> SetWindowSystem(std::unique_ptr<WindowSystem> ws)
{
    if (!ws)
        ws = std::make_unique<QtWindowSystem>();
    std::swap(current(), ws);
    return ws;
}
