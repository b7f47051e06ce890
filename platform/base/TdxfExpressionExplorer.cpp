/*
 * Turns formula text into a number in two stages: ParseFormula splits the whole text into tokens
 * and builds a node tree by recursive descent, and EvaluateFormula walks that tree, asking a
 * lookup for the names it reaches. Nodes sit in one vector and refer to each other by index,
 * children stored before their parent, so the root comes last. Errors travel inside as
 * TSyntaxError or TEvalError and become result fields in those two functions.
 * TdxfExpressionExplorer keeps parsed formulas by their text, so repeated evaluation skips the
 * parsing, and reports failures as EFormulaError.
 */
#include "platform/base/TdxfExpressionExplorer.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace
{

enum class TTok { Number, Name, Op, End };

struct TToken {
    TTok Kind = TTok::End;
    QString Text; // the name or the operator
    double Value = 0;
    int Pos = 0; // 1-based
};

// Raised while splitting or parsing the text, where the offending place is known. Evaluation works
// on the tree, which keeps no positions, so TEvalError has a message alone.
struct TSyntaxError {
    QString Message;
    int Position;
};

struct TEvalError {
    QString Message;
};

// Assign, If and Sequence are run by TEvaluator::execute for their effect; the other kinds yield a
// number through TEvaluator::value.
enum class TNodeKind { Number, Name, Neg, Not, Binary, Compare, And, Or, Call, Assign, If, Sequence };
enum class TFunc { Abs, Min, Max, Round, Trunc };

struct TNode {
    TNodeKind Kind;
    QChar Op;     // Binary: + - * /; Compare: = # < l > g (# <>, l <=, g >=)
    TFunc Func{}; // Call
    double Value = 0;
    QString Name;
    std::vector<int> Kids; // If: condition, branch pairs, then the else branch when Odd
};

bool isNameStart(char32_t c)
{
    return c == U'_' || QChar::isLetter(c);
}

bool isNamePart(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The power of ten of the first significant digit of a number literal (digits, an optional point
// and digits, an optional exponent) that is not zero; the exponent saturates far beyond any double.
qint64 leadingPowerOfTen(const QByteArray &literal)
{
    constexpr qint64 kSaturated = 1'000'000'000;
    qsizetype i = 0;
    const qsizetype n = literal.size();
    qint64 power = 0;
    bool significant = false, fraction = false;
    // Digits before the point raise the power once a nonzero one was seen, so "123.4" gives 2 and
    // leading zeros do not count. After the point each digit lowers it until the first nonzero
    // one, so "0.00123" gives -3.
    for (; i < n && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        if (literal[i] == '.') {
            fraction = true;
            continue;
        }
        if (!fraction) {
            if (significant)
                ++power;
            else if (literal[i] != '0')
                significant = true;
        } else if (!significant) {
            --power;
            significant = literal[i] != '0';
        }
    }
    qint64 exponent = 0;
    bool negative = false;
    if (i < n) {
        ++i;
        if (i < n && (literal[i] == '+' || literal[i] == '-'))
            negative = literal[i++] == '-';
        // Capping at each digit keeps an exponent of any length from overflowing: the largest
        // intermediate value is about ten times the cap, which fits 64 bits.
        for (; i < n; ++i)
            exponent = std::min(kSaturated, exponent * 10 + (literal[i] - '0'));
    }
    return power + (negative ? -exponent : exponent);
}

// Splits the text into tokens; the first character that cannot start a token is an error.
std::vector<TToken> lex(const QString &text)
{
    std::vector<TToken> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const int pos = int(i) + 1;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (isAsciiDigit(c)) {
            qsizetype j = i;
            while (j < n && isAsciiDigit(text[j]))
                ++j;
            if (j < n && text[j] == u'.') {
                // A point needs a digit on both sides: "1." is refused at position 3, and ".5"
                // fails because a point cannot start a token.
                ++j;
                if (j >= n || !isAsciiDigit(text[j]))
                    throw TSyntaxError{QStringLiteral("Digit expected after the decimal point"), int(j) + 1};
                while (j < n && isAsciiDigit(text[j]))
                    ++j;
            }
            // The exponent is taken only when a digit follows the "e" and its optional sign.
            // Otherwise the "e" is left to start a name, so "2else" splits into the number 2 and
            // the keyword else.
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                if (k < n && isAsciiDigit(text[k])) {
                    j = k;
                    while (j < n && isAsciiDigit(text[j]))
                        ++j;
                }
            }
            const QByteArray digits = text.mid(i, j - i).toLatin1();
            double value = 0;
            // std::from_chars ignores the locale, so the point is the decimal separator on every
            // host.
            const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(),
                                                      value, std::chars_format::general);
            // The same error code covers both ends of the range and leaves the value unset, so the
            // size is judged from the literal: "1e400" has power 400 and is refused, "1e-400" has
            // power -400 and becomes 0.
            if (error == std::errc::result_out_of_range) {
                // Too small a value reads as 0; too large a one is refused.
                if (leadingPowerOfTen(digits) >= 0)
                    throw TSyntaxError{QStringLiteral("Number out of range"), pos};
                value = 0;
            } else if (error != std::errc() || end != digits.constData() + digits.size()) {
                throw TSyntaxError{QStringLiteral("Invalid number"), pos};
            }
            tokens.push_back({TTok::Number, {}, value, pos});
            i = j;
            continue;
        }
        char32_t code = c.unicode();
        qsizetype width = 1;
        // Letters outside the basic plane take two UTF-16 units and are classified as one code
        // point. Half a pair has no code point to classify and is refused.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        } else if (c.isSurrogate()) {
            throw TSyntaxError{QStringLiteral("Invalid character"), pos};
        }
        if (isNameStart(code)) {
            qsizetype j = i + width;
            while (j < n) {
                char32_t part = text[j].unicode();
                qsizetype w = 1;
                if (text[j].isHighSurrogate() && j + 1 < n && text[j + 1].isLowSurrogate()) {
                    part = QChar::surrogateToUcs4(text[j], text[j + 1]);
                    w = 2;
                } else if (text[j].isSurrogate()) {
                    throw TSyntaxError{QStringLiteral("Invalid character"), int(j) + 1};
                }
                if (!isNamePart(part))
                    break;
                j += w;
            }
            tokens.push_back({TTok::Name, text.mid(i, j - i), 0, pos});
            i = j;
            continue;
        }
        // Two-character operators are tried before single ones, or "<=" would split into "<" and
        // "=". At the last character the slice is one unit long and matches none of them.
        const QStringView two = QStringView(text).mid(i, 2);
        if (two == u":=" || two == u"<>" || two == u"<=" || two == u">=") {
            tokens.push_back({TTok::Op, two.toString(), 0, pos});
            i += 2;
            continue;
        }
        if (QStringView(u"()+-*/=<>,;").contains(c)) {
            tokens.push_back({TTok::Op, QString(c), 0, pos});
            ++i;
            continue;
        }
        throw TSyntaxError{QStringLiteral("Invalid character"), pos};
    }
    // This closing token is relied on by peek and next, which stop at it instead of running past
    // the vector.
    tokens.push_back({TTok::End, {}, 0, int(n) + 1});
    return tokens;
}

