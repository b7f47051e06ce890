/*
 * Routes each beep through the hook in force; the default ignores the type.
 */
#include "platform/window/MessageBeep.h"

#include <QApplication>

TMessageBeepHooks TMessageBeepHooks::Defaults()
{
    return {[](unsigned) { QApplication::beep(); }};
}

void MessageBeep(unsigned type)
{
    if (const auto &beep = TMessageBeepHooksScope::InForce().Beep)
        beep(type);
}
