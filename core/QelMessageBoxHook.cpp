#include "core/QelMessageBoxHook.h"

#include "core/QelAnimationForm.h"
#include "core/QelBusyCursor.h"

#include <cstdio>

namespace
{

int fallbackMessageBox(const QString &text, const QString &caption, unsigned)
{
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return IDOK;
}

} // namespace

TAppMessageBoxHooks TAppMessageBoxHooks::Defaults()
{
    return {&fallbackMessageBox, [](bool lock) {
                if (BusyIndicatorForm)
                    SetBusyAnimationLock(BusyIndicatorForm, lock);
            }};
}

int CallAppMessageBox(const QString &text, const QString &caption, unsigned flags)
{
    // A copy, so a box that puts other hooks in force while it is up stays valid.
    const auto box = AppMessageBoxHooks().MessageBox;
    return box ? box(text, caption, flags) : fallbackMessageBox(text, caption, flags);
}

void CallAnimationLock(bool lock)
{
    if (const auto hook = AppMessageBoxHooks().AnimationLock)
        hook(lock);
}
