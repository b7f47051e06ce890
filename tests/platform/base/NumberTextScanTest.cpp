/*
 * Checks how number texts are read, written and filtered by key under the conventions of many
 * locales. TFormatSettings taken from a QLocale supply the separators and group sizes, and
 * TNumberTextForm::Of turns them into a form whose fields the tests adjust. ScanNumberText sorts a
 * text by that form and gives a Number in a plain spelling, with '.' for decimals and no groups;
 * PlainWithoutExponent then writes out an exponent. IsNumberSeparatorKey and IsNumberTextKey judge
 * a single character by the settings or the form.
 */
#include <gtest/gtest.h>

#include "platform/base/NumberTextScan.h"
#include "tests/support/FormatFixtures.h"

namespace
{

using Scan = TNumberTextScan;

// How the one scanner reads a number text: grouping by the settings' sizes, a space of any kind where
// the desktop groups by a space, digits of every script, and a value past the form's range held apart.
TEST(NumberTextScan, ReadsGroupsDigitsAndRangesAsTheDesktopWritesThem)
{
    const TFormatSettings dot = testsupport::dotLocale(), comma = testsupport::commaLocale();
    // The last group has three digits and those before it two, so "12,34,567.5" is a number and
    // "1,234,567" is not.
    const TFormatSettings hindi = TFormatSettings::fromLocale(QLocale(QStringLiteral("hi_IN")));
    // Groups by a no-break space, but a plain space typed in its place is taken as well.
    const TFormatSettings russian = TFormatSettings::fromLocale(QLocale(QStringLiteral("ru_RU")));
    // Has its own digits and separators: U+0661, U+066C, U+0662 to U+0664, U+066B, U+0665 read as
    // 1, group, 234, decimal, 5 and give "1234.5".
    const TFormatSettings arabic = TFormatSettings::fromLocale(QLocale(QStringLiteral("ar_EG")));
    // The second argument of Of turns grouping on. Blanks is switched off, so "12 " is not a
    // number here, while a space that groups is still read.
    const auto editor = [](const TFormatSettings &fs) {
        TNumberTextForm form = TNumberTextForm::Of(fs, true);
        form.Blanks = false;
        return form;
    };
    // The limit itself is already out of range: with 1e15, fifteen nines are a Number and
    // 1000000000000000 is not.
    const auto limited = [&](double limit) {
        TNumberTextForm form = editor(dot);
        form.Limit = limit;
        return form;
    };
    TNumberTextForm whole = editor(dot);
    // Whole numbers only, held to the signed 64-bit range. The negative end reaches one further
    // than the positive: -9223372036854775808 is a Number, but 9223372036854775808 is OutOfRange.
    whole.DecimalSeparator = QChar();
    whole.Whole64 = true;
    TNumberTextForm exponent = editor(comma);
    exponent.Exponent = true;
    // Qt writes where grouping starts at five digits ("1234 567,25"), and the Swiss group
    const TNumberTextForm polish = editor(TFormatSettings::fromLocale(QLocale(QStringLiteral("pl_PL"))));
    const TNumberTextForm spanish = editor(TFormatSettings::fromLocale(QLocale(QStringLiteral("es_ES"))));
    const TNumberTextForm swiss = editor(TFormatSettings::fromLocale(QLocale(QStringLiteral("de_CH"))));
    // OnItsWay marks a text that more typing can complete, NotANumber one that it cannot. "1,23"
    // lacks just one digit of its group, so it is on its way; "1,2345" has one too many, and in
    // "1,23.5" the decimal point has closed the short group. An editor needs the difference, since
    // it would otherwise block a text halfway through. For rows that are not a Number the last
    // column is only a filler.
    const struct {
        const char *name;
        TNumberTextForm form;
        QString text;
        Scan scan;
        QString plain; // of a Number
    } cases[] = {
        {"grouped", editor(dot), "-1,234,567.25", Scan::Number, "-1234567.25"},
        {"ungrouped", editor(dot), "1234567", Scan::Number, "1234567"},
        {"a short last group is on its way", editor(dot), "1,23", Scan::OnItsWay, ""},
        {"a separator at the end is on its way", editor(dot), "1,", Scan::OnItsWay, ""},
        {"a long last group", editor(dot), "1,2345", Scan::NotANumber, ""},
        {"a first group of four", editor(dot), "1234,567", Scan::NotANumber, ""},
        {"a short group before the decimals", editor(dot), "1,23.5", Scan::NotANumber, ""},
        {"a separator among the decimals", editor(dot), "1.2,5", Scan::NotANumber, ""},
        {"a separator first", editor(dot), ",5", Scan::NotANumber, ""},
        {"no grouping without thousands", TNumberTextForm::Of(dot, false), "1,234", Scan::NotANumber, ""},
        {"a leading separator reads as 0.", editor(comma), "-,5", Scan::Number, "-0.5"},
        {"hi_IN two-digit groups", editor(hindi), "12,34,567.5", Scan::Number, "1234567.5"},
        {"hi_IN a three-digit group inside", editor(hindi), "1,234,567", Scan::NotANumber, ""},
        {"ru_RU no-break space", editor(russian), "1\u00A0234,5", Scan::Number, "1234.5"},
        {"ru_RU plain space", editor(russian), "1 234 567", Scan::Number, "1234567"},
        {"ru_RU a space at the end may yet group", editor(russian), "1 ", Scan::OnItsWay, ""},
        {"ru_RU a space after four digits", editor(russian), "1234 ", Scan::NotANumber, ""},
        {"a trailing blank in an editor", editor(dot), "12 ", Scan::NotANumber, ""},
        {"a plain space where none groups", editor(dot), "1 234", Scan::NotANumber, ""},
        {"ar_EG its digits", editor(arabic), "\u0661\u066C\u0662\u0663\u0664\u066B\u0665", Scan::Number,
         "1234.5"},
        {"ar_EG a point as the decimal separator", editor(arabic), "12.5", Scan::Number, "12.5"},
        {"full-width digits", editor(dot), "\uFF11\uFF10", Scan::Number, "10"},
        {"64 bits", whole, "-9223372036854775808", Scan::Number, "-9223372036854775808"},
        {"the largest of 64 bits", whole, "9223372036854775807", Scan::Number, "9223372036854775807"},
        {"past 64 bits", whole, "9223372036854775808", Scan::OutOfRange, ""},
        {"20 nines", whole, "99999999999999999999", Scan::OutOfRange, ""},
        {"below the limit", limited(1e15), "999999999999999", Scan::Number, "999999999999999"},
        {"at the limit", limited(1e15), "1000000000000000", Scan::OutOfRange, ""},
        {"an exponent kept in the plain form", exponent, "1,5E3", Scan::Number, "1.5e3"},
        {"leading zeros are no part of the number", editor(dot), "-010.5", Scan::Number, "-10.5"},
        {"zero alone stays", whole, "000", Scan::Number, "0"},
        {"pl_PL as Qt writes a million", polish, "1234\u00A0567,25", Scan::Number, "1234567.25"},
        {"pl_PL as the program writes it", polish, "1\u00A0234\u00A0567,25", Scan::Number, "1234567.25"},
        {"pl_PL a first group of five", polish, "12345\u00A0567", Scan::NotANumber, ""},
        {"es_ES as Qt writes a million", spanish, "1234.567,25", Scan::Number, "1234567.25"},
        {"es_ES a first group of four inside", spanish, "1.2345.678", Scan::NotANumber, ""},
        {"de_CH its own group", swiss, "1\u2019234.5", Scan::Number, "1234.5"},
        {"de_CH the apostrophe a keyboard types", swiss, "1'234'567.5", Scan::Number, "1234567.5"},
        {"de_CH the apostrophe out of place", swiss, "12'34", Scan::OnItsWay, ""},
        {"the apostrophe where none groups", editor(dot), "1'234", Scan::NotANumber, ""},
    };
    for (const auto &c : cases) {
        QString plain;
        // The two optional outputs are left out with nullptr; only the result and the plain text
        // matter here.
        EXPECT_EQ(ScanNumberText(c.text, c.form, nullptr, nullptr, &plain), c.scan) << c.name;
        // The plain text is compared for a Number alone, so the table makes no promise about it
        // for other results.
        if (c.scan == Scan::Number) {
            EXPECT_EQ(plain, c.plain) << c.name;
        }
    }
    // The decimal point moves by the exponent: three places right turns 1.5 into 1500, and four
    // places left turns -25 into -0.0025.
    EXPECT_EQ(PlainWithoutExponent(QStringLiteral("1.5e3")), QStringLiteral("1500"));
    EXPECT_EQ(PlainWithoutExponent(QStringLiteral("-25e-4")), QStringLiteral("-0.0025"));
    // The result has 21 digits, more than a 64-bit integer can hold, and must still come out
    // exact.
    EXPECT_EQ(PlainWithoutExponent(QStringLiteral("1e20")), QStringLiteral("100000000000000000000"));
    // Without an exponent the text comes back as it was, with its trailing zero.
    EXPECT_EQ(PlainWithoutExponent(QStringLiteral("12.50")), QStringLiteral("12.50"));
}

// The desktops' grouping and separators as the settings take them from Qt's locale.
TEST(NumberTextScan, SettingsKeepEachDesktopsGrouping)
{
    const TFormatSettings hindi = TFormatSettings::fromLocale(QLocale(QStringLiteral("hi_IN")));
    EXPECT_EQ(hindi.GroupSize, 3);
    EXPECT_EQ(hindi.SecondaryGroupSize, 2);
    // Grouped from the right as 456, then 23, then 1, by the sizes 3 and 2 checked above.
    EXPECT_EQ(FloatToStrF(123456.5, ffNumber, 15, 2, hindi), QStringLiteral("1,23,456.50"));
    // Compared with Qt's own output too, so that both ways of writing a number for this locale
    // agree.
    EXPECT_EQ(FloatToStrF(123456.5, ffNumber, 15, 2, hindi),
              QLocale(QStringLiteral("hi_IN")).toString(123456.5, 'f', 2));
    const TFormatSettings german = TFormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(german.GroupSize, 3);
    EXPECT_EQ(german.SecondaryGroupSize, 3);
    EXPECT_EQ(FloatToStrF(-1234567.5, ffNumber, 15, 1, german), QStringLiteral("-1.234.567,5"));
    // ar_EG writes a direction mark beside its date separator: the separator is the "/".
    const TFormatSettings arabic = TFormatSettings::fromLocale(QLocale(QStringLiteral("ar_EG")));
    EXPECT_EQ(arabic.DateSeparator, u'/');
    EXPECT_EQ(arabic.DecimalSeparator, QChar(0x066B));
    EXPECT_EQ(arabic.ThousandSeparator, QChar(0x066C));
    // None of these four groups by a space, so the space key is refused although each one's own
    // decimal separator is taken.
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale(), hindi, arabic}) {
        EXPECT_TRUE(IsNumberSeparatorKey(fs.DecimalSeparator, fs));
        EXPECT_FALSE(IsNumberSeparatorKey(u' ', fs));
    }
    const TFormatSettings french = TFormatSettings::fromLocale(QLocale(QStringLiteral("fr_FR")));
    // French groups by a special space, and the plain one from the keyboard stands for it.
    EXPECT_TRUE(IsNumberSeparatorKey(u' ', french));
    // The point is taken although the Arabic decimal separator is U+066B, in line with the
    // scanner, which reads "12.5" under ar_EG.
    EXPECT_TRUE(IsNumberSeparatorKey(u'.', arabic));
    EXPECT_FALSE(IsNumberSeparatorKey(u'.', french));
}