bool isKeyword(const TToken &t, QStringView word)
{
    return t.Kind == TTok::Name && t.Text.compare(word, Qt::CaseInsensitive) == 0;
}

// "result" and the function names are not reserved, so in an expression they can be read as
// ordinary names through the lookup.
bool isReserved(const TToken &t)
{
    for (QStringView word : {u"if", u"then", u"else", u"and", u"or", u"not"})
        if (isKeyword(t, word))
            return true;
    return false;
}

QString describe(const TToken &t)
{
    return t.Kind == TTok::End ? QStringLiteral("end of formula")
                               : QLatin1Char('"') + t.Text + QLatin1Char('"');
}

} // namespace

// Statements tells the evaluator how to treat the root: run it as a Sequence and take the assigned
// Result, or compute it directly as an expression.
class TFormulaTree
{
public:
    std::vector<TNode> Nodes;
    int Root = -1;
    bool Statements = false;
};

namespace
{

class TParser
{
public:
    // The whole text is split here, before any grammar is checked, so a bad character near the end
    // is reported ahead of an earlier grammar error. The constructor can therefore throw.
    explicit TParser(const QString &text) : m_tokens(lex(text)) {}

    std::shared_ptr<TFormulaTree> parse()
    {
        m_tree = std::make_shared<TFormulaTree>();
        const TToken &first = peek();
        // "result" opens a statement only when ":=" follows, so "Result + 1" is still an
        // expression that looks the name up.
        const bool statements =
            isKeyword(first, u"if") || (isKeyword(first, u"result") && peek(1).Text == u":=");
        m_tree->Statements = statements;
        if (statements) {
            TNode seq{TNodeKind::Sequence, {}, {}, 0, {}, {}};
            std::vector<int> items;
            items.push_back(statement());
            while (peek().Kind == TTok::Op && peek().Text == u";") {
                next();
                // Empty statements are skipped, which allows a trailing ";" and runs such as
                // "Result := 1;;".
                if (peek().Kind != TTok::End && !(peek().Kind == TTok::Op && peek().Text == u";"))
                    items.push_back(statement());
            }
            if (peek().Kind != TTok::End)
                fail(QStringLiteral("\";\" expected before %1").arg(describe(peek())), peek());
            seq.Kids = std::move(items);
            m_tree->Root = add(std::move(seq));
        } else {
            m_tree->Root = expression();
            // Checked before the general message so that "x := 1" is told why it fails rather than
            // just that ":=" was unexpected.
            if (peek().Kind == TTok::Op && peek().Text == u":=")
                fail(QStringLiteral("Only Result can be assigned"), peek());
            if (peek().Kind != TTok::End)
                fail(QStringLiteral("Unexpected %1").arg(describe(peek())), peek());
        }
        return m_tree;
    }

private:
    const TToken &peek(int ahead = 0) const
    {
        // Looking past the end yields the End token, whose empty text equals no operator, so
        // callers can test peek(1) without a bounds check.
        const size_t at = std::min(m_at + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[at];
    }
    // Returns the token being left, not the new one. The reference stays valid because the token
    // vector does not change after construction.
    const TToken &next()
    {
        const TToken &t = m_tokens[m_at];
        if (m_at + 1 < m_tokens.size())
            ++m_at;
        return t;
    }
    [[noreturn]] static void fail(const QString &message, const TToken &at)
    {
        throw TSyntaxError{message, at.Pos};
    }
    bool atOp(QStringView op) const { return peek().Kind == TTok::Op && peek().Text == op; }
    void expectOp(QStringView op)
    {
        if (!atOp(op))
            fail(QStringLiteral("\"%1\" expected").arg(op), peek());
        next();
    }
    void expectKeyword(QStringView word)
    {
        if (!isKeyword(peek(), word))
            fail(QStringLiteral("\"%1\" expected").arg(word), peek());
        next();
    }
    // Returns an index rather than a pointer, since a later push_back may move the nodes.
    int add(TNode node)
    {
        m_tree->Nodes.push_back(std::move(node));
        return int(m_tree->Nodes.size()) - 1;
    }
    // The nesting level just entered, refused past the limit.
    void checkDepth(const TToken &at)
    {
        // Callers raise m_depth first, so exactly FormulaMaxDepth levels pass. This bounds the
        // parser's recursion; the rollback objects lower the count again on return and on a throw.
        // A flat chain such as a + b + c adds no level here although its tree grows deeper to the
        // left, and there the text length is the limit.
        if (m_depth > FormulaMaxDepth)
            fail(QStringLiteral("Formula is nested deeper than %1 levels").arg(FormulaMaxDepth), at);
    }

    int statement()
    {
        const TToken &t = peek();
        if (isKeyword(t, u"if"))
            return ifStatement();
        if (isKeyword(t, u"result")) {
            next();
            expectOp(u":=");
            TNode assign{TNodeKind::Assign, {}, {}, 0, {}, {}};
            assign.Kids.push_back(expression());
            return add(std::move(assign));
        }
        if (t.Kind == TTok::Name && !isReserved(t) && peek(1).Text == u":=")
            fail(QStringLiteral("Only Result can be assigned"), t);
        fail(QStringLiteral("Statement expected instead of %1").arg(describe(t)), t);
    }

    int branch()
    {
        const QScopedValueRollback depth(m_depth, m_depth + 1);
        checkDepth(peek());
        return statement();
    }

    // Builds one flat node for a whole else-if chain, looping instead of recursing, so the chain's
    // length does not count as nesting. "if (a) then X else if (b) then Y else Z" stores the kids
    // a, X, b, Y, Z.
    int ifStatement()
    {
        TNode node{TNodeKind::If, {}, {}, 0, {}, {}};
        next(); // if
        for (;;) {
            expectOp(u"(");
            node.Kids.push_back(expression());
            expectOp(u")");
            expectKeyword(u"then");
            // A nested if inside the branch looks for "else" before this one does, so an "else"
            // belongs to the nearest if.
            node.Kids.push_back(branch());
            // A ";" may end the branch before its "else".
            const bool semicolonElse = atOp(u";") && isKeyword(peek(1), u"else");
            if (!isKeyword(peek(), u"else") && !semicolonElse)
                break;
            // A ";" without a following "else" is left in place, because parse() needs it to
            // separate statements.
            if (semicolonElse)
                next();
            next(); // else
            // Both words are consumed here, so the next round starts at the "(" of the new
            // condition.
            if (isKeyword(peek(), u"if")) {
                next();
                continue;
            }
            // A "then" directly after "else" is accepted and has no effect.
            if (isKeyword(peek(), u"then"))
                next();
            node.Kids.push_back(branch());
            break;
        }
        return add(std::move(node));
    }

    // Precedence follows the call chain from loosest to tightest: or, and, not, comparison, + and
    // -, * and /, sign, primary. So "a = 1 or b = 2" needs no parentheses.
    int expression() { return orExpr(); }

    int orExpr()
    {
        int left = andExpr();
        while (isKeyword(peek(), u"or")) {
            next();
            TNode node{TNodeKind::Or, {}, {}, 0, {}, {left}};
            node.Kids.push_back(andExpr());
            left = add(std::move(node));
        }
        return left;
    }

    int andExpr()
    {
        int left = notExpr();
        while (isKeyword(peek(), u"and")) {
            next();
            TNode node{TNodeKind::And, {}, {}, 0, {}, {left}};
            node.Kids.push_back(notExpr());
            left = add(std::move(node));
        }
        return left;
    }

    // Sits above comparison, so "not a = b" negates the whole comparison. For the same reason "1 +
    // not x" is refused: an operand of + cannot start with "not" unless it is parenthesised.
    int notExpr()
    {
        if (isKeyword(peek(), u"not")) {
            const QScopedValueRollback depth(m_depth, m_depth + 1);
            checkDepth(peek());
            next();
            TNode node{TNodeKind::Not, {}, {}, 0, {}, {}};
            node.Kids.push_back(notExpr());
            return add(std::move(node));
        }
        return comparison();
    }

    // Maps a token to the one-character code kept in TNode::Op; a null QChar means the token is no
    // comparison, which comparison() uses both to find its operator and to detect a second one.
    static QChar compareCode(const TToken &t)
    {
        if (t.Kind != TTok::Op)
            return {};
        if (t.Text == u"=" || t.Text == u"<" || t.Text == u">")
            return t.Text.at(0);
        if (t.Text == u"<>")
            return u'#';
        if (t.Text == u"<=")
            return u'l';
        if (t.Text == u">=")
            return u'g';
        return {};
    }

    int comparison()
    {
        int left = additive();
        const QChar op = compareCode(peek());
        if (op.isNull())
            return left;
        next();
        TNode node{TNodeKind::Compare, op, {}, 0, {}, {left}};
        node.Kids.push_back(additive());
        // "a < b < c" is refused instead of comparing the 0 or 1 of the first part with c; "(a <
        // b) = c" states that openly and passes.
        if (!compareCode(peek()).isNull())
            fail(QStringLiteral("Comparisons cannot be chained"), peek());
        return add(std::move(node));
    }

    int additive()
    {
        int left = multiplicative();
        // The loop makes the tree lean left, which subtraction and division depend on: "8 - 3 - 2"
        // is (8 - 3) - 2 = 3, not 7.
        while (atOp(u"+") || atOp(u"-")) {
            const QChar op = next().Text.at(0);
            TNode node{TNodeKind::Binary, op, {}, 0, {}, {left}};
            node.Kids.push_back(multiplicative());
            left = add(std::move(node));
        }
        return left;
    }

    int multiplicative()
    {
        int left = unary();
        while (atOp(u"*") || atOp(u"/")) {
            const QChar op = next().Text.at(0);
            TNode node{TNodeKind::Binary, op, {}, 0, {}, {left}};
            node.Kids.push_back(unary());
            left = add(std::move(node));
        }
        return left;
    }

    int unary()
    {
        // The sign applies to the next factor alone, so "-a * b" is (-a) * b and "a * -b" is
        // allowed. A plus adds no node, yet each sign counts as a level because it recurses.
        if (atOp(u"+") || atOp(u"-")) {
            const QScopedValueRollback depth(m_depth, m_depth + 1);
            checkDepth(peek());
            const bool negate = next().Text == u"-";
            const int operand = unary();
            if (!negate)
                return operand;
            TNode node{TNodeKind::Neg, {}, {}, 0, {}, {operand}};
            return add(std::move(node));
        }
        return primary();
    }

    static std::optional<TFunc> functionOf(const TToken &t)
    {
        static const std::pair<QStringView, TFunc> table[] = {{u"abs", TFunc::Abs},
                                                              {u"min", TFunc::Min},
                                                              {u"max", TFunc::Max},
                                                              {u"round", TFunc::Round},
                                                              {u"trunc", TFunc::Trunc}};
        for (const auto &[name, func] : table)
            if (isKeyword(t, name))
                return func;
        return std::nullopt;
    }

    int primary()
    {
        const TToken &t = peek();
        if (t.Kind == TTok::Number) {
            next();
            return add({TNodeKind::Number, {}, {}, t.Value, {}, {}});
        }
        if (atOp(u"(")) {
            const QScopedValueRollback depth(m_depth, m_depth + 1);
            checkDepth(t);
            next();
            // Parentheses leave no node of their own; the grouping survives in the shape of the
            // tree.
            const int inner = expression();
            expectOp(u")");
            return inner;
        }
        if (t.Kind == TTok::Name && !isReserved(t)) {
            const std::optional<TFunc> func = functionOf(t);
            // A function name is a call only with "(" behind it, so "min * 2" reads a variable
            // called min. Any other name before "(" becomes a plain Name, and the parenthesis is
            // then refused by whoever reads on.
            if (func && peek(1).Text == u"(") {
                const QScopedValueRollback depth(m_depth, m_depth + 1);
                checkDepth(t);
                const TToken &name = next();
                next(); // (
                TNode call{TNodeKind::Call, {}, *func, 0, name.Text, {}};
                call.Kids.push_back(expression());
                while (atOp(u",")) {
                    next();
                    call.Kids.push_back(expression());
                }
                expectOp(u")");
                // Arguments are counted after the closing parenthesis, but the error points at the
                // function name.
                const bool pair = *func == TFunc::Min || *func == TFunc::Max;
                if (pair && call.Kids.size() < 2)
                    fail(QStringLiteral("%1 takes two or more arguments").arg(name.Text), name);
                if (!pair && call.Kids.size() != 1)
                    fail(QStringLiteral("%1 takes one argument").arg(name.Text), name);
                return add(std::move(call));
            }
            next();
            return add({TNodeKind::Name, {}, {}, 0, t.Text, {}});
        }
        if (t.Kind == TTok::End)
            fail(QStringLiteral("Expression expected"), t);
        fail(QStringLiteral("Expression expected instead of %1").arg(describe(t)), t);
    }

    std::vector<TToken> m_tokens;
    size_t m_at = 0;
    int m_depth = 0;
    std::shared_ptr<TFormulaTree> m_tree;
};

// Holds references to the tree and the lookup, so both must outlive it. m_result starts empty and
// is not cleared by run(), hence one object per evaluation.
class TEvaluator
{
public:
    TEvaluator(const TFormulaTree &tree, const TFormulaLookup &lookup) : m_tree(tree), m_lookup(lookup) {}

