// The nested busy cursor, which disables the main window until its outermost level ends, and the
// nested lock of main-window repainting. Both keep process-wide levels on the GUI thread and write
// timing and warning lines to standard output only when it is a terminal.
#pragma once

#include <QPointer>

#include "platform/window/WindowSystem.h"

class TQelAnimForm;

extern qint32 BusyCursorLevel;
extern quint32 BusyStartTick;
extern bool BusyCursorDisabled;
extern bool KeepMainWindowEnabled;
extern qint32 WindowLockLevel;
extern bool MainWindowLocked;
// The one busy-indicator window, or none; the busy cursor drives it whenever it exists.
extern QPointer<TQelAnimForm> BusyIndicatorForm;

// A cursor other than crDefault enters one busy level and shows it; crDefault leaves one level.
// Returns whether the request was a busy cursor; while BusyCursorDisabled, whether the screen cursor
// is not the default one.
bool SetBusyCursor(TCursor cursor);

// One busy level for the lifetime of the scope.
class TBusyCursorScope
{
public:
    explicit TBusyCursorScope(TCursor cursor = crHourGlass) { SetBusyCursor(cursor); }
    ~TBusyCursorScope() { SetBusyCursor(crDefault); }
    TBusyCursorScope(const TBusyCursorScope &) = delete;
    TBusyCursorScope &operator=(const TBusyCursorScope &) = delete;
};
// True enters one lock level, False leaves one; returns MainWindowLocked.
bool LockMainWindowUpdate(bool lock);
// Shows the next progress picture of the window.
void AdvanceBusyAnimation(TQelAnimForm *window);
// Raises or lowers the window's animation lock; raising hides the window.
void SetBusyAnimationLock(TQelAnimForm *window, bool lock);
