/*
 * Checks the conversions between text and numbers, dates and day numbers under explicit format
 * settings. Most tests walk a table of cases and pick one of two fixture settings by a flag, one
 * with a decimal point and one with a decimal comma. The Try functions report bad text by
 * returning false, while their throwing counterparts are checked for the exact message. Date
 * results are compared as day numbers through EncodeDateTime, so the day number test underpins the
 * parsing tests. Where a year has to be completed, a scoped clock fixes the current date first.
 */
#include <clocale>
#include <gtest/gtest.h>
#include <string>

#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/ScopedClock.h"

using testsupport::commaLocale;
using testsupport::dotLocale;

namespace
{

// For a refused text, value is a placeholder that is not compared.
struct FloatCase {
    const char *name;
    bool comma;
    QString text;
    bool ok;
    double value;
};

// The separator of the other locale and thousands separators are errors here, not ignored
// characters: "1,234.5" is refused although formatting can produce such grouping. Blanks around
// the number are accepted.
TEST(FormatSettings, TextToFloatReadsOnlyTheLocalDecimalSeparator)
{
    const FloatCase cases[] = {
        {"dot plain", false, "1.5", true, 1.5},
        {"dot blanks and sign", false, "  -12.25 ", true, -12.25},
        {"dot exponent", false, "1.5E3", true, 1500},
        {"dot zero", false, "0", true, 0},
        {"dot leading point", false, ".5", true, 0.5},
        {"dot comma refused", false, "1,5", false, 0},
        {"dot thousands refused", false, "1,234.5", false, 0},
        {"dot empty", false, "", false, 0},
        {"dot sign only", false, "-", false, 0},
        {"dot exponent without digits", false, "1E", false, 0},
        {"dot out of range", false, "1E400", false, 0},
        {"dot trailing text", false, "12abc", false, 0},
        {"comma plain", true, "1,5", true, 1.5},
        {"comma point refused", true, "1.5", false, 0},
        {"comma two separators", true, "1,2,3", false, 0},
    };
    for (const FloatCase &c : cases) {
        // Starts at a value no case expects, so the "0" case passes only if the call really stores
        // a zero.
        double v = -99;
        const bool ok = TryStrToFloat(c.text, v, c.comma ? commaLocale() : dotLocale());
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.name;
        }
    }
    // The throwing form must quote the refused text in its message, so the whole string is
    // compared.
    try {
        StrToFloat(QStringLiteral("1.5"), commaLocale());
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1.5' is not a valid floating point value"));
    }
}

// For fixed, number and currency formats, digits is the count of decimals. The general format
// cases pass 0 and still keep their decimals, as in 12.5.
struct FormatCase {
    const char *name;
    bool comma;
    double value;
    TFloatFormat format;
    int digits;
    QString expected;
};

