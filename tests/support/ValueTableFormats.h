// The format settings and stored values of the value table tests: a "." form, a "," form, and the
// settings of the real en_US and de_DE locales, taken from QLocale explicitly whatever the machine's.
// A desktop run (the test program keeps the desktop's locale, see tests/support/TestProgram.h) adds a
// fifth: the desktop's own settings, as the program reads them from it.
#pragma once

#include "platform/base/FormatSettings.h"
#include "tests/support/FormatFixtures.h"

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace valuetable
{

struct Settings {
    const char *name;
    TFormatSettings fs;
};

// The desktop whose locale the process keeps ("de_DE", "fr_FR", "ru_RU", "ar_EG", "hi_IN", "tr_TR", "fa_IR",
// "en_US"); empty in
// the pinned C run.
inline QString desktopLocale()
{
    return qEnvironmentVariableIsEmpty("SORVATH_TEST_DESKTOP_LOCALE") ? QString() : QLocale::system().name();
}

inline std::vector<Settings> withDesktop(std::vector<Settings> settings, bool session)
{
    if (!desktopLocale().isEmpty()) {
        const TFormatSettings desktop = TFormatSettings::fromLocale(QLocale::system());
        settings.push_back({"desktop", session ? SessionFormatSettings(desktop) : desktop});
    }
    return settings;
}

inline const std::vector<Settings> &allSettings()
{
    static const std::vector<Settings> settings = withDesktop(
        {
            {"dot", testsupport::dotLocale()},
            {"comma", testsupport::commaLocale()},
            {"en_US", TFormatSettings::fromLocale(QLocale(QStringLiteral("en_US")))},
            {"de_DE", TFormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")))},
        },
        false);
    return settings;
}

// The same four, with en_US and de_DE as a session runs with them: the log-on's date form with
// four-digit years and ":" in times.
inline const std::vector<Settings> &sessionSettings()
{
    static const std::vector<Settings> settings = withDesktop(
        {
            {"dot", testsupport::dotLocale()},
            {"comma", testsupport::commaLocale()},
            {"en_US", SessionFormatSettings(TFormatSettings::fromLocale(QLocale(QStringLiteral("en_US"))))},
            {"de_DE", SessionFormatSettings(TFormatSettings::fromLocale(QLocale(QStringLiteral("de_DE"))))},
        },
        true);
    return settings;
}

// Which alternative of "a|b|c|d|e|f|g|h|i|j" a settings index picks: its own for the four, and for the
// desktop settings the one written for that desktop: a German desktop's are de_DE's, an American one's
// en_US's, a French one's the fifth, a Russian one's the sixth, an Arabic (ar_EG) one's the seventh, a
// Hindi (hi_IN) one's the eighth, a Turkish (tr_TR) one's the ninth, a Persian (fa_IR) one's the tenth.
inline qsizetype alternativeOf(size_t settingsIndex)
{
    if (settingsIndex < 4)
        return qsizetype(settingsIndex);
    const QString desktop = desktopLocale();
    if (desktop == QLatin1String("en_US"))
        return 2; // the third settings are en_US's
    const char *const desktops[] = {"de_DE", "fr_FR", "ru_RU", "ar_EG", "hi_IN", "tr_TR", "fa_IR"};
    for (qsizetype i = 0; i < qsizetype(std::size(desktops)); ++i)
        if (desktop == QLatin1String(desktops[i]))
            return i + 3;
    ADD_FAILURE() << "the tables hold no texts for the desktop " << desktop.toStdString();
    return 0;
}

// A text of a table for one format settings: "a|b|c|d|e|f|g|h|i|j" picks the settings' own alternative
// (alternativeOf), and inside it {N:...} is a number written with "." and "," in the settings'
// separators.
inline QString expand(const QString &spec, size_t settingsIndex, const TFormatSettings &fs)
{
    QString text = spec.contains(u'|') ? spec.split(u'|').value(alternativeOf(settingsIndex)) : spec;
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
