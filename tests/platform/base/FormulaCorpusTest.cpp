#include "TestPaths.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/platform/fuzz/FormulaFuzz.h"

namespace
{

// The fuzzer's seed corpus, run as ordinary input: every "ok-" seed gives a value, every "err-"
// seed fails with a message, and none breaks a promise the fuzzer checks.
TEST(FormulaFuzzCorpus, SeedsEvaluateOrFailCleanly)
{
    const QDir corpus(SORVATH_FORMULA_CORPUS);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 16);
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        const FormulaRunOutcome outcome = RunUntrustedFormula(data.constData(), size_t(data.size()));
        if (name.startsWith(QLatin1String("ok-"))) {
            EXPECT_TRUE(outcome.evaluated) << name.toStdString() << ": " << outcome.message.toStdString();
        } else {
            EXPECT_FALSE(outcome.evaluated) << name.toStdString() << " gave " << outcome.value;
            EXPECT_FALSE(outcome.message.isEmpty()) << name.toStdString();
        }
    }
}

} // namespace
