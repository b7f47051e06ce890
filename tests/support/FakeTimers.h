// Timers that run on a clock the test advances: installed as the timer factory for the object's lifetime.
#pragma once

#include "platform/window/Timers.h"

#include <algorithm>
#include <vector>

namespace testsupport
{

class FakeTimers
{
public:
    class Timer : public ITimer
    {
    public:
        explicit Timer(FakeTimers *owner) : m_owner(owner) { owner->m_timers.push_back(this); }
        ~Timer() override
        {
            auto &list = m_owner->m_timers;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        void Start(int intervalMs) override
        {
            m_interval = intervalMs;
            m_active = true;
            m_due = m_owner->now + intervalMs;
        }
        void Stop() override { m_active = false; }
        bool Active() const override { return m_active; }
        int Interval() const override { return m_interval; }
        qint64 Due() const { return m_due; }

    private:
        friend class FakeTimers;
        FakeTimers *m_owner;
        int m_interval = 0;
        bool m_active = false;
        qint64 m_due = 0;
    };

    FakeTimers() = default;
    FakeTimers(const FakeTimers &) = delete;
    FakeTimers &operator=(const FakeTimers &) = delete;

    // Moves the clock on by ms, firing every timer that falls due on the way, in time order; a
    // timer that changed its interval while firing falls due by the new one.
    void Advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers)
                if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            now = next->m_due;
            next->m_due = now + std::max(1, next->m_interval);
            if (next->OnTimer)
                next->OnTimer();
        }
        now = end;
    }
    const std::vector<Timer *> &Timers() const { return m_timers; }

    qint64 now = 0;

private:
    std::vector<Timer *> m_timers;
    TTimerHooksScope m_scope{{[this]() -> std::unique_ptr<ITimer> { return std::make_unique<Timer>(this); }}};
};

} // namespace testsupport