    double run()
    {
        if (!m_tree.Statements)
            return value(m_tree.Root);
        execute(m_tree.Root);
        // Reached empty when no executed branch assigned, as with "if (0) then Result := 1".
        if (!m_result)
            throw TEvalError{QStringLiteral("Result is not assigned")};
        return *m_result;
    }

private:
    // Applied to looked-up values and arithmetic results, so infinity and NaN stop where they
    // arise. Literals are finite already, and sign, abs, round, trunc, min and max keep finite
    // input finite.
    static double finite(double v)
    {
        if (!std::isfinite(v))
            throw TEvalError{QStringLiteral("The value is out of range")};
        return v;
    }

    void execute(int index)
    {
        const TNode &node = m_tree.Nodes[size_t(index)];
        switch (node.Kind) {
        case TNodeKind::Sequence:
            for (int kid : node.Kids)
                execute(kid);
            return;
        case TNodeKind::Assign:
            // A later assignment replaces an earlier one; nothing ends the sequence early.
            m_result = value(node.Kids[0]);
            return;
        case TNodeKind::If: {
            // With five kids there are two pairs and the odd last kid is the else branch.
            // Conditions after the first nonzero one are not evaluated, so an unknown name in them
            // raises no error.
            const size_t pairs = node.Kids.size() / 2;
            for (size_t i = 0; i < pairs; ++i)
                if (value(node.Kids[2 * i]) != 0) {
                    execute(node.Kids[2 * i + 1]);
                    return;
                }
            if (node.Kids.size() % 2 == 1)
                execute(node.Kids.back());
            return;
        }
        default:
            return;
        }
    }

