// The one reading of a number text in the settings' separators: the text to number conversions of the
// format settings and the number editors' check both go through it.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QStringList>

struct TNumberTextForm {
    QChar DecimalSeparator = u'.';  // a null QChar: whole numbers only
    QChar ThousandSeparator;        // a null QChar: none taken
    quint8 GroupSize = 3;           // digits of the last group before the decimals
    quint8 SecondaryGroupSize = 3;  // digits of each group before it
    bool JoinsLeadingDigit = false; // the first group may hold one digit more (TFormatSettings)
    int MaxDecimals = -1;           // -1: any number of decimals
    bool Negative = true;
    bool Plus = false;         // a leading "+" before digits
    bool Exponent = false;     // "e" or "E" and a whole exponent after the mantissa
    bool OpenExponent = false; // "1e" and "1e-" are on their way to a number
    bool Whole64 = false;      // the whole part fits a 64-bit whole number
    double Limit = 0;          // above 0: the value's size stays below it
    bool Blanks = true;        // blanks before and after the text (false: only before a unit)
    QStringList Units;         // unit texts taken after the number (and blanks), letter case ignored

    // The form of fs: its decimal separator and, when thousands is set, its thousand separator and
    // grouping.
    static TNumberTextForm Of(const TFormatSettings &fs, bool thousands);
};

enum class TNumberTextScan : quint8 {
    NotANumber,
    OnItsWay,   // no number yet, but typing on may make one
    OutOfRange, // a number beyond the form's range
    Number,
};

// What a text reads as: Number with its value, the unit text it ends with (empty without) and its
// plain form (ASCII digits, "-", "." and "e"; a leading "0" before a bare decimal separator); OnItsWay
// for the empty text, "-", a lone decimal separator and "-" with one (".5" reads as 0.5), for a
// whole part whose last group is not yet complete ("1,23"), for a space that may yet stand between
// two groups ("1 ") and for an open exponent when the form takes one; OutOfRange for a number beyond
// the form's range; NotANumber for anything else: a thousand separator where the grouping puts none
// or among the decimals, more decimals than the form takes or no finite number. The digits of every script
// are read (Arabic-Indic, full-width); where the thousand separator is a space of any kind, every space
// between two digits is one; where it is U+2019, the apostrophe a keyboard types is one too; where the
// decimal separator is no ASCII character, "." is one too. Blanks may stand before the text and after it. The
// conversion does not follow the C library's locale.
TNumberTextScan ScanNumberText(const QString &text, const TNumberTextForm &form, double *value = nullptr,
                               QString *unit = nullptr, QString *plain = nullptr);

// Whether key may stand in a number text of some form, whether or not form reads it: a digit of any
// script, a decimal or thousand separator of any desktop, a blank, a sign (also U+2212 and the direction
// marks beside one), a parenthesis, the exponent letter where form takes one and a letter of its units.
// A number editor takes such a key into its text and judges the whole text when it is left; it refuses
// any other key on its own.
bool IsNumberTextKey(QChar key, const TNumberTextForm &form);

// Whether key is read as the decimal or the thousand separator of fs, as ScanNumberText reads them.
bool IsNumberSeparatorKey(QChar key, const TFormatSettings &fs);

// A plain form of ScanNumberText ("-1.25e3") in plain decimal digits ("-1250", no trailing zeros
// among the decimals); a text without an exponent comes back as it is.
QString PlainWithoutExponent(const QString &plain);

// text with the thousand separators of fs taken out when each stands where the grouping puts one
// (as ScanNumberText reads them, digits left as they are); any other text comes back unchanged.
QString RemoveDigitGrouping(const QString &text, const TFormatSettings &fs);
