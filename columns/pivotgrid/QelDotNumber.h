// A number the server wrote with a "." decimal point, for the pivot grid's loads.
#pragma once

#include "platform/base/SysUtils.h"

#include <QString>

// The number of a "." decimal text, blanks around it allowed; EConvertError for a text that is none.
inline double QelDotNumber(const QString &value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
    return number;
}
