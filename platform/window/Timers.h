// Timers of the program's components behind one factory, so that tests can drive time by hand.
#pragma once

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

using TTimerFactory = std::function<std::unique_ptr<ITimer>()>;
// A stopped timer from the installed factory (QTimer unless a test installed another).
std::unique_ptr<ITimer> CreateTimer();
// Installs a factory; an empty one restores QTimer. Returns the previous one.
TTimerFactory SetTimerFactory(TTimerFactory factory);