    double value(int index)
    {
        const TNode &node = m_tree.Nodes[size_t(index)];
        switch (node.Kind) {
        case TNodeKind::Number:
            return node.Value;
        case TNodeKind::Name: {
            // Without a lookup every name is unknown, while formulas made of literals still
            // evaluate.
            const std::optional<double> v = m_lookup ? m_lookup(node.Name) : std::nullopt;
            if (!v)
                throw TEvalError{QStringLiteral("Unknown name \"%1\"").arg(node.Name)};
            return finite(*v);
        }
        case TNodeKind::Neg:
            return -value(node.Kids[0]);
        case TNodeKind::Not:
            return value(node.Kids[0]) == 0 ? 1 : 0;
        case TNodeKind::And:
            // The right side is skipped when the left decides, so with x = 0 "x <> 0 and 10 / x >
            // 1" gives 0 instead of a division error. Any nonzero value counts as true, and the
            // result is 1 or 0.
            return value(node.Kids[0]) != 0 && value(node.Kids[1]) != 0 ? 1 : 0;
        case TNodeKind::Or:
            return value(node.Kids[0]) != 0 || value(node.Kids[1]) != 0 ? 1 : 0;
        case TNodeKind::Compare: {
            const double a = value(node.Kids[0]);
            const double b = value(node.Kids[1]);
            switch (node.Op.unicode()) {
            case u'=':
                // The bool becomes 1 or 0. Equality is exact, without tolerance: "0.1 + 0.2 = 0.3"
                // gives 0.
                return a == b;
            case u'#':
                return a != b;
            case u'<':
                return a < b;
            case u'l':
                return a <= b;
            case u'>':
                return a > b;
            default:
                return a >= b;
            }
        }
        case TNodeKind::Binary: {
            const double a = value(node.Kids[0]);
            const double b = value(node.Kids[1]);
            switch (node.Op.unicode()) {
            case u'+':
                return finite(a + b);
            case u'-':
                return finite(a - b);
            case u'*':
                return finite(a * b);
            default:
                // Tested before dividing so the message names the cause; otherwise finite() would
                // report a range error.
                if (b == 0)
                    throw TEvalError{QStringLiteral("Division by zero")};
                return finite(a / b);
            }
        }
        case TNodeKind::Call: {
            const double first = value(node.Kids[0]);
            switch (node.Func) {
            case TFunc::Abs:
                return std::fabs(first);
            case TFunc::Round:
                // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, whereas trunc turns
                // -2.7 into -2.
                return std::round(first);
            case TFunc::Trunc:
                return std::trunc(first);
            case TFunc::Min:
            case TFunc::Max: {
                double best = first;
                for (size_t i = 1; i < node.Kids.size(); ++i) {
                    const double v = value(node.Kids[i]);
                    best = node.Func == TFunc::Min ? std::min(best, v) : std::max(best, v);
                }
                return best;
            }
            }
            return first;
        }
        default:
            throw TEvalError{QStringLiteral("A statement is no value")};
        }
    }

