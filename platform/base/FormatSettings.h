// Local number, date and currency settings, and the host's text conversions that read them.
// Every conversion takes the settings explicitly; SystemFormatSettings() is the desktop's locale.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <array>

// Host date-time: days since 1899-12-30, the fraction is the time of day (0 = no date).
using TDateTime = double;

struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u','; // a null QChar when the locale groups no digits
    // Digits of the last group before the decimals, and of each group before it (hi_IN: 3, then 2).
    quint8 GroupSize = 3;
    quint8 SecondaryGroupSize = 3;
    // The locale writes a lone leading digit into the group after it ("1234.567" for 1.234.567, as Qt
    // writes where grouping starts at five digits): that leading group is read too.
    bool JoinsLeadingDigit = false;
    QString CurrencyString = QStringLiteral("$");
    quint8 CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 0;  // 0 to 15, the sixteen negative currency forms ("($1)", "-$1", ...)
    quint8 CurrencyDecimals = 2;
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("MM/dd/yyyy"); // Qt date patterns
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    std::array<QString, 12> ShortMonthNames; // January first
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 50;
    // Between the fields of a list (CSV cells): ";" where the decimal separator is ",", else ",".
    QChar ListSeparator = u',';

    TFormatSettings();
    static TFormatSettings fromLocale(const QLocale &locale);
};

// The desktop's settings, read once from QLocale::system().
const TFormatSettings &SystemFormatSettings();
// The settings a session runs with: the desktop's, with the date fixed to "yyyy-MM-dd" and ":"
// between the parts of a time, as the log-on sets them.
TFormatSettings SessionFormatSettings(TFormatSettings settings);
// Replaces the program-wide settings (the log-on fixes the date form); returns the ones replaced.
TFormatSettings SetSystemFormatSettings(const TFormatSettings &settings);

// Whether the settings' grouping puts a thousand separator before the last `digitsAfter` digits of a
// whole part.
bool GroupSeparatorBefore(qsizetype digitsAfter, const TFormatSettings &fs);

// Text to number: optional blanks and sign, digits with at most one decimal separator, an optional
// exponent; no thousand separators.
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &fs = SystemFormatSettings());
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());

enum TFloatFormat : quint8 { ffGeneral, ffFixed, ffNumber, ffCurrency };
// The host's float formatting: precision significant digits (at most 18), digits decimals (0 to 18);
// ffNumber and ffCurrency group the integer part; ffCurrency adds the currency string by
// CurrencyFormat/NegCurrFormat (with an empty string, the blank that would separate it is left out).
// Values too large for the precision fall back to ffGeneral.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &fs = SystemFormatSettings());

// Host day numbers.
TDateTime EncodeDateTime(const QDate &date, const QTime &time = QTime(0, 0));
// False for a day number outside the years 1 to 9999.
bool DecodeDateTime(TDateTime value, QDate &date, QTime &time);

// The host's local date-time parse: a date in the order of ShortDateFormat with DateSeparator
// (a missing year is this year, a two-digit year follows TwoDigitYearCenturyWindow), a time with
// TimeSeparator and optional AM/PM, or both separated by blanks.
bool TryStrToDateTime(const QString &text, TDateTime &value,
                      const TFormatSettings &fs = SystemFormatSettings());
// Raises EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs = SystemFormatSettings());

// The host's local date parse: a date alone, read as TryStrToDateTime reads the date part.
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &fs = SystemFormatSettings());
// Raises EConvertError "'%s' is not a valid date".
TDateTime StrToDate(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The date part in ShortDateFormat: d, dd, ddd, dddd, M, MM, MMM, MMMM, yy, yyyy with the settings'
// names, "/" as DateSeparator, quoted text as it is. Day 0 is 30 December 1899. Raises EConvertError
// for a day number outside the years 1 to 9999.
QString DateToStr(TDateTime value, const TFormatSettings &fs = SystemFormatSettings());

// The host's pattern formatting of a number for the patterns the program uses: "0" and "#" digit
// places, one "." before the decimal places, "," anywhere before it for thousand separators
// ("0.00", "#,##0", "#,##0.0", "#,##0.00", ",0.00"); other characters are copied as they stand.
// 15 significant digits, the settings' separators.
QString FormatFloat(const QString &format, double value, const TFormatSettings &fs = SystemFormatSettings());
