// A calendar day as the Gantt column and the hour grid count dates.
#pragma once

#include "columns/gantt/GanttClasses.h"

#include <QDate>

namespace testsupport
{
inline TDateTime GanttDay(int y, int m, int d)
{
    return GanttDateOf(QDate(y, m, d));
}
} // namespace testsupport
