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
// Like DotTextToFloat, after every local thousand separator is removed.
double ServerTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());

// The server form of a number typed in the local form. Thousand separators go only from texts
// longer than 4 characters; the first decimal separator becomes "."; nothing is validated.
QString NumberTextToDotDecimal(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The server form of a number the user sees in the local form: thousand separators go (from texts
// longer than 4 characters, as NumberTextToDotDecimal), the decimal
// separator becomes "." and a negative amount written in parentheses or with a trailing minus gets
// a leading "-". A text that is no number comes back trimmed and otherwise unchanged.
QString LocalNumberToServerText(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The display form of a local number text: 15 significant digits, digits decimals, thousand
// separators when thousands is set. Raises EConvertError for a text that is not a number.
QString FormatNumberText(const QString &text, int digits, bool thousands,
                         const TFormatSettings &fs = SystemFormatSettings());
// The value of a shown currency text; negative by parentheses under negative currency formats 0,
// 4, 14 and 15, by "-" under the others. A text that does not convert gives 0.
double CurrencyTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The local number text of a value: the currency format without currency symbol, 15 significant
// digits, digits decimals, thousand separators.
QString FloatToNumberText(int digits, double value, const TFormatSettings &fs = SystemFormatSettings());