// Rounding works on the decimal form of the value at 15 significant digits. The double nearest
// 2.675 lies slightly below it, so rounding the binary value would give 2.67; at 15 digits it
// reads 2.67500000000000 and gives 2.68. Likewise 999.996 carries to 1000.00 and so gains a group
// separator, and 1e20 has more integer digits than the precision, which switches to the exponent
// form.
TEST(FormatSettings, FloatFormattingRoundsFifteenSignificantDigits)
{
    const FormatCase cases[] = {
        {"number groups", false, 1234567.891, ffNumber, 2, "1,234,567.89"},
        {"fixed does not group", false, 1234567.891, ffFixed, 2, "1234567.89"},
        {"decimal rounding, not binary", false, 2.675, ffFixed, 2, "2.68"},
        {"carry into a new digit", false, 999.996, ffNumber, 2, "1,000.00"},
        {"pads decimals", false, 0.5, ffFixed, 4, "0.5000"},
        {"no decimals", false, 1234.5, ffNumber, 0, "1,235"},
        {"small value rounds to zero without sign", false, -0.001, ffFixed, 2, "0.00"},
        {"negative", false, -1234.5, ffNumber, 1, "-1,234.5"},
        {"too large falls back to general", false, 1e20, ffNumber, 2, "1E20"},
        {"general trims zeros", false, 12.5, ffGeneral, 0, "12.5"},
        {"general small exponent", false, 0.0000012, ffGeneral, 0, "1.2E-6"},
        {"currency dot form 0", false, -1234.5, ffCurrency, 2, "($1,234.50)"},
        {"currency dot positive", false, 1234.5, ffCurrency, 2, "$1,234.50"},
        {"comma number", true, 1234567.891, ffNumber, 2, "1.234.567,89"},
        {"comma fixed", true, 0.25, ffFixed, 2, "0,25"},
        {"comma currency negative", true, -1234.5, ffCurrency, 2, "-1.234,50 \u20AC"},
        {"comma currency positive", true, 5, ffCurrency, 2, "5,00 \u20AC"},
    };
    // The C library's number locale is the desktop's (QApplication sets it): it changes nothing.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // A formatter built on printf would write a comma under the German or French locale and fail
    // the cases that expect a point.
    for (const char *numeric : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // On failure setlocale returns null and keeps the current locale, so without this check a
        // pass could repeat the previous locale and prove nothing.
        ASSERT_TRUE(std::setlocale(LC_NUMERIC, numeric)) << numeric << " is not installed (scripts/deps.sh)";
        for (const FormatCase &c : cases)
            EXPECT_EQ(FloatToStrF(c.value, c.format, 15, c.digits, c.comma ? commaLocale() : dotLocale()),
                      c.expected)
                << c.name << " under " << numeric;
    }
    // The locale is global to the process, so it is put back for the tests that follow. The old
    // name was copied into a string because later setlocale calls may overwrite the returned
    // buffer.
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(FormatSettings, SettingsComeFromTheLocale)
{
    const TFormatSettings us = TFormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, u'.');
    EXPECT_EQ(us.ThousandSeparator, u',');
    EXPECT_EQ(us.CurrencyString, QStringLiteral("$"));
    // Form 0 puts the symbol directly before the amount, as in "$1.00".
    EXPECT_EQ(us.CurrencyFormat, 0);
    EXPECT_EQ(us.NegCurrFormat, 0); // Qt writes "($1.00)"
    EXPECT_EQ(us.DateSeparator, u'/');
    // Month names are indexed from 0, so May is 4, one less than its QDate month number.
    EXPECT_EQ(us.ShortMonthNames[4], QStringLiteral("May"));
    // The week starts with Sunday at index 0, unlike QDate::dayOfWeek, where Monday is 1 and
    // Sunday is 7.
    EXPECT_EQ(us.LongDayNames[0], QStringLiteral("Sunday"));

    const TFormatSettings de = TFormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    // Form 3 puts the symbol after the amount with a blank between them, as in "1,00 €".
    EXPECT_EQ(de.CurrencyFormat, 3);
    // Form 8 is the negative partner of that layout: a leading minus, the amount, a blank and the
    // symbol.
    EXPECT_EQ(de.NegCurrFormat, 8);
    EXPECT_EQ(de.DateSeparator, u'.');
    EXPECT_EQ(de.TimeSeparator, u':');

    const TFormatSettings fr = TFormatSettings::fromLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(fr.CurrencyFormat, 3);
    EXPECT_EQ(fr.NegCurrFormat, 15); // "(1,00 €)"
    EXPECT_EQ(fr.DateSeparator, u'/');
}

// Day 0 is 30 December 1899 and the fraction is the time of day, so 6:00 is 0.25. Before day 0 the
// fraction still counts forward from midnight: noon on 29 December is -1.5, day -1 with half a
// day, not -0.5. Each case is checked in both directions.
TEST(FormatSettings, DayNumbersRoundTripAroundDayZero)
{
    const struct {
        QDate date;
        QTime time;
        double day;
    } cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 30), QTime(6, 0), 0.25},
        {QDate(1899, 12, 29), QTime(12, 0), -1.5},
        {QDate(2008, 5, 1), QTime(18, 0), 39569.75},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.date, c.time), c.day) << c.date.toString().toStdString();
        QDate d;
        QTime t;
        ASSERT_TRUE(DecodeDateTime(c.day, d, t));
        EXPECT_EQ(d, c.date);
        EXPECT_EQ(t, c.time);
    }
    QDate d;
    QTime t;
    // A billion days is about 2.7 million years, far outside the accepted range, so decoding must
    // report failure.
    EXPECT_FALSE(DecodeDateTime(1e9, d, t));
    // A time that rounds up to midnight belongs to the next day.
    ASSERT_TRUE(DecodeDateTime(39569.9999999999, d, t));
    // The missing 1e-10 of a day is about 9 microseconds, less than QTime can hold. Rounding the
    // time alone would give midnight on 1 May, a whole day too early, so the carry has to reach
    // the date.
    EXPECT_EQ(d, QDate(2008, 5, 2));
    EXPECT_EQ(t, QTime(0, 0));
}

// Refused texts carry a null expected value, which is not compared.
struct DateCase {
    const char *name;
    bool comma;
    QString text;
    bool ok;
    QDateTime expected;
};

