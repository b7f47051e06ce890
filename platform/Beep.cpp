/*
 * Sounds the application's beep unless a handler, kept in one function-local static, is set to
 * replace it.
 */
#include "Beep.h"

#include <QApplication>

namespace
{
std::function<void()> &beepHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void MessageBeep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}
