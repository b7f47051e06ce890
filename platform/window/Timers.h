// Timers of the program's components behind one factory, so that tests can drive time by hand.
#pragma once

#include "platform/base/HooksScope.h"

#include <QObject>
#include <functional>
#include <memory>

class ITimer
{
public:
    virtual ~ITimer() = default;
    // Restarts the timer with the interval; it fires every interval until stopped.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual int Interval() const = 0;
    // Runs at each expiry.
    std::function<void()> OnTimer;
};

// What the components' timers are made of: QTimer by default.
struct TTimerHooks {
    // A stopped timer.
    std::function<std::unique_ptr<ITimer>()> MakeTimer;

    static TTimerHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TTimerHooksScope = THooksScope<TTimerHooks>;

// A stopped timer from the hooks in force.
std::unique_ptr<ITimer> CreateTimer();
