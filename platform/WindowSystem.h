// What the program asks of the window system around busy states: the screen cursor, enabling,
// repaint-locking and flashing of a window, the console, the tick count and the clock.
// Tests install a fake through SetWindowSystem.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <memory>

// Host cursor ids: 0 and below are the stock cursors, positive ids are registered by the program.
using TCursor = qint16;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The Qt cursor shown for an id; unknown ids show the arrow.
QCursor CursorFromId(TCursor id);
// Makes a positive id show the given cursor.
void RegisterCursor(TCursor id, const QCursor &cursor);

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
    virtual QTime currentTime() const = 0;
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
    QTime currentTime() const override;

private:
    TCursor m_cursor = crDefault;
    bool m_overrideSet = false;
    QPointer<QWidget> m_locked;
};

WindowSystem &TheWindowSystem();
// Installs the window system used from now on and returns the previous one; nullptr restores Qt's.
std::unique_ptr<WindowSystem> SetWindowSystem(std::unique_ptr<WindowSystem> ws);
