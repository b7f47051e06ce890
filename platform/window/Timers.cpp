#include "platform/window/Timers.h"

#include <QTimer>

namespace
{
class TQtTimer : public ITimer
{
public:
    TQtTimer()
    {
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

TTimerFactory &factory()
{
    static TTimerFactory f;
    return f;
}
} // namespace

std::unique_ptr<ITimer> CreateTimer()
{
    if (factory())
        return factory()();
    return std::make_unique<TQtTimer>();
}

TTimerFactory SetTimerFactory(TTimerFactory f)
{
    TTimerFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}
