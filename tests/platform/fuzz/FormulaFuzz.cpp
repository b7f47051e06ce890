/*
 * Runs arbitrary bytes through the formula parser and evaluator and traps when a result breaks a
 * rule: a failure carries a message, a parse error also a position within the text, a success a
 * finite number. libFuzzer enters through LLVMFuzzerTestOneInput, which drops the outcome that
 * RunUntrustedFormula returns.
 */
#include "tests/platform/fuzz/FormulaFuzz.h"

#include "platform/base/TdxfExpressionExplorer.h"

#include <cmath>
#include <cstdint>

namespace
{

std::optional<double> fixedVariable(const QString &name)
{
    static const std::pair<const char16_t *, double> table[] = {{u"price", 12.5}, {u"qty", 4},  {u"zero", 0},
                                                                {u"big", 1e300},  {u"neg", -3}, {u"red", 14},
                                                                {u"green", 24}};
    for (const auto &[key, value] : table)
        if (name.compare(QStringView(key), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

void require(bool condition)
{
    // The trap stays in builds where NDEBUG would remove an assert.
    if (!condition)
        __builtin_trap();
}

} // namespace

FormulaRunOutcome RunUntrustedFormula(const char *data, std::size_t size)
{
    FormulaRunOutcome outcome;
    const QString text = QString::fromUtf8(data, qsizetype(size));
    const TFormulaParse parse = ParseFormula(text);
    if (!parse.ok()) {
        // Positions count from 1 in the decoded text, not in bytes; size + 1 is just past the end,
        // so an empty text allows 1.
        require(parse.Position >= 1 && parse.Position <= text.size() + 1);
        require(!parse.Message.isEmpty());
        outcome.position = parse.Position;
        outcome.message = parse.Message;
        return outcome;
    }
    outcome.parsed = true;
    const TFormulaResult result = EvaluateFormula(*parse.Tree, fixedVariable);
    if (result.Ok) {
        // 1e300 times itself overflows a double; such a result has to arrive as a failure, not as
        // infinity.
        require(std::isfinite(result.Value));
        outcome.evaluated = true;
        outcome.value = result.Value;
    } else {
        require(!result.Message.isEmpty());
        outcome.message = result.Message;
    }
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RunUntrustedFormula(reinterpret_cast<const char *>(data), size);
    return 0;
}