// The same digits mean different dates by locale: "05/01/2008" is read month first and
// "01.05.2008" day first, and both give 1 May. A time without a date falls on day 0, so "13:45"
// lands on 30 December 1899.
TEST(FormatSettings, LocalDateTimeParseFollowsOrderAndSeparators)
{
    const DateCase cases[] = {
        {"dot month first", false, "05/01/2008", true, QDateTime(QDate(2008, 5, 1), QTime(0, 0))},
        {"dot with time", false, "5/1/2008 13:45:10", true, QDateTime(QDate(2008, 5, 1), QTime(13, 45, 10))},
        {"dot PM", false, "5/1/2008 1:45 PM", true, QDateTime(QDate(2008, 5, 1), QTime(13, 45))},
        {"dot 12 AM is midnight", false, "5/1/2008 12:05 am", true,
         QDateTime(QDate(2008, 5, 1), QTime(0, 5))},
        {"dot two-digit year", false, "5/1/08", true, QDateTime(QDate(2008, 5, 1), QTime(0, 0))},
        {"dot time only", false, "13:45", true, QDateTime(QDate(1899, 12, 30), QTime(13, 45))},
        {"dot day out of range", false, "02/30/2008", false, {}},
        {"dot hour 24", false, "5/1/2008 24:00", false, {}},
        {"dot wrong separator", false, "5.1.2008", false, {}},
        {"dot trailing text", false, "5/1/2008 x", false, {}},
        {"dot empty", false, "", false, {}},
        {"comma day first", true, "01.05.2008", true, QDateTime(QDate(2008, 5, 1), QTime(0, 0))},
        {"comma dotted time", true, "01.05.2008 13.45", true, QDateTime(QDate(2008, 5, 1), QTime(13, 45))},
        {"comma slash refused", true, "01/05/2008", false, {}},
    };
    // The two-digit year case depends on the current century, so the date is fixed: with the
    // window at 0, "08" becomes 2000 + 8.
    const testsupport::ScopedClock clock{QDate(2024, 6, 1)};
    for (const DateCase &c : cases) {
        TFormatSettings fs = c.comma ? commaLocale() : dotLocale();
        fs.TwoDigitYearCenturyWindow = 0;
        TDateTime v = 0;
        const bool ok = TryStrToDateTime(c.text, v, fs);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The value is compared only when the parse succeeded as expected; a wrong outcome has
        // already been reported above.
        if (ok && c.ok) {
            EXPECT_DOUBLE_EQ(v, EncodeDateTime(c.expected.date(), c.expected.time())) << c.name;
        }
    }
    try {
        StrToDateTime(QStringLiteral("32/01/2008"), dotLocale());
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'32/01/2008' is not a valid date and time"));
    }
}

// With a window above 0, the first year allowed is the current year minus the window. In 2024 with
// 50 that is 1974, so "80" gives 1980, while "30" would be 1930 and moves to 2030. The turn of the
// year shifts the limit to 1975, which sends "74" from 1974 to 2074. With window 0 the current
// century is taken as it is, and a missing year is the clock's year.
TEST(FormatSettings, TwoDigitAndMissingYearsFollowTheProgramClock)
{
    const struct {
        const char *name;
        QDateTime now;
        int window;
        QString text;
        QDate expected;
    } cases[] = {
        {"window 50 in 2024, late year", QDateTime(QDate(2024, 6, 1), QTime(12, 0)), 50, "5/1/80",
         QDate(1980, 5, 1)},
        {"window 50 in 2024, early year", QDateTime(QDate(2024, 6, 1), QTime(12, 0)), 50, "5/1/30",
         QDate(2030, 5, 1)},
        {"window 50 in 2090", QDateTime(QDate(2090, 6, 1), QTime(12, 0)), 50, "5/1/30", QDate(2130, 5, 1)},
        {"window 50 in 2090, inside", QDateTime(QDate(2090, 6, 1), QTime(12, 0)), 50, "5/1/45",
         QDate(2045, 5, 1)},
        {"window 0 in 2024", QDateTime(QDate(2024, 6, 1), QTime(12, 0)), 0, "5/1/99", QDate(2099, 5, 1)},
        {"window 0 in 2150", QDateTime(QDate(2150, 6, 1), QTime(12, 0)), 0, "5/1/99", QDate(2199, 5, 1)},
        {"last moment of 2024", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), 50, "5/1/74",
         QDate(1974, 5, 1)},
        {"first moment of 2025", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 50, "5/1/74", QDate(2074, 5, 1)},
        {"missing year in 2031", QDateTime(QDate(2031, 6, 1), QTime(12, 0)), 50, "5/1", QDate(2031, 5, 1)},
        {"missing year in 1999", QDateTime(QDate(1999, 12, 31), QTime(23, 59)), 50, "5/1", QDate(1999, 5, 1)},
    };
    for (const auto &c : cases) {
        // The clock must stay in scope through the parse below, since the year is completed there.
        const testsupport::ScopedClock clock{c.now};
        TFormatSettings fs = dotLocale();
        fs.TwoDigitYearCenturyWindow = c.window;
        TDateTime v = 0;
        ASSERT_TRUE(TryStrToDate(c.text, v, fs)) << c.name;
        EXPECT_DOUBLE_EQ(v, EncodeDateTime(c.expected)) << c.name;
    }
    EXPECT_NE(Now(), QDateTime(QDate(1999, 12, 31), QTime(23, 59))) << "the clock runs again after the scope";
}

