// Two pinned locales for conversion tests: a "." locale and a "," locale whose time separator is
// not a colon.
#pragma once

#include "platform/base/FormatSettings.h"

namespace testsupport
{

// The program-wide format settings for a scope; columns made inside it take them.
class SystemFormatScope
{
public:
    explicit SystemFormatScope(const TFormatSettings &fs) : m_saved(SetSystemFormatSettings(fs)) {}
    ~SystemFormatScope() { SetSystemFormatSettings(m_saved); }
    SystemFormatScope(const SystemFormatScope &) = delete;
    SystemFormatScope &operator=(const SystemFormatScope &) = delete;

private:
    TFormatSettings m_saved;
};

// "." decimals, "," thousands, "$", month/day/year with "/", 12-hour clock texts AM/PM.
inline TFormatSettings dotLocale()
{
    TFormatSettings fs;
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    return fs;
}

// "," decimals, "." thousands, "1 234,50 €" style currency ("-1 $" negative form), day.month.year
// with ".", "." between hours and minutes, German short month names.
inline TFormatSettings commaLocale()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.CurrencyString = QStringLiteral("\u20AC");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u'.';
    fs.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    fs.ShortTimeFormat = QStringLiteral("HH.mm");
    fs.LongTimeFormat = QStringLiteral("HH.mm.ss");
    const char *months[12] = {"Jan", "Feb", "M\u00E4r", "Apr", "Mai", "Jun",
                              "Jul", "Aug", "Sep",      "Okt", "Nov", "Dez"};
    for (int i = 0; i < 12; ++i)
        fs.ShortMonthNames[i] = QString::fromUtf8(months[i]);
    return fs;
}

} // namespace testsupport
