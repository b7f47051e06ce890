#include <gtest/gtest.h>

#include "core/QelConstant.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FormatFixtures.h"

using testsupport::commaLocale;
using testsupport::dotLocale;

namespace
{

struct TextCase {
    const char *name;
    bool comma;
    QString text;
    QString expected;
};

const TFormatSettings &locale(bool comma)
{
    static const TFormatSettings dot = dotLocale();
    static const TFormatSettings com = commaLocale();
    return comma ? com : dot;
}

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

struct ValueCase {
    const char *name;
    bool comma;
    QString text;
    bool ok;
    double value;
};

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
        DotTextToFloat(QStringLiteral("1.234.5"), commaLocale());
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1,234.5' is not a valid floating point value"));
    }

    const ValueCase serverCases[] = {
        {"comma thousands and decimals", true, "1.234,5", true, 1234.5},
        {"comma server form without thousands", true, "1234,5", true, 1234.5},
        {"dot thousands", false, "1,234.5", true, 1234.5},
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
        {"dot nothing validated", false, "12,ab.c", "12ab.c"},
        {"dot zero", false, "0", "0"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(NumberTextToDotDecimal(c.text, locale(c.comma)), c.expected) << c.name;
}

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
    for (const QString &bad : {QString(), QStringLiteral("abc"), QStringLiteral("1,5")})
        EXPECT_THROW(FormatNumberText(bad, 2, true, dotLocale()), EConvertError) << bad.toStdString();
    EXPECT_THROW(FormatNumberText(QStringLiteral("1.5"), 2, true, commaLocale()), EConvertError);
}

TEST(QelNumberTexts, CurrencyTextsAsNumbers)
{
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

    for (int negFormat = 0; negFormat < 16; ++negFormat) {
        for (bool comma : {false, true}) {
            TFormatSettings fs = locale(comma);
            fs.NegCurrFormat = quint8(negFormat);
            for (double v : {-1234567.25, -0.5, 0.0, 42.0}) {
                const QString text = FloatToNumberText(2, v, fs);
                EXPECT_EQ(LocalNumberToServerText(text, fs), QString::number(v, 'f', 2))
                    << "format " << negFormat << " comma " << comma << " text " << text.toStdString();
            }
        }
    }
}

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

} // namespace