// A date parser must refuse a text with a time, even one the combined date and time parser would
// accept.
TEST(FormatSettings, DateAloneParsesAndFormatsInBothLocales)
{
    struct Case {
        const char *name;
        bool comma;
        QString text;
        bool ok;
        QDate expected;
    } const cases[] = {
        {"dot date", false, "03/05/2024", true, QDate(2024, 3, 5)},
        {"dot blanks around parts", false, " 3 / 5 / 2024 ", true, QDate(2024, 3, 5)},
        {"dot 31 February", false, "02/31/2024", false, {}},
        {"dot date with time", false, "03/05/2024 10:00", false, {}},
        {"dot time alone", false, "10:00", false, {}},
        {"dot empty", false, "", false, {}},
        {"comma date", true, "05.03.2024", true, QDate(2024, 3, 5)},
        {"comma slashes refused", true, "05/03/2024", false, {}},
    };
    for (const Case &c : cases) {
        const TFormatSettings fs = c.comma ? commaLocale() : dotLocale();
        // Starts at a day number that none of the expected dates has, so a success that stores
        // nothing is noticed.
        TDateTime v = -1;
        const bool ok = TryStrToDate(c.text, v, fs);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok && c.ok) {
            EXPECT_DOUBLE_EQ(v, EncodeDateTime(c.expected)) << c.name;
        }
    }
    try {
        StrToDate(QStringLiteral("02/31/2024"), dotLocale());
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'02/31/2024' is not a valid date"));
    }

    // The time of 18:30 must not show in the text or push the date to the next day.
    const TDateTime day = EncodeDateTime(QDate(2024, 3, 5), QTime(18, 30));
    EXPECT_EQ(DateToStr(day, dotLocale()), "03/05/2024");
    EXPECT_EQ(DateToStr(day, commaLocale()), "05.03.2024");
    EXPECT_EQ(DateToStr(0, dotLocale()), "12/30/1899");
    // Dates before day 0 have negative day numbers and must format just as well.
    EXPECT_EQ(DateToStr(EncodeDateTime(QDate(1850, 1, 2)), commaLocale()), "02.01.1850");
    TFormatSettings named = commaLocale();
    // The quoted part is copied as it stands, and the slash stands for the date separator, so it
    // comes out as the "-" set below.
    named.ShortDateFormat = QStringLiteral("d'. 'MMM yy/dddd");
    named.DateSeparator = u'-';
    EXPECT_EQ(DateToStr(day, named), QString::fromUtf8("5. M\u00E4r 24-Tuesday"));
    // Ten million days is more than 27,000 years, past what a four-digit year can show, so
    // formatting throws instead of returning a text.
    EXPECT_THROW(DateToStr(1.0e7, dotLocale()), EConvertError);
    // A blank as separator is the awkward case, because blanks may also pad the parts and divide
    // the date from the time. Two blanks in a row must count as one separator, and "5 3 2024
    // 10:30" must still split after the third part.
    TFormatSettings blank = dotLocale();
    blank.ShortDateFormat = QStringLiteral("d M yyyy");
    blank.DateSeparator = u' ';
    TDateTime v = 0;
    EXPECT_TRUE(TryStrToDate(QStringLiteral("5  3 2024"), v, blank));
    EXPECT_DOUBLE_EQ(v, EncodeDateTime(QDate(2024, 3, 5))) << "blanks separate the parts";
    EXPECT_FALSE(TryStrToDate(QStringLiteral("5/3/2024"), v, blank));
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("5 3 2024 10:30"), v, blank));
    EXPECT_DOUBLE_EQ(v, EncodeDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    for (const TFormatSettings &fs : {dotLocale(), commaLocale(), blank}) {
        // Day 31 cannot be read as a month, so a mix-up of day and month order between formatting
        // and parsing makes the round trip fail.
        const TDateTime d = EncodeDateTime(QDate(2031, 12, 31));
        EXPECT_DOUBLE_EQ(StrToDate(DateToStr(d, fs), fs), d);
    }
}

} // namespace