// A number editor takes a key that may stand in a number text of any desktop's form, whether or not its
// own form reads it; only a key no number text holds is refused on its own.
TEST(NumberTextScan, AKeyOfAnyNumberTextIsANumberKey)
{
    TNumberTextForm plain = TNumberTextForm::Of(testsupport::dotLocale(), true);
    TNumberTextForm hours = plain;
    // Units add their letters to the accepted keys in either case: 'h' and 'D' are taken, 'x' is
    // not.
    hours.Units = {QStringLiteral("h"), QStringLiteral("d")};
    TNumberTextForm exponent = plain;
    // Only this flag lets 'E' through; the plain form refuses 'e' like other letters.
    exponent.Exponent = true;
    const struct {
        const char *name;
        // A reference, so the three forms above must outlive the table and a temporary must not be
        // put here.
        const TNumberTextForm &form;
        QChar key;
        bool taken;
    } cases[] = {
        {"a digit", plain, u'7', true},
        {"an Arabic-Indic digit", plain, QChar(0x0663), true},
        {"a Persian digit", plain, QChar(0x06F5), true},
        {"a full-width digit", plain, QChar(0xFF15), true},
        {"the other form's decimal separator", plain, u',', true},
        {"a point", plain, u'.', true},
        {"a plain space", plain, u' ', true},
        {"a no-break space", plain, QChar(0x00A0), true},
        {"a narrow no-break space", plain, QChar(0x202F), true},
        {"the Swiss group", plain, QChar(0x2019), true},
        {"the apostrophe", plain, u'\'', true},
        {"the Arabic decimal separator", plain, QChar(0x066B), true},
        {"the Arabic group", plain, QChar(0x066C), true},
        {"a minus", plain, u'-', true},
        {"the minus sign", plain, QChar(0x2212), true},
        {"a plus", plain, u'+', true},
        {"an opening parenthesis", plain, u'(', true},
        {"a closing parenthesis", plain, u')', true},
        {"a unit's letter", hours, u'h', true},
        {"a unit's letter in capitals", hours, u'D', true},
        {"a letter of no unit", hours, u'x', false},
        {"the exponent where the form takes one", exponent, u'E', true},
        {"the exponent where it takes none", plain, u'e', false},
        {"a letter", plain, u'a', false},
        {"a slash", plain, u'/', false},
        {"a star", plain, u'*', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNumberTextKey(c.key, c.form), c.taken) << c.name;
}

} // namespace
