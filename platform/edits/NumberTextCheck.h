// The check of a number editor's text: whether a text is a number of the editor's form, on its way
// to one (a sign or a decimal separator not yet followed by digits), or neither. The number editors
// run it over every text a user's change would leave and over the text they are left with.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QStringList>
#include <QValidator>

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

// What a text reads as: Acceptable with its value and the unit text it ends with (empty without);
// Intermediate for the empty text, "-", a lone decimal separator and "-" with one (".5" reads as
// 0.5), and for an open exponent when the form takes one; Invalid for anything else, also for a
// thousand separator among the decimals, more decimals than the form takes and a value that is no
// finite number.
QValidator::State ReadNumberText(const QString &text, const TNumberTextForm &form, double *value = nullptr,
                                 QString *unit = nullptr);
