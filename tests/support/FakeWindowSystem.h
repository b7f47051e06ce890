// A window system that tests install: it records what is asked of it, keeps console lines, and shows
// a tick count that the test sets (the time of day comes from the program's clock: ScopedClock).
#pragma once

#include <QStringList>
#include <memory>

#include "platform/base/ShellFolders.h"
#include "platform/window/WindowSystem.h"

namespace testsupport
{

class FakeWindowSystem : public WindowSystem
{
public:
    TCursor screenCursor() const override { return cursor; }
    void setScreenCursor(TCursor id) override
    {
        cursor = id;
        cursorCalls.append(id);
    }
    void enableWindow(QWidget *window, bool enable) override
    {
        ++enableCalls;
        if (window)
            window->setEnabled(enable);
    }
    void lockWindowUpdate(QWidget *window) override
    {
        lockCalls.append(window);
        locked = window;
    }
    void flashWindow(QWidget *window) override { flashed.append(window); }
    bool isConsole() const override { return console; }
    void writeConsoleLine(const QString &line) override { lines.append(line); }
    quint32 tickCount() const override { return tick; }

    TCursor cursor = crDefault;
    QList<TCursor> cursorCalls;
    int enableCalls = 0;
    QList<QWidget *> lockCalls;
    QPointer<QWidget> locked;
    QList<QWidget *> flashed;
    bool console = true;
    QStringList lines;
    quint32 tick = 0;
};

// Installs a fake window system for the lifetime of the object.
class ScopedFakeWindowSystem
{
public:
    ScopedFakeWindowSystem();
    ~ScopedFakeWindowSystem();
    FakeWindowSystem *operator->() const { return m_fake; }
    FakeWindowSystem &operator*() const { return *m_fake; }

private:
    FakeWindowSystem *m_fake;
    std::unique_ptr<WindowSystem> m_previous;
};

// Shell folders with an application-data folder and a program file of the test's choice.
class FakeShellFolders : public ShellFolders
{
public:
    QString appDataFolder() const override { return appData; }
    QString moduleFileName() const override { return module; }
    QString appData;
    QString module;
};

class ScopedFakeShellFolders
{
public:
    ScopedFakeShellFolders(QString appData, QString module);
    ~ScopedFakeShellFolders();

private:
    std::unique_ptr<ShellFolders> m_previous;
};

} // namespace testsupport
