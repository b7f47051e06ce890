// Fixes the program's clock at a moment for the lifetime of the object, then lets it run again.
#pragma once

#include "platform/base/Clock.h"

namespace testsupport
{

class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime &moment) { SetClock(moment); }
    ScopedClock(const QDate &day, const QTime &time = QTime(12, 0)) : ScopedClock(QDateTime(day, time)) {}
    ~ScopedClock() { ResetClock(); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

    void Set(const QDateTime &moment) { SetClock(moment); }
};

} // namespace testsupport
