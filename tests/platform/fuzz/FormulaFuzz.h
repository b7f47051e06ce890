// Parses and evaluates untrusted bytes as a UTF-8 formula over a fixed variable table, as the
// fuzzer and the seed-corpus test do. A broken promise of the evaluator (an error position outside
// 1 to length + 1, an error without message, a non-finite value) traps.
#pragma once

#include <QString>
#include <cstddef>

struct FormulaRunOutcome {
    bool parsed = false;
    bool evaluated = false;
    double value = 0;
    int position = 0; // of the syntax error
    QString message;
};

FormulaRunOutcome RunUntrustedFormula(const char *data, std::size_t size);
