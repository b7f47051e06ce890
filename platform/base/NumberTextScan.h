// The one reading of a number text in the settings' separators: the text to number conversions of the
// format settings and the number editors' check both go through it.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QStringList>

struct TNumberTextForm {
    QChar DecimalSeparator = u'.'; // a null QChar: whole numbers only
    QChar ThousandSeparator;       // a null QChar: none taken; taken only before the decimals
    int MaxDecimals = -1;          // -1: any number of decimals
    bool Negative = true;
    bool Plus = false;         // a leading "+" before digits
    bool Exponent = false;     // "e" or "E" and a whole exponent after the mantissa
    bool OpenExponent = false; // "1e" and "1e-" are on their way to a number
    QStringList Units;         // unit texts taken after the number (and blanks), letter case ignored

    // The form of fs: its decimal separator and, when thousands is set, its thousand separator.
    static TNumberTextForm Of(const TFormatSettings &fs, bool thousands);
};

enum class TNumberTextScan : quint8 {
    NotANumber,
    OnItsWay, // no number yet, but typing on may make one
    Number,
};

// What a text reads as: Number with its value and the unit text it ends with (empty without); OnItsWay
// for the empty text, "-", a lone decimal separator and "-" with one (".5" reads as 0.5), and for an
// open exponent when the form takes one; NotANumber for anything else, also for a thousand separator
// among the decimals, more decimals than the form takes and a value that is no finite number. Blanks
// may stand before the text and after it. The conversion does not follow the C library's locale.
TNumberTextScan ScanNumberText(const QString &text, const TNumberTextForm &form, double *value = nullptr,
                               QString *unit = nullptr);
