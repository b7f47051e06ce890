// The format settings and stored values of the value table tests: a "." form, a "," form, and the
// settings of the real en_US and de_DE locales, taken from QLocale explicitly whatever the machine's.
#pragma once

#include "platform/base/FormatSettings.h"
#include "tests/support/FormatFixtures.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace valuetable
{

struct Settings {
    const char *name;
    TFormatSettings fs;
};

inline const std::vector<Settings> &allSettings()
{
    static const std::vector<Settings> settings = {
        {"dot", testsupport::dotLocale()},
        {"comma", testsupport::commaLocale()},
        {"en_US", TFormatSettings::fromLocale(QLocale(QStringLiteral("en_US")))},
        {"de_DE", TFormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")))},
    };
    return settings;
}

// The same four, with en_US and de_DE as a session runs with them: the log-on's date form with
// four-digit years and ":" in times.
inline const std::vector<Settings> &sessionSettings()
{
    static const std::vector<Settings> settings = {
        {"dot", testsupport::dotLocale()},
        {"comma", testsupport::commaLocale()},
        {"en_US", SessionFormatSettings(TFormatSettings::fromLocale(QLocale(QStringLiteral("en_US"))))},
        {"de_DE", SessionFormatSettings(TFormatSettings::fromLocale(QLocale(QStringLiteral("de_DE"))))},
    };
    return settings;
}

// A text of a table for one format settings: "a|b|c|d" picks the settings' own alternative, and
// inside it {N:...} is a number written with "." and "," in the settings' separators.
inline QString expand(const QString &spec, size_t settingsIndex, const TFormatSettings &fs)
{
    QString text = spec.contains(u'|') ? spec.split(u'|').value(qsizetype(settingsIndex)) : spec;
    for (qsizetype at = text.indexOf(QLatin1String("{N:")); at >= 0;
         at = text.indexOf(QLatin1String("{N:"))) {
        const qsizetype end = text.indexOf(u'}', at);
        QString number = text.mid(at + 3, end - at - 3);
        for (QChar &c : number)
            c = c == u'.' ? fs.DecimalSeparator : c == u',' ? fs.ThousandSeparator : c;
        text.replace(at, end - at + 1, number);
    }
    return text;
}

enum Stored { Negative, Fractional, WithTime, Empty, Unreadable };
inline const QString StoredTexts[] = {"-1234.5", "12.5", "2024-03-05 13:14:15", "", "12.5"};

} // namespace valuetable
