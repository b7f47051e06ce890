// The road from core to the program's message boxes, which live in the dialog layer above: the dialog
// layer registers its message box at start; until then a plain fallback writes the message to standard
// error and answers IDOK. Tests may register their own box to see what would be shown.
#pragma once

#include <QString>
#include <functional>

#include "platform/window/MessageBoxCodes.h"

// The message box: text, caption, host flags -> host answer (IDOK ... IDNO).
using TAppMessageBoxHook = std::function<int(const QString &text, const QString &caption, unsigned flags)>;
// Raises (True) or lowers (False) the animation lock of the busy-indicator window when one exists.
using TAnimationLockHook = std::function<void(bool lock)>;

// Installs a message box; an empty one restores the fallback. Returns the one it replaces.
TAppMessageBoxHook SetAppMessageBoxHook(TAppMessageBoxHook hook);
TAnimationLockHook SetAnimationLockHook(TAnimationLockHook hook);

// Shows text through the installed message box and returns its answer.
int CallAppMessageBox(const QString &text, const QString &caption, unsigned flags);
// Raises or lowers the animation lock of the busy-indicator window, or calls the installed hook instead.
void CallAnimationLock(bool lock);
