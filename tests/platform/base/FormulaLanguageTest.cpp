/*
 * Checks the formula language from text to value: parsing into a tree, evaluating the tree with a
 * variable lookup, and the explorer class that joins both. Tables of formulas drive two
 * parameterized suites, one for values and one for syntax errors with their positions. Further
 * tests cover the length and depth limits and the errors that appear only during evaluation. A
 * shared lookup supplies the variables, and an unknown name yields no value instead of zero.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <cmath>
#include <deque>
#include <string>

#include "platform/base/TdxfExpressionExplorer.h"

namespace
{

// The variables of the table, found without regard to case.
std::optional<double> variable(const QString &name)
{
    // The keys must be in lower case, because the lookup lowers the requested name before
    // searching; a key with a capital would never be found.
    static const QHash<QString, double> values = {
        {"price", 2.5}, {"qty", 4}, {"zero", 0}, {QString::fromUtf16(u"\u0446\u0435\u043d\u0430"), 7}};
    const auto it = values.constFind(name.toLower());
    // An empty optional marks an unknown name, which keeps it apart from a variable whose value is
    // 0, such as "zero".
    return it == values.constEnd() ? std::nullopt : std::optional<double>(*it);
}

struct TValueCase {
    // Becomes part of the test name, so it must be unique within the table and made of letters,
    // digits or underscores.
    const char *name;
    const char16_t *formula;
    double expected;
};

// Literals kept for the whole run: "0." and 400 zeros, then the tail; "1" and 400 zeros, then the tail.
const char16_t *kept(std::u16string text)
{
    // A deque leaves its existing elements in place when one is added at the end, so pointers
    // returned earlier stay valid. A vector could move the strings as it grows and leave the case
    // tables with dangling pointers.
    static std::deque<std::u16string> texts;
    return texts.emplace_back(std::move(text)).c_str();
}
// The tail "1" gives 1e-401 and "1e10" gives 1e-391. Both lie below the smallest double and must
// become 0, although the second has a positive exponent.
const char16_t *zerosAfterPoint(const char16_t *tail)
{
    return kept(u"0." + std::u16string(400, u'0') + tail);
}
// The text without a tail is 1e400, too large for a double. The tail "e-390" brings it back to
// 1e10, while "e-10" leaves 1e390, still out of range in spite of its negative exponent.
const char16_t *oneAndZeros(const char16_t *tail)
{
    return kept(u"1" + std::u16string(400, u'0') + tail);
}

class FormulaValues : public testing::TestWithParam<TValueCase>
{
};

// Parsing and evaluation are checked apart, so a failure shows which stage broke. The first check
// has to stop the test, because the tree is dereferenced right after it.
TEST_P(FormulaValues, EvaluateTo)
{
    const TValueCase &c = GetParam();
    const TFormulaParse parse = ParseFormula(QString::fromUtf16(c.formula));
    ASSERT_TRUE(parse.ok()) << parse.Message.toStdString() << " at " << parse.Position;
    const TFormulaResult result = EvaluateFormula(*parse.Tree, variable);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_DOUBLE_EQ(result.Value, c.expected);
}

// Precedence from low to high: or, and, not, comparisons, + -, * /, unary + -.
INSTANTIATE_TEST_SUITE_P(
    Language, FormulaValues,
    testing::Values(
        TValueCase{"MulBeforeAdd", u"1 + 2 * 3", 7}, TValueCase{"Parentheses", u"(1 + 2) * 3", 9},
        TValueCase{"LeftToRight", u"8 - 3 - 2", 3}, TValueCase{"DivideLeftToRight", u"12 / 3 / 2", 2},
        TValueCase{"UnaryBindsTightest", u"-2 * 3", -6}, TValueCase{"UnaryAfterOperator", u"2 - -3", 5},
        TValueCase{"UnaryPlus", u"+4", 4}, TValueCase{"Fraction", u"10 / 4", 2.5},
        // A leading minus negates its operand only, never the sum or difference after it.
        TValueCase{"UnaryMinusThenSum", u"-1 + 2", 1},
        TValueCase{"UnaryMinusOfANameThenDifference", u"-Qty - 1", -5},
        TValueCase{"ComparisonBelowSum", u"1 + 2 = 3", 1}, TValueCase{"NotEqual", u"2 <> 2", 0},
        TValueCase{"Less", u"1 < 2", 1}, TValueCase{"LessEqual", u"3 <= 2", 0},
        TValueCase{"Greater", u"3 > 2", 1}, TValueCase{"GreaterEqual", u"3 >= 3", 1},
        TValueCase{"NotBelowComparison", u"not 1 = 2", 1}, TValueCase{"NotAboveAnd", u"not 0 and 0", 0},
        TValueCase{"AndAboveOr", u"1 or 0 and 0", 1}, TValueCase{"AndOfComparisons", u"1 < 2 and 2 < 3", 1},
        TValueCase{"ConditionNonZero", u"-0.5 and 2", 1}, TValueCase{"OrStopsAtTrue", u"1 or Missing", 1},
        TValueCase{"AndStopsAtFalse", u"0 and Missing", 0}, TValueCase{"KeywordCase", u"NOT 0 AND 1 Or 0", 1},
        TValueCase{"Exponent", u"1.5e2", 150}, TValueCase{"NegativeExponent", u"2E-1", 0.2},
        TValueCase{"Underflow", u"1e-999", 0}, TValueCase{"Abs", u"Abs(-2.5)", 2.5},
        // Out of range is decided by the value, not by the sign of the exponent.
        TValueCase{"UnderflowWithoutExponent", zerosAfterPoint(u"1"), 0},
        TValueCase{"UnderflowWithPositiveExponent", zerosAfterPoint(u"1e10"), 0},
        TValueCase{"ManyZerosScaledIntoRange", oneAndZeros(u"e-390"), 1e10},
        TValueCase{"LargestDouble", u"1.7976931348623157e308", 1.7976931348623157e308},
        TValueCase{"LargestDoubleFromAFraction", u"0.00017976931348623157e312", 1.7976931348623157e308},
        TValueCase{"SmallestNormalDouble", u"2.2250738585072014e-308", 2.2250738585072014e-308},
        TValueCase{"RoundHalfUp", u"Round(2.5)", 3}, TValueCase{"RoundHalfAwayFromZero", u"Round(-2.5)", -3},
        TValueCase{"RoundDown", u"Round(0.49)", 0}, TValueCase{"Trunc", u"Trunc(-2.7)", -2},
        TValueCase{"MinOfThree", u"Min(3, 1, 2)", 1}, TValueCase{"Max", u"MAX(3, 7)", 7},
        TValueCase{"Names", u"Price * Qty", 10}, TValueCase{"NameCase", u"PRICE + qty", 6.5},
        TValueCase{"CyrillicName", u"\u0426\u0435\u043d\u0430 * 2", 14},
        TValueCase{"Assignment", u"Result := Qty / 2", 2},
        TValueCase{"AssignmentKeywordCase", u"RESULT := 1", 1},
        TValueCase{"LastAssignmentWins", u"Result := 1; Result := 2", 2},
        TValueCase{"TrailingSemicolon", u"Result := 1;", 1},
        TValueCase{"EmptyStatements", u"Result := 3;;", 3},
        TValueCase{"IfFirstBranch",
                   u"if (Qty > 3) then Result := 1 else if (Qty > 1) then Result := 2 else then "
                   u"Result := 3",
                   1},
        TValueCase{"IfSecondBranch",
                   u"if (Qty > 5) then Result := 1 else if (Qty > 1) then Result := 2 else then "
                   u"Result := 3",
                   2},
        TValueCase{"IfElseBranch",
                   u"if (Zero) then Result := 1 else if (Zero) then Result := 2 else Result := 3", 3},
        TValueCase{"TemplateOnLines", u"if (Qty = 4) then\r\n  Result := 10\r\nelse then\r\n  Result := 20  ",
                   10},
        TValueCase{"SemicolonBeforeElse", u"if (0) then Result := 1; else Result := 2;", 2},
        TValueCase{"NestedIf", u"if (1) then if (0) then Result := 1 else Result := 5", 5},
        TValueCase{"KeywordsIgnoreCase", u"IF (1) THEN RESULT := 5 ELSE RESULT := 6", 5}),
    [](const testing::TestParamInfo<TValueCase> &info) { return std::string(info.param.name); });

// Positions count characters from 1, and an error at the end of the text points one past it: "(1 +
// 2" has six characters and reports 7.
struct TSyntaxCase {
    const char *name;
    QString formula;
    int position;
    // Stays null for most cases, which then need just some message; the range errors fix the exact
    // wording.
    const char *message = nullptr; // checked when given
};

class FormulaSyntaxErrors : public testing::TestWithParam<TSyntaxCase>
{
};

// The tree is never touched here: a failed parse is judged by its message and position alone.
TEST_P(FormulaSyntaxErrors, HaveMessageAndPosition)
{
    const TSyntaxCase &c = GetParam();
    const TFormulaParse parse = ParseFormula(c.formula);
    ASSERT_FALSE(parse.ok());
    EXPECT_FALSE(parse.Message.isEmpty());
    EXPECT_EQ(parse.Position, c.position) << parse.Message.toStdString();
    if (c.message) {
        EXPECT_EQ(parse.Message, QString::fromUtf8(c.message));
    }
}

// Wraps the digit 1 in the given number of parentheses, so nested(2) is "((1))".
QString nested(int levels)
{
    return QString(levels, u'(') + u'1' + QString(levels, u')');
}

// The position names the token that breaks the rule. In "1 < 2 < 3" it is the second comparison at
// 7, since comparisons do not chain. A wrong argument count points at the function name instead,
// so "Abs(1, 2)" reports 1. For the limits it is the first character too many: 4001 for the
// length, and 65 for the 65th parenthesis or sign.
INSTANTIATE_TEST_SUITE_P(
    Language, FormulaSyntaxErrors,
    testing::Values(
        TSyntaxCase{"Empty", "", 1}, TSyntaxCase{"Blank", "   ", 4},
        TSyntaxCase{"UnbalancedOpen", "(1 + 2", 7}, TSyntaxCase{"UnbalancedClose", "1 + 2)", 6},
        TSyntaxCase{"MissingOperand", "1 +", 4}, TSyntaxCase{"ElseWithoutIf", "else Result := 1", 1},
        TSyntaxCase{"ResultAlone", "Result :=", 10},
        TSyntaxCase{"BareTemplate",
                    "if ( ) then\r\n  Result := \r\nelse if ( ) then\r\n  Result := \r\nelse "
                    "then\r\n  Result :=  ",
                    6},
        TSyntaxCase{"ChainedComparison", "1 < 2 < 3", 7}, TSyntaxCase{"OtherAssignment", "Total := 1", 7},
        TSyntaxCase{"OtherAssignmentStatement", "Result := 1; Total := 2", 14},
        TSyntaxCase{"MissingSeparator", "Result := 1 Result := 2", 13}, TSyntaxCase{"TwoNumbers", "1 2", 3},
        TSyntaxCase{"ConditionWithoutParentheses", "if 1 then Result := 1", 4},
        TSyntaxCase{"MissingThen", "if (1) Result := 1", 8}, TSyntaxCase{"AbsTwoArguments", "Abs(1, 2)", 1},
        TSyntaxCase{"MinOneArgument", "Min(1)", 1}, TSyntaxCase{"DigitAfterPoint", "1.", 3},
        TSyntaxCase{"LocaleDecimal", "1,5", 2}, TSyntaxCase{"InvalidCharacter", "1 $ 2", 3},
        TSyntaxCase{"StringLiteral", "'a'", 1}, TSyntaxCase{"Nul", QString("1 +") + QChar(0) + "2", 4},
        TSyntaxCase{"LoneHighSurrogate", QString("Price") + QChar(0xD800) + "1", 6},
        TSyntaxCase{"LoneLowSurrogate", QString("1 + ") + QChar(0xDC00), 5},
        TSyntaxCase{"Overflow", "1e999", 1, "Number out of range"},
        TSyntaxCase{"OverflowWithNegativeExponent", QString::fromUtf16(oneAndZeros(u"e-10")), 1,
                    "Number out of range"},
        TSyntaxCase{"OverflowWithoutExponent", "2 + " + QString::fromUtf16(oneAndZeros(u"")), 5,
                    "Number out of range"},
        TSyntaxCase{"JustAboveLargestDouble", "1.8e308", 1, "Number out of range"},
        TSyntaxCase{"AboveLargestDoubleFromAFraction", "0.00018e312", 1, "Number out of range"},
        TSyntaxCase{"TooLong", QString(4001, u'1'), 4001}, TSyntaxCase{"TooDeep", nested(65), 65},
        TSyntaxCase{"TooManyUnary", QString(65, u'-') + "1", 65}),
    [](const testing::TestParamInfo<TSyntaxCase> &info) { return std::string(info.param.name); });

// The error table covers formulas just past the limits; this test covers the limits themselves, so
// a check that is off by one fails on one side or the other.
TEST(FormulaLimits, LongestAndDeepestFormulasParse)
{
    QString longest = QStringLiteral("1");
    // The length stays odd: it starts at 1 and grows by 2 up to 3999. That takes 1999 additions,
    // hence 2000 ones and the expected sum of 2000. The blank added afterwards fills the last
    // allowed character without changing the value.
    while (longest.size() < FormulaMaxLength - 1)
        longest += QStringLiteral("+1");
    longest += u' ';
    ASSERT_EQ(longest.size(), FormulaMaxLength);
    const TFormulaParse parse = ParseFormula(longest);
    ASSERT_TRUE(parse.ok()) << parse.Message.toStdString();
    EXPECT_DOUBLE_EQ(EvaluateFormula(*parse.Tree, variable).Value, 2000);

    const TFormulaParse deep = ParseFormula(nested(FormulaMaxDepth));
    ASSERT_TRUE(deep.ok()) << deep.Message.toStdString();
    EXPECT_DOUBLE_EQ(EvaluateFormula(*deep.Tree, variable).Value, 1);
}

// These formulas are valid as text and fail only when evaluated, apart from the one without an
// expected part. In "1e308 * 10" both literals fit a double but the product does not, and "if (0)
// then Result := 1" ends without Result ever being assigned.
TEST(FormulaEvaluationErrors, FailWithoutValue)
{
    struct {
        const char *formula;
        const char *part;
    } cases[] = {{"1/0", "Division"},
                 {"Unknown + 1", "Unknown"},
                 {"Value 1", nullptr}, // a blank splits the name: a syntax error, not a lookup
                 {"1e308 * 10", "range"},
                 {"if (0) then Result := 1", "Result"},
                 {"Qty / (Qty - 4)", "Division"}};
    for (const auto &c : cases) {
        const TFormulaParse parse = ParseFormula(QString::fromUtf8(c.formula));
        // A null part marks a formula that must already fail in the parser, so there is no tree to
        // evaluate and the rest of the pass is skipped.
        if (!c.part) {
            EXPECT_FALSE(parse.ok()) << c.formula;
            continue;
        }
        ASSERT_TRUE(parse.ok()) << c.formula;
        const TFormulaResult result = EvaluateFormula(*parse.Tree, variable);
        EXPECT_FALSE(result.Ok) << c.formula;
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.part))) << result.Message.toStdString();
    }
}

TEST(FormulaEvaluationErrors, NonFiniteVariableIsRefused)
{
    const TFormulaParse parse = ParseFormula(QStringLiteral("X + 1"));
    ASSERT_TRUE(parse.ok());
    // A lookup can return infinity even though literals cannot, so evaluation has to refuse it
    // rather than pass it on as a result.
    const auto infinite = [](const QString &) { return std::optional<double>(INFINITY); };
    EXPECT_FALSE(EvaluateFormula(*parse.Tree, infinite).Ok);
}

// Switching between two texts for three rows sets an expression six times but may parse only
// twice. Remembering just the latest text would not be enough, since each call replaces the one
// before.
TEST(TdxfExpressionExplorer, ParsesEachTextOnceAndRaisesPositionedErrors)
{
    TdxfExpressionExplorer explorer;
    explorer.OnGetVariable = variable;
    for (int row = 0; row < 3; ++row) {
        explorer.SetExpression(QStringLiteral("Price * Qty"));
        EXPECT_DOUBLE_EQ(explorer.Evaluate(), 10);
        explorer.SetExpression(QStringLiteral("Qty - 1"));
        EXPECT_DOUBLE_EQ(explorer.Evaluate(), 3);
    }
    EXPECT_EQ(explorer.ParseCount(), 2);

    // Setting a bad text must not throw, as this call stands outside the try block; the error
    // comes from Evaluate.
    explorer.SetExpression(QStringLiteral("Qty +"));
    try {
        explorer.Evaluate();
        FAIL() << "no error";
    } catch (const EFormulaError &e) {
        // The text has five characters and the missing operand is reported one past the end.
        EXPECT_EQ(e.position(), 6);
    }
    explorer.SetExpression(QStringLiteral("1/Zero"));
    try {
        explorer.Evaluate();
        FAIL() << "no error";
    } catch (const EFormulaError &e) {
        // Division by zero is found in evaluation, not at a place in the text, so the position is
        // 0, a value that syntax errors, counted from 1, do not use.
        EXPECT_EQ(e.position(), 0);
    }
}

} // namespace
