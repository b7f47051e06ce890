#include "TestPaths.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/core/fuzz/TarReaderFuzz.h"

namespace
{

// The fuzzer's seed corpus, read as ordinary input: the GNU tar seeds read whole, every damaged
// seed ends with an error, none crashes.
TEST(TarFuzzCorpus, SeedsReadOrFailCleanly)
{
    const QDir corpus(SORVATH_TAR_CORPUS);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 8);
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        const TarReadOutcome outcome = ReadUntrustedArchive(data.constData(), size_t(data.size()));
        if (name.startsWith("gnu-ustar")) {
            EXPECT_TRUE(outcome.error.isEmpty()) << name.toStdString() << ": " << outcome.error.toStdString();
            EXPECT_EQ(outcome.entries, 9) << name.toStdString();
        } else if (name == "empty") {
            EXPECT_TRUE(outcome.error.isEmpty());
            EXPECT_EQ(outcome.entries, 0);
        } else {
            EXPECT_FALSE(outcome.error.isEmpty()) << name.toStdString() << " was read without error";
        }
    }
}

} // namespace
