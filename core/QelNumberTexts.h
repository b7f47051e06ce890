// Number texts between the server's "." form and the local number format, and the framework's
// user-interface defaults (duration unit letters, default fonts).
#pragma once

#include <QString>

#include "platform/base/FormatSettings.h"

// Unit letters of durations; the log-on sets the first four to their translations.
struct TTimeLetter {
    static inline QString Hour = QStringLiteral("h");
    static inline QString Day = QStringLiteral("d");
    static inline QString Week = QStringLiteral("w");
    static inline QString Month = QStringLiteral("m");
    static inline const QString Percent = QStringLiteral("%");
};

// Default user-interface font; reports take the first three, rich text the name and RichTextFontSize.
struct TGUISettings {
    static inline const QString FontName = QStringLiteral("Tahoma");
    static constexpr qint32 FontSize = 8;
    static constexpr qint32 FontCharset = 1; // the default character set
    static constexpr qint32 RichTextFontSize = 10;
};

// A server number text in the local form: "0" for the empty text, else the first "." becomes the
// local decimal separator.
QString NormalizeDecimalText(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// A server number text as a number; 0 for the empty text. Raises EConvertError
// "'%s' is not a valid floating point value".
double DotTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// A number text of the server as a number, as DotTextToFloat reads it: a server text holds no thousand
// separator, so "." is its decimal separator on every desktop.
double ServerTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());

// The server form of a number typed in the local form. Thousand separators go only where the grouping
// puts them (a text with one anywhere else keeps it); the first decimal separator becomes "."; nothing
// is validated.
QString NumberTextToDotDecimal(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The server form of a number the user sees in the local form, as ScanNumberText reads it: ASCII
// digits, "." and plain decimal digits for an exponent ("1E20" is "100000000000000000000"); a
// negative amount written in parentheses or with a trailing minus gets a leading "-". A text that is
// no number (a thousand separator where the grouping puts none) comes back trimmed and unchanged.
QString LocalNumberToServerText(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The display form of a local number text (thousand separators where the grouping puts them): 15
// significant digits, digits decimals, thousand separators when thousands is set. Raises EConvertError for a
// text that is not a number.
QString FormatNumberText(const QString &text, int digits, bool thousands,
                         const TFormatSettings &fs = SystemFormatSettings());
// A plain number text (ScanNumberText's "-1234.5", also with an exponent) in the local form with
// exactly digits decimals (rounded half away from zero on its digits, never through a double) and the
// settings' thousand separators: every digit as it stands, however long.
QString PlainNumberToLocalText(const QString &plain, int digits,
                               const TFormatSettings &fs = SystemFormatSettings());
// The value of a shown currency text (thousand separators where the grouping puts them); negative by
// parentheses under negative currency formats 0, 4, 14 and 15, by "-" under the others. A text that does not
// convert gives 0.
double CurrencyTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The local number text of a value: the currency format without currency symbol, 15 significant
// digits, digits decimals, thousand separators.
QString FloatToNumberText(int digits, double value, const TFormatSettings &fs = SystemFormatSettings());
