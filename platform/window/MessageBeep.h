// The default beep of the window system, behind hooks that tests replace to count beeps.
#pragma once

#include "platform/base/HooksScope.h"

#include <functional>

struct TMessageBeepHooks {
    // Sounds a beep of the type (0: the default beep): the application's beep by default.
    std::function<void(unsigned type)> Beep;

    static TMessageBeepHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TMessageBeepHooksScope = THooksScope<TMessageBeepHooks>;

// Sounds the beep of the given type (0: the default beep) through the hooks in force.
void MessageBeep(unsigned type = 0);
