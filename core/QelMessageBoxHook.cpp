#include "core/QelMessageBoxHook.h"

#include "core/QelAnimationForm.h"
#include "core/QelBusyCursor.h"

#include <cstdio>

namespace
{

struct Hooks {
    TAppMessageBoxHook messageBox;
    TAnimationLockHook animationLock;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

int fallbackMessageBox(const QString &text, const QString &caption, unsigned)
{
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return IDOK;
}

} // namespace

TAppMessageBoxHook SetAppMessageBoxHook(TAppMessageBoxHook hook)
{
    return std::exchange(hooks().messageBox, std::move(hook));
}

TAnimationLockHook SetAnimationLockHook(TAnimationLockHook hook)
{
    return std::exchange(hooks().animationLock, std::move(hook));
}

int CallAppMessageBox(const QString &text, const QString &caption, unsigned flags)
{
    // A copy, so a box that re-registers hooks while it is up stays valid.
    const TAppMessageBoxHook box = hooks().messageBox;
    return box ? box(text, caption, flags) : fallbackMessageBox(text, caption, flags);
}

void CallAnimationLock(bool lock)
{
    if (const TAnimationLockHook hook = hooks().animationLock)
        hook(lock);
    else if (BusyIndicatorForm)
        SetBusyAnimationLock(BusyIndicatorForm, lock);
}
