// The default beep of the window system, with a handler that tests install to count beeps.
#pragma once

#include <functional>

using TMessageBeepHandler = std::function<void(unsigned type)>;

// Sounds the beep of the given type (0: the default beep).
void MessageBeep(unsigned type = 0);
// Installs the handler that sounds beeps from now on and returns the previous one; an empty handler
// restores the application's beep.
TMessageBeepHandler SetMessageBeepHandler(TMessageBeepHandler handler);
