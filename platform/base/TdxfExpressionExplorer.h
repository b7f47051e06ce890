// The expression evaluator of calculated columns: a formula parsed once into a tree, then
// evaluated per row over a variable lookup. One numeric result; no strings, loops or calls out.
//
//   formula    := statements | expression
//   statements := statement { ";" [statement] }
//   statement  := "if" "(" expr ")" "then" statement { [";"] "else" "if" "(" expr ")" "then" statement }
//                 [ [";"] "else" ["then"] statement ]
//               | "Result" ":=" expr
//   expr       := or;  precedence low to high: or, and, not, = <> < <= > >= (not chained), + -, * /,
//                 unary + -
//   primary    := number | name | "(" expr ")" | Abs(x) | Round(x) | Trunc(x) | Min(x, y, ...) | Max(...)
//
// Keywords and function names ignore case; a number is digits with an optional "." fraction and
// exponent, never a locale form; a name is a letter or "_" followed by letters, digits and "_".
// A condition is true when non-zero; comparisons give 1 or 0; "and" and "or" stop at the first
// operand that decides. Round is half away from zero.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/SysUtils.h"

inline constexpr int FormulaMaxLength = 4000;
inline constexpr int FormulaMaxDepth = 64;

// A formula that does not parse or cannot be evaluated. Position is the 1-based character (UTF-16
// unit) where a syntax error was found, from 1 to the text's length + 1; 0 for evaluation errors.
class EFormulaError : public Exception
{
public:
    EFormulaError(QString message, int position) : Exception(std::move(message)), m_position(position) {}
    int position() const noexcept { return m_position; }

private:
    int m_position;
};

// The parsed form of a formula; shared read-only by every evaluation.
class TFormulaTree;

struct TFormulaParse {
    std::shared_ptr<const TFormulaTree> Tree; // none when the text does not parse
    QString Message;
    int Position = 0;
    bool ok() const { return Tree != nullptr; }
};

// The value of a name, none when the name is unknown. May throw; the exception reaches the caller
// of the evaluation.
using TFormulaLookup = std::function<std::optional<double>(const QString &name)>;

struct TFormulaResult {
    bool Ok = false;
    double Value = 0;
    QString Message; // why the evaluation failed
};

TFormulaParse ParseFormula(const QString &text);
// Unknown name, division by zero, an unassigned Result and a non-finite value are errors.
TFormulaResult EvaluateFormula(const TFormulaTree &tree, const TFormulaLookup &lookup);

// The evaluator object of a view: the expression text and the variable lookup. Each distinct text
// is parsed once and its tree kept, so switching between the formulas of several columns parses
// nothing again.
class TdxfExpressionExplorer
{
public:
    TdxfExpressionExplorer();
    ~TdxfExpressionExplorer();

    // Only "." is a decimal point of the language.
    QChar DecimalPoint() const { return u'.'; }

    const QString &Expression() const { return m_expression; }
    void SetExpression(const QString &text);

    TFormulaLookup OnGetVariable;

    // The value of the expression; raises EFormulaError for a syntax or evaluation error.
    double Evaluate();
    // The parse of the current expression (parsed on first use).
    const TFormulaParse &Parsed();
    // How many texts this evaluator has parsed.
    int ParseCount() const { return m_parseCount; }

private:
    QString m_expression;
    std::shared_ptr<const TFormulaParse> m_current;
    QHash<QString, std::shared_ptr<const TFormulaParse>> m_parsed;
    int m_parseCount = 0;
};