    const TFormulaTree &m_tree;
    const TFormulaLookup &m_lookup;
    std::optional<double> m_result;
};

} // namespace

TFormulaParse ParseFormula(const QString &text)
{
    TFormulaParse parse;
    // Checked before any token is made, so the limit bounds the work and the tree depth of
    // everything after it. The position is that of the first character too many.
    if (text.size() > FormulaMaxLength) {
        parse.Message = QStringLiteral("The formula is longer than %1 characters").arg(FormulaMaxLength);
        parse.Position = FormulaMaxLength + 1;
        return parse;
    }
    try {
        // The parser is built inside the try because its constructor already throws on bad
        // characters. Tree is assigned once parse() returns, so a failed parse leaves it
        // untouched.
        TParser parser(text);
        parse.Tree = parser.parse();
    } catch (const TSyntaxError &error) {
        parse.Message = error.Message;
        parse.Position = error.Position;
    }
    return parse;
}

TFormulaResult EvaluateFormula(const TFormulaTree &tree, const TFormulaLookup &lookup)
{
    TFormulaResult result;
    try {
        result.Value = TEvaluator(tree, lookup).run();
        // Set after the value, so a throw leaves Ok unset. Exceptions of other types raised by the
        // lookup pass through to the caller.
        result.Ok = true;
    } catch (const TEvalError &error) {
        result.Message = error.Message;
    }
    return result;
}

TdxfExpressionExplorer::TdxfExpressionExplorer() = default;
TdxfExpressionExplorer::~TdxfExpressionExplorer() = default;

void TdxfExpressionExplorer::SetExpression(const QString &text)
{
    // Unchanged text keeps its parse. New text just drops the current one; parsing waits until
    // Parsed() is called, and the store of earlier formulas stays.
    if (text == m_expression && m_current)
        return;
    m_expression = text;
    m_current.reset();
}

// Failed parses are stored as well, so a faulty text is not parsed again on every call. Use the
// returned reference only until the text changes.
const TFormulaParse &TdxfExpressionExplorer::Parsed()
{
    if (!m_current) {
        auto found = m_parsed.constFind(m_expression);
        if (found == m_parsed.constEnd()) {
            // The trees of a view's few formulas are kept; a flood of texts starts the store afresh.
            if (m_parsed.size() >= 256)
                m_parsed.clear();
            // Counts real parses; formulas found in the store do not raise it.
            ++m_parseCount;
            found = m_parsed.insert(m_expression,
                                    std::make_shared<const TFormulaParse>(ParseFormula(m_expression)));
        }
        m_current = found.value();
    }
    return *m_current;
}

double TdxfExpressionExplorer::Evaluate()
{
    const TFormulaParse &parse = Parsed();
    if (!parse.ok())
        throw EFormulaError(parse.Message, parse.Position);
    // The tree is reused but the variables are asked for anew on each call, so changed values take
    // effect without setting the expression again.
    const TFormulaResult result = EvaluateFormula(*parse.Tree, OnGetVariable);
    // Position 0 marks an evaluation error, as positions in the text start at 1.
    if (!result.Ok)
        throw EFormulaError(result.Message, 0);
    return result.Value;
}
