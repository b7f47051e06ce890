// Mouse and key input that goes the window system's way: through the top-level window's QWindow, so that
// Qt picks the receiver itself (an open popup, a grab, the widget under the pointer) as it does for a
// user's click on the X server.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace realmouse
{
inline QWindow *windowOf(QWidget *widget)
{
    QWidget *top = widget->window();
    return top ? top->windowHandle() : nullptr;
}

// `at` is in the widget's coordinates.
inline QPoint inWindow(QWidget *widget, const QPoint &at)
{
    return widget->window()->mapFromGlobal(widget->mapToGlobal(at));
}

inline void click(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseMove(windowOf(widget), inWindow(widget, at));
    QTest::mouseClick(windowOf(widget), button, {}, inWindow(widget, at));
}

inline void press(QWidget *widget, const QPoint &at)
{
    QTest::mouseMove(windowOf(widget), inWindow(widget, at));
    QTest::mousePress(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, at));
}

inline void move(QWidget *widget, const QPoint &at)
{
    QTest::mouseMove(windowOf(widget), inWindow(widget, at));
}

inline void release(QWidget *widget, const QPoint &at)
{
    QTest::mouseRelease(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, at));
}

// Escape to the open popup, as the keyboard grab of a menu sends it.
inline void escapePopup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
}
} // namespace realmouse
