/*
 * Answers with a fixed moment if one is set and with the system's time otherwise, the moment being
 * shared under a mutex.
 */
#include "platform/base/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{

QMutex clockMutex;
QDateTime fixedMoment;

} // namespace

QDateTime Now()
{
    {
        const QMutexLocker lock(&clockMutex);
        if (fixedMoment.isValid())
            return fixedMoment;
    }
    return QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetClock(const QDateTime &fixed)
{
    const QMutexLocker lock(&clockMutex);
    // Conversion to local time keeps Now and Today in the same zone as the system branch.
    fixedMoment = fixed.isValid() ? fixed.toLocalTime() : QDateTime();
}

void ResetClock()
{
    SetClock(QDateTime());
}
