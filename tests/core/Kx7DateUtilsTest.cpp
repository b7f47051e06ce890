/*
 * Checks the conversions between date values and two kinds of text: the fixed year-first server
 * form and texts written in a locale's own format. Expected values are built from calendar parts
 * by at(), and conversionError() turns a raised conversion error into its message so that the
 * exact wording can be compared. The server form is tested first in both directions, then its
 * recognition, then the locale texts, and then the parser that takes either kind. The last test
 * runs the non-raising parsers beside the raising ones on the same texts, so a change to one of a
 * pair has to be matched in the other.
 */
#include <gtest/gtest.h>

#include "core/Kx7DateUtils.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FormatFixtures.h"

using testsupport::commaLocale;
using testsupport::dotLocale;

namespace
{

// Omitted time parts default to zero, so at(2008, 5, 1) is midnight, the value a text with a date
// alone should give.
TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDateTime(QDate(y, m, d), QTime(h, n, s));
}

// Runs the callable and returns the message of the EConvertError it raises. Other exception types
// pass through and fail the test, and a call that raises nothing yields a marker text that no
// expected message equals.
template <class F> QString conversionError(F &&f)
{
    try {
        f();
    } catch (const EConvertError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(Kx7DateUtils, ServerTextsToDateTime)
{
    // Hour 24 maps to 00:00 of the same date, not of the next day: 2008-05-01 24:00:00 gives 1
    // May. Empty text and "0" both stand for the value 0.
    const struct {
        const char *name;
        QString text;
        TDateTime expected;
    } cases[] = {
        {"timestamp", "2008-05-01 13:45:10.000000", at(2008, 5, 1, 13, 45, 10)},
        {"midnight as hour 24 stays on the day", "2008-05-01 24:00:00.000000", at(2008, 5, 1)},
        {"date text", "2008-05-01", at(2008, 5, 1)},
        {"only 19 characters are read", "2008-05-01 13:45:10junk", at(2008, 5, 1, 13, 45, 10)},
        {"before day zero", "1800-01-01 12:00:00", at(1800, 1, 1, 12)},
        {"empty", "", 0},
        {"zero", "0", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Kx7ToDateTime(c.text), c.expected) << c.name;
    // The date variant drops the time, so 13:45:10 leaves the plain day.
    EXPECT_DOUBLE_EQ(Kx7ToDate(QStringLiteral("2008-05-01 13:45:10.000000")), at(2008, 5, 1));
    EXPECT_DOUBLE_EQ(Kx7ToDate(QString()), 0);

    EXPECT_EQ(conversionError([] { Kx7ToDateTime(QStringLiteral("2008-13-01")); }),
              QStringLiteral("'2008-13-01' is not a valid date and time"));
    // The message quotes the text after it was cut to 19 characters: ten for the date, a blank and
    // eight for the time. The fraction is therefore absent from it.
    EXPECT_EQ(conversionError([] { Kx7ToDateTime(QStringLiteral("01/05/2008 13:45:10.000000")); }),
              QStringLiteral("'01/05/2008 13:45:10' is not a valid date and time"));
}

TEST(Kx7DateUtils, DateTimeToServerTexts)
{
    EXPECT_EQ(DateTimeToKx7(at(2008, 5, 1, 13, 45, 10)), QStringLiteral("2008-05-01 13:45:10.000000"));
    EXPECT_EQ(DateToKx7(at(2008, 5, 1, 13, 45, 10)), QStringLiteral("2008-05-01"));
    EXPECT_EQ(DateTimeToKx7(at(1800, 1, 1, 12)), QStringLiteral("1800-01-01 12:00:00.000000"));
    // A year below 1000 is padded to four digits, which keeps every field of the server form at
    // its fixed position.
    EXPECT_EQ(DateTimeToKx7(at(812, 3, 4, 1, 2, 3)), QStringLiteral("0812-03-04 01:02:03.000000"));
    // The value 0 is written as empty text, the counterpart of empty text being read as 0.
    EXPECT_EQ(DateTimeToKx7(0), QString());
    EXPECT_EQ(DateToKx7(0), QString());
    // Round trip through the server form.
    const TDateTime v = at(2031, 12, 31, 23, 59, 59);
    // The last second of a year is a sharp probe: rounding up by one second would change the day,
    // the month and the year together.
    EXPECT_DOUBLE_EQ(Kx7ToDateTime(DateTimeToKx7(v)), v);
}

TEST(Kx7DateUtils, FixMidnightHourReplacesOnlyTheFirst)
{
    // The text is changed in place, and only the first hour 24 becomes 00. In the second sample 24
    // stands in the minutes after hour 23, so that text has to stay as it is.
    QString t = QStringLiteral("2008-05-01 24:00 24:00");
    FixMidnightHour(t);
    EXPECT_EQ(t, QStringLiteral("2008-05-01 00:00 24:00"));
    QString none = QStringLiteral("2008-05-01 23:24:00");
    FixMidnightHour(none);
    EXPECT_EQ(none, QStringLiteral("2008-05-01 23:24:00"));
}

TEST(Kx7DateUtils, ServerFormIsRecognised)
{
    // Accepted are the date alone, date and time, and date and time with one closing point. The
    // 20-character text ending in "1.0" shows that length is not enough, because its point is not
    // in the last place. The 26-character text with a full fraction is answered with false.
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {"2008-05-01", true},
        {"2008-05-01 13:45:10", true},
        {"2008-05-01 13:45:10.", true},
        {"2008-05-01 13:45:10.000000", false},
        {"2008-05-01 13:45:10Z", false},
        {"2008-05-01 13:45:1.0", false},
        {"2008-5-1", false},
        {"2008-05-01 13.45.10", false},
        {"2008/05/01", false},
        {"", false},
        {"0", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsKx7DateText(c.text), c.expected) << c.text.toStdString();
    // When the separators are in place but a field is not numeric, the check raises instead of
    // answering false. The message names the first bad field alone, "abcd" or "ab".
    EXPECT_EQ(conversionError([] { IsKx7DateText(QStringLiteral("abcd-ef-gh")); }),
              QStringLiteral("'abcd' is not a valid integer value"));
    EXPECT_EQ(conversionError([] { IsKx7DateText(QStringLiteral("2008-05-01 ab:cd:ef")); }),
              QStringLiteral("'ab' is not a valid integer value"));
}

TEST(Kx7DateUtils, LocalTextsInBothLocales)
{
    const TFormatSettings dot = dotLocale();
    const TFormatSettings comma = commaLocale();
    // The dot locale puts the month first with slashes and the comma locale puts the day first
    // with points, even inside the time. Both texts name the same minute.
    EXPECT_DOUBLE_EQ(LocalTextToDateTime(QStringLiteral("05/01/2008 13:45"), dot), at(2008, 5, 1, 13, 45));
    EXPECT_DOUBLE_EQ(LocalTextToDateTime(QStringLiteral("01.05.2008 13.45"), comma), at(2008, 5, 1, 13, 45));
    EXPECT_DOUBLE_EQ(LocalTextToDateTime(QString(), comma), 0);
    // A text in the other locale's format is refused, not reinterpreted.
    EXPECT_EQ(conversionError([&] { LocalTextToDateTime(QStringLiteral("01.05.2008"), dot); }),
              QStringLiteral("'01.05.2008' is not a valid date and time"));

    // The month name becomes a number without a leading zero, so May gives 5 and not 05. The rest
    // of the text is kept as written.
    EXPECT_EQ(MonthNamesToNumbers(QStringLiteral("May/01/2008"), dot), QStringLiteral("5/01/2008"));
    EXPECT_EQ(MonthNamesToNumbers(QStringLiteral("01.M\u00E4r.2008"), comma), QStringLiteral("01.3.2008"));
    EXPECT_EQ(MonthNamesToNumbers(QStringLiteral("may/01/2008"), dot),
              QStringLiteral("may/01/2008")); // exact case

    // The server form is accepted whatever locale is passed, here one whose own dates use points.
    EXPECT_DOUBLE_EQ(AnyTextToDateTime(QStringLiteral("2008-05-01 13:45:10"), comma),
                     at(2008, 5, 1, 13, 45, 10));
    EXPECT_DOUBLE_EQ(AnyTextToDateTime(QStringLiteral("Dec/24/2008"), dot), at(2008, 12, 24));
    EXPECT_DOUBLE_EQ(AnyTextToDateTime(QStringLiteral("24.Dez.2008 18.30"), comma), at(2008, 12, 24, 18, 30));
    EXPECT_EQ(conversionError([&] { AnyTextToDateTime(QStringLiteral("soon"), dot); }),
              QStringLiteral("'soon' is not a valid date and time"));
}

// The answering parses agree with the raising ones on every text: the same value where those give
// one, false where they raise.
TEST(Kx7DateUtils, TryAnyTextAnswersWhereTheParseRaises)
{
    // The texts mix valid and invalid dates, both locale formats, leap days, bare numbers and
    // blanks. Each one runs under both locales, so a text that is valid in one also serves as an
    // invalid text in the other.
    const QString texts[] = {
        QStringLiteral("2008-05-01 13:45:10"),
        QStringLiteral("2008-05-01 13:45:10."),
        QStringLiteral("2008-05-01"),
        QStringLiteral("0001-01-01"),
        QStringLiteral("9999-12-31 23:59:59"),
        QStringLiteral("2008-02-29"),
        QStringLiteral("2007-02-29"),
        QStringLiteral("2008-13-01"),
        QStringLiteral("2008-05-01 24:00:00"),
        QStringLiteral("2008-05-01 25:00:00"),
        QStringLiteral("abcd-ef-gh"),
        QStringLiteral("2008-05-01 ab:cd:ef"),
        QStringLiteral("05/01/2008 13:45"),
        QStringLiteral("01.05.2008 13.45"),
        QStringLiteral("Dec/24/2008"),
        QStringLiteral("24.Dez.2008 18.30"),
        QStringLiteral("15"),
        QStringLiteral("2024"),
        QStringLiteral("soon"),
        QStringLiteral("0"),
        QStringLiteral(" "),
        QString(),
    };
    for (const TFormatSettings &fs : {dotLocale(), commaLocale()})
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString() + " with " + QString(fs.DecimalSeparator).toStdString());
            // The value -1 marks a result that has not been written yet; the comparison below is
            // made only when the raising parse returned.
            TDateTime raised = -1;
            bool parsed = true;
            try {
                raised = AnyTextToDateTime(text, fs);
            } catch (const EConvertError &) {
                parsed = false;
            }
            TDateTime answered = -1;
            EXPECT_EQ(TryAnyTextToDateTime(text, answered, fs), parsed);
            if (parsed) {
                EXPECT_DOUBLE_EQ(answered, raised);
            }
            // The server-only pair is compared separately, since a locale text can satisfy the
            // parser for any text and still be refused here.
            bool server = true;
            try {
                raised = Kx7ToDateTime(text);
            } catch (const EConvertError &) {
                server = false;
            }
            EXPECT_EQ(TryKx7ToDateTime(text, answered), server);
            if (server) {
                EXPECT_DOUBLE_EQ(answered, raised);
            }
        }
    // The loop compares the two parsers only with each other, so an error they share would pass.
    // These fixed values tie the result to the calendar, at both ends of the range from year 1 to
    // year 9999.
    TDateTime value = 0;
    EXPECT_TRUE(TryAnyTextToDateTime(QStringLiteral("0001-01-01"), value, dotLocale()));
    EXPECT_DOUBLE_EQ(value, at(1, 1, 1));
    EXPECT_TRUE(TryAnyTextToDateTime(QStringLiteral("9999-12-31 23:59:59"), value, commaLocale()));
    EXPECT_DOUBLE_EQ(value, at(9999, 12, 31, 23, 59, 59));
    EXPECT_TRUE(TryAnyTextToDateTime(QStringLiteral("2008-05-01 24:00:00"), value, dotLocale()));
    EXPECT_DOUBLE_EQ(value, at(2008, 5, 1));
    // The texts with letters in the fields make IsKx7DateText raise; the answering parser has to
    // turn that into a plain false.
    for (const char *invalid :
         {"2007-02-29", "2008-13-01", "abcd-ef-gh", "2008-05-01 ab:cd:ef", "soon", "15"})
        EXPECT_FALSE(TryAnyTextToDateTime(QString::fromLatin1(invalid), value, dotLocale())) << invalid;
}

} // namespace
