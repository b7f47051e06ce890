// What the program asks of the window system around busy states: the screen cursor, enabling,
// repaint-locking and flashing of a window, the console, the tick count and the clock.
// Tests install a fake through SetWindowSystem.
#pragma once

#include <QCursor>

#include "platform/window/ScreenCursors.h"
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <memory>

class WindowSystem
{
public:
    virtual ~WindowSystem();

    // The screen cursor shown over every window of the program (crDefault: each widget's own).
    virtual TCursor screenCursor() const = 0;
    virtual void setScreenCursor(TCursor id) = 0;
    virtual void enableWindow(QWidget *window, bool enable) = 0;
    // Freezes the painting of one window; nullptr unfreezes. Only one window is locked at a time.
    virtual void lockWindowUpdate(QWidget *window) = 0;
    // Draws the user's attention to the window once.
    virtual void flashWindow(QWidget *window) = 0;
    // True when standard output is a terminal.
    virtual bool isConsole() const = 0;
    virtual void writeConsoleLine(const QString &line) = 0;
    // Milliseconds of a monotonic clock, wrapping at 32 bits.
    virtual quint32 tickCount() const = 0;
    // The local time of the program's clock (Clock.h), which tests fix there.
    QTime currentTime() const;
};

// The window system on Qt.
class QtWindowSystem : public WindowSystem
{
public:
    ~QtWindowSystem() override;
    TCursor screenCursor() const override { return m_cursor; }
    void setScreenCursor(TCursor id) override;
    void enableWindow(QWidget *window, bool enable) override;
    void lockWindowUpdate(QWidget *window) override;
    void flashWindow(QWidget *window) override;
    bool isConsole() const override;
    void writeConsoleLine(const QString &line) override;
    quint32 tickCount() const override;

private:
    TCursor m_cursor = crDefault;
    bool m_overrideSet = false;
    QPointer<QWidget> m_locked;
};

WindowSystem &TheWindowSystem();
// Installs the window system used from now on and returns the previous one; nullptr restores Qt's.
std::unique_ptr<WindowSystem> SetWindowSystem(std::unique_ptr<WindowSystem> ws);
