// The time-zone field of a time format in the locale's format letters.
#pragma once

#include <QString>

// The format without its unquoted time-zone fields ("t" to "tttt"), the brackets right around one
// ("(t)") and the blanks before each one.
QString TimeFormatWithoutZone(const QString &format);
