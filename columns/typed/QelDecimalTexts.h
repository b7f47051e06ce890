// Scaling a number by a whole factor on its decimal text, so that "33.3" times 100 is 3330 and
// never 3329 as in binary floating point.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QString>

// The number text, as ScanNumberText reads it in the settings' separators and grouping (an exponent
// too), times factor, truncated toward zero. False when the text is no number or the result does not
// fit.
bool TruncDecimalTextTimes(const QString &text, qint64 factor, qint64 &result,
                           const TFormatSettings &fs = SystemFormatSettings());
// The same for a number: its shortest text of at most 15 significant digits, scaled.
bool TruncDecimalTimes(double value, qint64 factor, qint64 &result);

// numerator / denominator (denominator > 0) with decimals decimals (0 to 9), a half rounded away
// from zero, in fixed notation with the decimal separator of fs and, with thousands, its
// thousands separator. Exact: no binary fraction is involved.
QString DivisionText(qint64 numerator, qint64 denominator, int decimals, const TFormatSettings &fs,
                     bool thousands);

// Values stored as whole counts of a part of a unit (minutes of an hour, hundredths of a percent).
// The stored count text divided by perUnit; 0 for an empty text. Throws EConvertError when the
// text is no whole number.
double UnitsFromWholeText(const QString &text, qint64 perUnit);
// value times perUnit, truncated, as a whole-number text.
QString WholeTextFromUnits(double value, qint64 perUnit);
// The number text times perUnit, truncated, as a whole-number text; false when it is no number.
bool WholeTextFromUnitsText(const QString &text, qint64 perUnit, QString &whole, const TFormatSettings &fs);
