/*
 * Checks the conversions between numbers and their texts in three forms: the server's, with a
 * point and no grouping; the desktop's, with its own separators and negative style; and plain
 * double values. Most tests run the same function under a point locale and a comma locale, and
 * later ones add Hindi, French, Russian and Arabic settings. The functions differ in how they
 * treat bad input: some throw EConvertError, CurrencyTextToFloat answers 0, and
 * LocalNumberToServerText hands the text back unchanged. Several tests feed the output of one
 * function into another to show that no sign or digit is lost.
 */
#include <gtest/gtest.h>

#include "core/QelConstant.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FormatFixtures.h"

using testsupport::commaLocale;
using testsupport::dotLocale;

namespace
{

// comma picks the locale for the row: true for the comma locale, false for the point locale.
struct TextCase {
    const char *name;
    bool comma;
    QString text;
    QString expected;
};

// Both settings are built once and handed out by reference, so a test that needs another negative
// format has to change a copy.
const TFormatSettings &locale(bool comma)
{
    static const TFormatSettings dot = dotLocale();
    static const TFormatSettings com = commaLocale();
    return comma ? com : dot;
}

// Only the first point becomes the local separator, so "1.2.3" turns into "1,2.3" and stays
// recognisably malformed. An empty text counts as zero in both locales, but no other check of the
// number is made here.
TEST(QelNumberTexts, ServerTextsInTheLocalForm)
{
    const TextCase cases[] = {
        {"dot unchanged", false, "12.5", "12.5"},
        {"dot empty", false, "", "0"},
        {"dot zero", false, "0", "0"},
        {"comma first point only", true, "12.5", "12,5"},
        {"comma rest unchanged", true, "1.2.3", "1,2.3"},
        {"comma empty", true, "", "0"},
        {"comma integer", true, "42", "42"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(NormalizeDecimalText(c.text, locale(c.comma)), c.expected) << c.name;
}

// When ok is false the call must throw, and value is not looked at.
struct ValueCase {
    const char *name;
    bool comma;
    QString text;
    bool ok;
    double value;
};

// Two readers of server texts are compared. Both take an empty text as 0 and throw EConvertError
// for text that is no number, and both accept the comma locale's own decimal separator when no
// grouping is present, as in "1,5" and "1234,5".
TEST(QelNumberTexts, ServerTextsAsNumbers)
{
    const ValueCase dotCases[] = {
        {"dot", false, "1.5", true, 1.5},
        {"dot negative", false, "-0.25", true, -0.25},
        {"dot empty", false, "", true, 0},
        {"dot zero", false, "0", true, 0},
        {"dot letters", false, "abc", false, 0},
        {"dot out of range", false, "1E999", false, 0},
        {"comma", true, "1.5", true, 1.5},
        {"comma empty", true, "", true, 0},
        {"comma two points", true, "1.234.5", false, 0},
        {"comma local separator is not server form", true, "1,5", true, 1.5},
    };
    for (const ValueCase &c : dotCases) {
        if (c.ok) {
            EXPECT_DOUBLE_EQ(DotTextToFloat(c.text, locale(c.comma)), c.value) << c.name;
        } else {
            EXPECT_THROW(DotTextToFloat(c.text, locale(c.comma)), EConvertError) << c.name;
        }
    }
    try {
        // The message quotes the text after its first point was replaced by the local separator,
        // which is why it shows 1,234.5 although 1.234.5 was passed in.
        DotTextToFloat(QStringLiteral("1.234.5"), commaLocale());
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1,234.5' is not a valid floating point value"));
    }

    // The risky texts are those that a desktop would read as grouped: under the comma locale
    // "1.500" must be 1.5 and not 1500. Real grouping is refused in both locales, so "1,234.5"
    // throws even where the comma is the thousand separator.
    const ValueCase serverCases[] = {
        // A server text holds no thousand separator: "." is its decimal separator on every desktop.
        {"comma three server decimals", true, "2.125", true, 2.125},
        {"comma a server text is never grouped", true, "1.500", true, 1.5},
        {"comma local grouping is no server text", true, "1.234,5", false, 0},
        {"comma server form without thousands", true, "1234,5", true, 1234.5},
        {"dot grouping is no server text", false, "1,234.5", false, 0},
        {"dot empty", false, "", true, 0},
        {"dot zero", false, "0", true, 0},
        {"dot malformed", false, "1,2x", false, 0},
        {"comma malformed", true, "--1", false, 0},
    };
    for (const ValueCase &c : serverCases) {
        if (c.ok) {
            EXPECT_DOUBLE_EQ(ServerTextToFloat(c.text, locale(c.comma)), c.value) << c.name;
        } else {
            EXPECT_THROW(ServerTextToFloat(c.text, locale(c.comma)), EConvertError) << c.name;
        }
    }
}

// Thousand separators are dropped and the decimal separator becomes a point, but a thousand
// separator goes only if it stands in a proper place. "1,234" loses its comma, while "1234,5"
// keeps it, so a mistyped text does not quietly become 12345. Nothing is thrown: malformed text
// passes through, and an empty one stays empty.
TEST(QelNumberTexts, TypedTextsInTheServerForm)
{
    const TextCase cases[] = {
        {"comma thousands and decimal", true, "1.234,5", "1234.5"},
        {"comma thousands only", true, "12.345", "12345"},
        {"comma four characters keep points", true, "0.25", "0.25"},
        {"comma decimal", true, "0,25", "0.25"},
        {"comma empty", true, "", ""},
        {"dot four characters keep commas", false, "1,23", "1,23"},
        {"dot thousands", false, "1,234", "1234"},
        {"dot separator out of place kept", false, "12,ab.c", "12,ab.c"},
        {"dot separator after four digits kept", false, "1234,5", "1234,5"},
        {"dot separators of a long number", false, "-12,345,678.5", "-12345678.5"},
        {"comma point after four digits kept", true, "1234.5", "1234.5"},
        {"comma point in the decimals kept", true, "1,234.5", "1.234.5"},
        {"dot zero", false, "0", "0"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(NumberTextToDotDecimal(c.text, locale(c.comma)), c.expected) << c.name;
}

// The text is read in the local form, rounded to the given decimals and written again with or
// without grouping. Halves round away from zero on the decimal digits: "2.675" gives 2.68 although
// the nearest double lies slightly below it, and -1234567.125 ends in .13.
TEST(QelNumberTexts, DisplayFormOfNumberTexts)
{
    const struct {
        const char *name;
        bool comma;
        QString text;
        int digits;
        bool thousands;
        QString expected;
    } cases[] = {
        {"dot grouped", false, "1234.5", 2, true, "1,234.50"},
        {"dot plain", false, "1234.5", 2, false, "1234.50"},
        {"dot typed with thousands", false, "1,234.5", 1, true, "1,234.5"},
        {"dot zero", false, "0", 2, true, "0.00"},
        {"dot rounds half up", false, "2.675", 2, false, "2.68"},
        {"dot negative", false, "-1234567.125", 2, true, "-1,234,567.13"},
        {"comma grouped", true, "1234,5", 2, true, "1.234,50"},
        {"comma typed with thousands", true, "12.345", 0, true, "12.345"},
        {"comma plain", true, "0,5", 3, false, "0,500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumberText(c.text, c.digits, c.thousands, locale(c.comma)), c.expected) << c.name;
    // Unlike the server readers above, an empty text is an error here and not zero. "1,5" fails
    // because one digit after the comma is no group in the point locale.
    for (const QString &bad : {QString(), QStringLiteral("abc"), QStringLiteral("1,5")})
        EXPECT_THROW(FormatNumberText(bad, 2, true, dotLocale()), EConvertError) << bad.toStdString();
    // The mirror case: in the comma locale the point is the thousand separator, and a single digit
    // after it is no group.
    EXPECT_THROW(FormatNumberText(QStringLiteral("1.5"), 2, true, commaLocale()), EConvertError);
}

// The currency symbol and grouping are stripped before reading, and text that does not convert
// gives 0 instead of an exception, so a caller cannot tell "abc" from a real zero. Parentheses
// mean negative only under the formats that use them, in these rows 0, 4, 14 and 15; under 1 and 8
// the same text gives 0. A minus sign is understood even under format 0.
TEST(QelNumberTexts, CurrencyTextsAsNumbers)
{
    // Takes the settings by value, so each row gets its own altered copy.
    auto withFormat = [](TFormatSettings fs, int negFormat) {
        fs.NegCurrFormat = quint8(negFormat);
        return fs;
    };
    const struct {
        const char *name;
        TFormatSettings fs;
        QString text;
        double expected;
    } cases[] = {
        {"dot positive", dotLocale(), "$1,234.50", 1234.5},
        {"dot parentheses under 0", withFormat(dotLocale(), 0), "($1,234.50)", -1234.5},
        {"dot parentheses under 4", withFormat(dotLocale(), 4), "(1,234.50$)", -1234.5},
        {"dot parentheses under 14", withFormat(dotLocale(), 14), "($ 1.5)", -1.5},
        {"dot parentheses under 15", withFormat(dotLocale(), 15), "(1.5 $)", -1.5},
        {"dot parentheses under 1 do not convert", withFormat(dotLocale(), 1), "($1.50)", 0},
        {"dot minus under 1", withFormat(dotLocale(), 1), "-$1.50", -1.5},
        {"dot trailing minus under 3", withFormat(dotLocale(), 3), "$1.50-", -1.5},
        {"dot minus under 0 is read as a sign", withFormat(dotLocale(), 0), "-$1.50", -1.5},
        {"dot symbol only", dotLocale(), "$", 0},
        {"dot empty", dotLocale(), "", 0},
        {"dot zero", dotLocale(), "0", 0},
        {"dot letters", dotLocale(), "abc", 0},
        {"comma negative", commaLocale(), "-1.234,50 \u20AC", -1234.5},
        {"comma parentheses under 8 do not convert", commaLocale(), "(1,50 \u20AC)", 0},
        {"comma parentheses under 15", withFormat(commaLocale(), 15), "(1.234,50 \u20AC)", -1234.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CurrencyTextToFloat(c.text, c.fs), c.expected) << c.name;
}

// Parentheses and a leading or trailing minus all become one leading minus, and blanks around the
// number go. Trailing zeros stay, as in "1234.50", because the text is rewritten and not passed
// through a rounded value. Text that is no number, such as a lone parenthesis or minus, comes back
// exactly as it was.
TEST(QelNumberTexts, ShownNumbersInTheServerFormKeepTheirSign)
{
    const TextCase cases[] = {
        {"dot thousands", false, "1,234.50", "1234.50"},
        {"dot parentheses", false, "(1,234.50)", "-1234.50"},
        {"dot leading minus", false, "-1,234.50", "-1234.50"},
        {"dot trailing minus", false, "1,234.50-", "-1234.50"},
        {"dot blanks", false, " 7.25 ", "7.25"},
        {"dot short text keeps its comma", false, "1,5", "1,5"},
        {"dot lone parenthesis is no number", false, "(12", "(12"},
        {"dot lone minus is no number", false, "-", "-"},
        {"dot words stay", false, "soon", "soon"},
        {"comma decimal", true, "12,5", "12.5"},
        {"comma thousands", true, "-1.234,50", "-1234.50"},
        {"comma parentheses", true, "(0,25)", "-0.25"},
        {"comma empty", true, "", ""},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(LocalNumberToServerText(c.text, locale(c.comma)), c.expected) << c.name;

    // Walks through all sixteen negative formats, 0 to 15, in both locales, so every way of
    // writing a negative number that FloatToNumberText can produce has to be understood again.
    for (int negFormat = 0; negFormat < 16; ++negFormat) {
        for (bool comma : {false, true}) {
            TFormatSettings fs = locale(comma);
            fs.NegCurrFormat = quint8(negFormat);
            for (double v : {-1234567.25, -0.5, 0.0, 42.0}) {
                const QString text = FloatToNumberText(2, v, fs);
                // QString::number always writes a point and no grouping, which makes it an
                // independent source for the server form. The values are exact in binary, so two
                // decimals involve no rounding.
                EXPECT_EQ(LocalNumberToServerText(text, fs), QString::number(v, 'f', 2))
                    << "format " << negFormat << " comma " << comma << " text " << text.toStdString();
            }
        }
    }
}

// FloatToNumberText writes grouping and the negative style of the settings but no currency symbol,
// so -1234.5 is "(1,234.50)" in the point locale and "-1.234,50" in the comma locale.
TEST(QelNumberTexts, NumberTextsOfValuesReadBackAsCurrency)
{
    EXPECT_EQ(FloatToNumberText(2, 1234.5, dotLocale()), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToNumberText(2, -1234.5, dotLocale()), QStringLiteral("(1,234.50)"));
    EXPECT_EQ(FloatToNumberText(2, 1234.5, commaLocale()), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToNumberText(2, -1234.5, commaLocale()), QStringLiteral("-1.234,50"));
    EXPECT_EQ(FloatToNumberText(0, 0.4, commaLocale()), QStringLiteral("0"));

    for (int negFormat = 0; negFormat < 16; ++negFormat) {
        for (bool comma : {false, true}) {
            TFormatSettings fs = locale(comma);
            fs.NegCurrFormat = quint8(negFormat);
            for (double v : {-1234567.25, -0.5, 0.0, 42.0, 98765.75}) {
                const QString text = FloatToNumberText(2, v, fs);
                // Writing and reading must use the same fs: parentheses written under format 0
                // would read as 0 under format 1.
                EXPECT_DOUBLE_EQ(CurrencyTextToFloat(text, fs), v)
                    << "format " << negFormat << " comma " << comma << " text " << text.toStdString();
            }
        }
    }
    // The caller's currency symbol is untouched.
    const TFormatSettings fs = dotLocale();
    FloatToNumberText(2, 1, fs);
    EXPECT_EQ(fs.CurrencyString, QStringLiteral("$"));
}

// A thousand separator counts only where the grouping puts one; a text with one anywhere else is no
// number, on every desktop's grouping, with every space a desktop groups by and digits of any script.
TEST(QelNumberTexts, GroupSeparatorsCountOnlyWhereTheGroupingPutsThem)
{
    const TFormatSettings dot = dotLocale(), comma = commaLocale();
    const TFormatSettings hindi = TFormatSettings::fromLocale(QLocale(QStringLiteral("hi_IN")));
    const TFormatSettings french = TFormatSettings::fromLocale(QLocale(QStringLiteral("fr_FR")));
    const TFormatSettings russian = TFormatSettings::fromLocale(QLocale(QStringLiteral("ru_RU")));
    const TFormatSettings arabic = TFormatSettings::fromLocale(QLocale(QStringLiteral("ar_EG")));
    // These checks confirm what the rows below rely on: Hindi groups three digits and then twos,
    // and French and Russian group with some kind of space. If the installed locale data differs,
    // the test stops here instead of failing in confusing rows.
    ASSERT_EQ(hindi.GroupSize, 3);
    ASSERT_EQ(hindi.SecondaryGroupSize, 2);
    ASSERT_TRUE(french.ThousandSeparator.category() == QChar::Separator_Space);
    ASSERT_TRUE(russian.ThousandSeparator.category() == QChar::Separator_Space);
    // The French separator is a special space, so the rows with an ordinary space show that other
    // spaces are accepted in its place.
    ASSERT_NE(french.ThousandSeparator, u' ');
    const QString nbsp = QString(QChar(0x00A0)), narrow = QString(QChar(0x202F));
    // Marks rows whose text must be refused; it is never passed to a conversion.
    const QString NoNumber = QStringLiteral("<no number>");
    // The Hindi rows show the rule best: from the right, one group of three, then groups of two,
    // with one or two digits in front. So 1,23,45,678 is a number, while 12,345,678 has three
    // digits in an inner group and 123,456 has three in front. A point in Arabic settings is no
    // grouping sign, so "1234.5" reads as a decimal there, though the comma locale refuses it.
    const struct {
        const char *name;
        const TFormatSettings &fs;
        QString text;
        QString server; // LocalNumberToServerText; NoNumber: the text comes back, no number
    } cases[] = {
        {"dot grouped", dot, "1,234,567.5", "1234567.5"},
        {"dot first group of three", dot, "123,456", "123456"},
        {"dot first group of four", dot, "1234,567", NoNumber},
        {"dot last group of two", dot, "1,23", NoNumber},
        {"dot last group of four", dot, "1,2345", NoNumber},
        {"dot group of two inside", dot, "1,23,456", NoNumber},
        {"dot separator first", dot, ",123", NoNumber},
        {"dot separator last", dot, "123,", NoNumber},
        {"dot two separators", dot, "1,,234", NoNumber},
        {"dot separator in the decimals", dot, "1.234,5", NoNumber},
        {"dot plain space is no separator", dot, "1 234.5", NoNumber},
        {"comma grouped", comma, "-1.234.567,25", "-1234567.25"},
        {"comma point after four digits", comma, "1234.5", NoNumber},
        {"comma point between two digits", comma, "12.50", NoNumber},
        {"hi_IN two-digit groups after the first three", hindi, "1,23,45,678.5", "12345678.5"},
        {"hi_IN groups of three", hindi, "12,345,678", NoNumber},
        {"hi_IN three before the last group", hindi, "123,456", NoNumber},
        {"hi_IN first group of two", hindi, "12,345", "12345"},
        {"fr_FR its own separator", french, "1" + narrow + "234,5", "1234.5"},
        {"fr_FR a plain space", french, "1 234 567,5", "1234567.5"},
        {"fr_FR a no-break space", french, "1" + nbsp + "234,5", "1234.5"},
        {"fr_FR a plain space out of place", french, "12 34,5", NoNumber},
        {"fr_FR a plain space in the decimals", french, "1,234 5", NoNumber},
        {"ru_RU a plain space", russian, "-12 345,5", "-12345.5"},
        {"ar_EG its own digits and separators", arabic, "\u0661\u066C\u0662\u0663\u0664\u066B\u0665",
         "1234.5"},
        {"ar_EG ASCII digits, its separators", arabic, "1\u066C234\u066B5", "1234.5"},
        {"ar_EG a point for the decimal separator", arabic, "1234.5", "1234.5"},
        {"ar_EG a group separator out of place", arabic, "\u0661\u0662\u0663\u0664\u066C\u0665", NoNumber},
        {"full-width digits", dot, "\uFF11\uFF12.\uFF15", "12.5"},
        {"an exponent in plain digits", dot, "1E20", "100000000000000000000"},
        {"a negative exponent in plain digits", comma, "-1,5e-3", "-0.0015"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A refused text must come back untouched, so the row's own text is the expected result.
        EXPECT_EQ(LocalNumberToServerText(c.text, c.fs), c.server == NoNumber ? c.text : c.server);
        if (c.server == NoNumber) {
            // Only the presence of the separator is compared, since the decimal separator may
            // still be converted. In the French rows with an ordinary space both sides are false,
            // as that space is not the locale's own separator.
            EXPECT_EQ(NumberTextToDotDecimal(c.text, c.fs).contains(c.fs.ThousandSeparator),
                      c.text.contains(c.fs.ThousandSeparator))
                << "a separator out of place stays";
            EXPECT_THROW(FormatNumberText(c.text, 2, true, c.fs), EConvertError);
        }
    }
    // A separator out of place reads as no amount, never as a ten times larger one.
    EXPECT_DOUBLE_EQ(CurrencyTextToFloat(QStringLiteral("1.234,50 \u20AC"), comma), 1234.5);
    EXPECT_DOUBLE_EQ(CurrencyTextToFloat(QStringLiteral("12.34,50 \u20AC"), comma), 0);
    // More lenient than LocalNumberToServerText, which refuses "1234.5" under the same comma
    // settings in the table above.
    EXPECT_DOUBLE_EQ(CurrencyTextToFloat(QStringLiteral("1234.50 \u20AC"), comma), 1234.5); // "." as decimal
    // Dropping the misplaced comma would have given 1250.
    EXPECT_DOUBLE_EQ(CurrencyTextToFloat(QStringLiteral("$12,50"), dot), 0);
}

// The local form of the plain digits the editors keep: every digit, however long, grouped as the
// desktop groups, rounded on the digits.
TEST(QelNumberTexts, PlainNumbersInTheLocalFormKeepEveryDigit)
{
    const TFormatSettings hindi = TFormatSettings::fromLocale(QLocale(QStringLiteral("hi_IN")));
    // The long rows have more digits than a double can hold, so they fail as soon as the text is
    // converted through one. "999.995" checks that a carry can add a digit and with it a new
    // group, giving 1,000.00, and "-0.001" checks that the minus disappears when the rounded
    // result is zero. With 0 digits no decimal separator is written.
    const struct {
        const char *name;
        TFormatSettings fs;
        QString plain;
        int digits;
        QString local;
    } cases[] = {
        {"dot amount of 10^20", dotLocale(), "100000000000000000000", 2, "100,000,000,000,000,000,000.00"},
        {"comma amount past 15 digits", commaLocale(), "-1234567890123456789.5", 2,
         "-1.234.567.890.123.456.789,50"},
        {"dot exponent", dotLocale(), "1e15", 0, "1,000,000,000,000,000"},
        {"dot rounds half away from zero", dotLocale(), "-0.565", 2, "-0.57"},
        {"dot rounds up through the nines", dotLocale(), "999.995", 2, "1,000.00"},
        {"dot negative zero", dotLocale(), "-0.001", 2, "0.00"},
        {"dot bare decimals", dotLocale(), "0.5", 0, "1"},
        {"hi_IN grouping", hindi, "12345678.5", 2, "1,23,45,678.50"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainNumberToLocalText(c.plain, c.digits, c.fs), c.local) << c.name;
}

// The number-to-text forms keep 15 significant digits: 100/3 with 14 decimals is no 33.33333333333334
// (16 digits), and 0.565 (0.56499999999999995 in binary) rounds to 0.57, not to 0.56 (17 digits).
TEST(QelNumberTexts, NumberTextsKeepFifteenSignificantDigits)
{
    // Fifteen significant digits here are two before the point and thirteen after it, so the
    // fourteenth decimal is filled with a zero.
    EXPECT_EQ(FloatToNumberText(14, 100.0 / 3, dotLocale()), QStringLiteral("33.33333333333330"));
    EXPECT_EQ(FloatToNumberText(2, 0.565, dotLocale()), QStringLiteral("0.57"));
    EXPECT_EQ(FloatToNumberText(2, 0.565, commaLocale()), QStringLiteral("0,57"));
    // The 17-digit text carries more digits than are kept, so a number arriving as text must be
    // cut to fifteen just like a double.
    EXPECT_EQ(FormatNumberText(QString::number(100.0 / 3, 'g', 17), 14, false, dotLocale()),
              QStringLiteral("33.33333333333330"));
    EXPECT_EQ(FormatNumberText(QStringLiteral("0,565"), 2, true, commaLocale()), QStringLiteral("0,57"));
    EXPECT_EQ(FormatNumberText(QStringLiteral("1234567.565"), 2, true, dotLocale()),
              QStringLiteral("1,234,567.57"));
    const TFormatSettings hindi = TFormatSettings::fromLocale(QLocale(QStringLiteral("hi_IN")));
    // Grouping still follows the locale after rounding: three digits, then twos, gives
    // 1,23,456.50.
    EXPECT_EQ(FloatToNumberText(2, 123456.5, hindi), QStringLiteral("1,23,456.50"));
}

} // namespace
