// The program's one clock: the local date and time now. Tests fix it at a moment of their choosing.
#pragma once

#include <QDate>
#include <QDateTime>

// The local date and time now: the fixed moment when one is set, otherwise the system's.
QDateTime Now();
// The local date now.
QDate Today();

// Fixes the clock at a local moment until ResetClock; an invalid moment resets it.
void SetClock(const QDateTime &fixed);
// Lets the clock follow the system's again.
void ResetClock();
