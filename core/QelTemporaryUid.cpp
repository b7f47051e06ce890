/*
 * Counts up one process-wide number, so the first uid is "%1" and the next "%2".
 */
#include "core/QelTemporaryUid.h"

namespace
{
int g_counter = 0;
}

int NextTemporaryUidNumber()
{
    return ++g_counter;
}

QString NextTemporaryUid()
{
    return QLatin1Char('%') + QString::number(NextTemporaryUidNumber());
}
