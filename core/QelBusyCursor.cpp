/*
 * Counts nested busy requests and main-window repaint locks, and acts on the screen through
 * TheWindowSystem. The outermost busy level starts the clock and the indicator window, and its end
 * re-enables the main window, stops the indicator and restores the cursor. Each enter needs one
 * matching leave, which TBusyCursorScope guarantees for its own level.
 */
#include "core/QelBusyCursor.h"

#include <QLabel>
#include <QTimer>

#include "core/QelAnimationForm.h"
#include "core/QelApplicationForm.h"
#include "core/QelTranslateHook.h"

qint32 BusyCursorLevel = 0;
quint32 BusyStartTick = 0;
bool BusyCursorDisabled = false;
bool KeepMainWindowEnabled = false;
qint32 WindowLockLevel = 0;
bool MainWindowLocked = false;
QPointer<TQelAnimForm> BusyIndicatorForm;

namespace
{

void consoleLine(const QString &line)
{
    WindowSystem &ws = TheWindowSystem();
    if (ws.isConsole())
        ws.writeConsoleLine(line);
}

QString clockText()
{
    return TheWindowSystem().currentTime().toString(QStringLiteral("mm.ss.zzz"));
}

void startBusyIndicator(TQelAnimForm &form)
{
    form.hide();
    form.setWindowTitle(QelTranslate(QStringLiteral("Processing your request...")));
    // The window is hidden here, so this only marks which picture will appear with it; the first
    // bar is the start of the cycle.
    for (QLabel *bar : form.progressPictures())
        bar->setVisible(bar == form.imgBar0);
    form.AnimTrigger->start();
}

void stopBusyIndicator(TQelAnimForm &form)
{
    form.AnimTrigger->stop();
    QWidget *mainForm = AppFormX.MainForm;
    // Visibility has to be read before hide() below: the main window flashes only if the operation
    // lasted long enough for the indicator to appear.
    if (form.isVisible() && mainForm)
        TheWindowSystem().flashWindow(mainForm);
    form.hide();
}

} // namespace

bool SetBusyCursor(TCursor cursor)
{
    WindowSystem &ws = TheWindowSystem();
    // The level is left untouched, so the flag should not change between an enter and its leave,
    // or the count no longer balances.
    if (BusyCursorDisabled)
        return ws.screenCursor() != crDefault;
    QWidget *mainForm = AppFormX.MainForm;
    if (cursor != crDefault) {
        ws.setScreenCursor(cursor);
        if (BusyCursorLevel == 0) {
            consoleLine(QStringLiteral(">> Operation started:  ") + clockText());
            BusyStartTick = ws.tickCount();
            if (BusyIndicatorForm)
                startBusyIndicator(*BusyIndicatorForm);
        }
        // KeepMainWindowEnabled is read again on leaving; it needs the same value at both ends for
        // the window to be enabled again.
        if (mainForm && !KeepMainWindowEnabled)
            ws.enableWindow(mainForm, false);
        ++BusyCursorLevel;
        return true;
    }

    if (BusyCursorLevel > 0)
        --BusyCursorLevel;
    else
        consoleLine(
            QStringLiteral("Warning!!! Setting default cursor without previously setting to busy!!!"));
    // Leaving an inner level keeps the cursor that was set last; the outer level's cursor is not
    // brought back.
    if (BusyCursorLevel > 0)
        return false;
    if (mainForm && !KeepMainWindowEnabled)
        ws.enableWindow(mainForm, true);
    if (BusyIndicatorForm)
        stopBusyIndicator(*BusyIndicatorForm);
    if (ws.isConsole()) {
        // Unsigned subtraction survives a wrap of the tick counter: start 4294967000 and now 200
        // give 496.
        const quint32 elapsed = ws.tickCount() - BusyStartTick;
        ws.writeConsoleLine(QStringLiteral(">> Operation complete: ") + clockText() +
                            QStringLiteral(" --> ") + QString::number(elapsed));
    }
    ws.setScreenCursor(crDefault);
    return false;
}

bool LockMainWindowUpdate(bool lock)
{
    WindowSystem &ws = TheWindowSystem();
    if (lock) {
        ++WindowLockLevel;
        if (QWidget *mainForm = AppFormX.MainForm)
            ws.lockWindowUpdate(mainForm);
        MainWindowLocked = true;
        return MainWindowLocked;
    }
    --WindowLockLevel;
    if (WindowLockLevel < 0) {
        consoleLine(QStringLiteral("Warning!!! Unlock without lock!!!"));
        WindowLockLevel = 0;
    }
    // Two locks and one unlock leave level 1, so repainting stays locked and true is returned. An
    // extra unlock is reset to 0 and releases again.
    if (WindowLockLevel == 0) {
        ws.lockWindowUpdate(nullptr);
        MainWindowLocked = false;
    }
    return MainWindowLocked;
}

void AdvanceBusyAnimation(TQelAnimForm *window)
{
    if (!window)
        return;
    const auto cycle = window->progressPictures();
    int next = 0;
    for (int i = int(cycle.size()) - 1; i >= 0; --i) {
        // isHidden() reads each picture's own flag, so this works even while the window is not
        // shown. Index 5 wraps to 0, and with no picture unhidden the cycle starts at 0.
        if (!cycle[size_t(i)]->isHidden()) {
            cycle[size_t(i)]->hide();
            next = (i + 1) % int(cycle.size());
            break;
        }
    }
    cycle[size_t(next)]->show();
    // Paints at once instead of waiting for the event loop.
    window->repaint();
}

void SetBusyAnimationLock(TQelAnimForm *window, bool lock)
{
    if (!window)
        return;
    if (lock) {
        ++window->AnimationLockCount;
        if (window->isVisible())
            window->hide();
    } else if (window->AnimationLockCount > 0) {
        // Unlocking does not show the window; the next AnimTrigger timeout does, once the count is
        // 0.
        --window->AnimationLockCount;
    }
    consoleLine(QStringLiteral("# Animation Lock Counter = ") + QString::number(window->AnimationLockCount));
}
