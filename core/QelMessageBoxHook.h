// The road from core to the program's message boxes, which live in the dialog layer above: the dialog
// layer puts its message box in force at start; until then a plain fallback writes the message to
// standard error and answers IDOK. Tests put their own box in force to see what would be shown.
#pragma once

#include <QString>
#include <functional>

#include "platform/base/HooksScope.h"
#include "platform/window/MessageBoxCodes.h"

struct TAppMessageBoxHooks {
    // The message box: text, caption, host flags -> host answer (IDOK ... IDNO).
    std::function<int(const QString &text, const QString &caption, unsigned flags)> MessageBox;
    // Raises (True) or lowers (False) the animation lock of the busy-indicator window when one exists.
    std::function<void(bool lock)> AnimationLock;

    static TAppMessageBoxHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TAppMessageBoxHooksScope = THooksScope<TAppMessageBoxHooks>;

// The hooks in force.
inline const TAppMessageBoxHooks &AppMessageBoxHooks()
{
    return TAppMessageBoxHooksScope::InForce();
}

// Shows text through the message box in force and returns its answer.
int CallAppMessageBox(const QString &text, const QString &caption, unsigned flags);
// Raises or lowers the animation lock of the busy-indicator window through the hooks in force.
void CallAnimationLock(bool lock);
