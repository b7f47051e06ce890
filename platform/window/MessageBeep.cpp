#include "platform/window/MessageBeep.h"

#include <QApplication>
#include <utility>

namespace
{
TMessageBeepHandler &beepHandler()
{
    static TMessageBeepHandler handler;
    return handler;
}
} // namespace

void MessageBeep(unsigned type)
{
    if (const TMessageBeepHandler &handler = beepHandler())
        handler(type);
    else
        QApplication::beep();
}

TMessageBeepHandler SetMessageBeepHandler(TMessageBeepHandler handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}
