// Key input that goes the window system's way: to the window that holds the keyboard focus, so that Qt
// picks the receiver itself (the focused widget, an open popup, a modal box) as it does for a key a
// user presses on the X server.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace realkeys
{
// The window that holds the keyboard focus, once it is a shown one: as the X server does, a key goes
// to the window the focus is back in, never to a popup that has just closed.
inline QWindow *focusWindow()
{
    if (!QTest::qWaitFor([] {
            const QWindow *window = QGuiApplication::focusWindow();
            return window && window->isVisible();
        }))
        return nullptr;
    return QGuiApplication::focusWindow();
}

// Waits for the window system to make `widget`'s window the active one (QTest's own wait also
// counts a window whose transient child is active).
inline bool waitActive(QWidget *widget)
{
    return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget->window(); });
}

// Shows the top-level `window`, asks the window system to make it the active window and waits until
// it is, so that keys and clicks reach it as a user's do.
inline bool shownActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWindow *window = focusWindow())
        QTest::keyClick(window, key, modifiers);
}

inline void type(const QString &text)
{
    for (const QChar c : text)
        if (QWindow *window = focusWindow())
            QTest::keyClick(window, c.toLatin1());
}

// The menu key: the X platform follows its press with a keyboard context-menu request to the focused
// window, which Qt hands to the focused widget.
inline void menuKey()
{
    QWindow *window = focusWindow();
    if (!window)
        return;
    QTest::keyPress(window, Qt::Key_Menu);
    const QPoint global = QCursor::pos();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, window->mapFromGlobal(global), global);
    QGuiApplication::sendEvent(window, &request);
    QTest::keyRelease(window, Qt::Key_Menu);
}

// Tab pressed until `target` has the focus, at most `limit` times; how many it took, or -1.
inline int tabTo(QWidget *target, int limit = 40)
{
    for (int i = 1; i <= limit; ++i) {
        press(Qt::Key_Tab);
        QApplication::processEvents();
        if (QApplication::focusWidget() == target)
            return i;
    }
    return -1;
}
} // namespace realkeys
