/*
 * Wraps QTimer as an ITimer; CreateTimer asks the hooks in force, so replacing them affects only
 * timers made afterwards.
 */
#include "platform/window/Timers.h"

#include <QTimer>

namespace
{
class TQtTimer : public ITimer
{
public:
    TQtTimer()
    {
        // OnTimer is read at each expiry, so it can be set or changed after construction.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void Start(int intervalMs) override { m_timer.start(intervalMs); }
    void Stop() override { m_timer.stop(); }
    bool Active() const override { return m_timer.isActive(); }
    int Interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

} // namespace

TTimerHooks TTimerHooks::Defaults()
{
    return {[]() -> std::unique_ptr<ITimer> { return std::make_unique<TQtTimer>(); }};
}

std::unique_ptr<ITimer> CreateTimer()
{
    return TTimerHooksScope::InForce().MakeTimer();
}
