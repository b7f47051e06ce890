#include "TestPaths.h"
#include <gtest/gtest.h>

#include "tests/treelist/fuzz/TreeFilterFuzz.h"
#include "treelist/QelTreeList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

// The fuzzer's seed corpus, read as ordinary input. A seed is named ok-<count>-<added>-... (read with
// that FilterCriteriaCount, adding that many criteria) or bad-<count>-... (refused).
TEST(TreeFilterFuzzCorpus, SeedsReadOrAreRefusedCleanly)
{
    const QDir corpus(SORVATH_TREEFILTER_CORPUS);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 20);
    // The data folder sits inside a watched folder, beside a canary file.
    QTemporaryDir watched;
    ASSERT_TRUE(watched.isValid());
    const QString canary = watched.filePath("canary.txt");
    {
        QFile f(canary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("canary");
    }
    ASSERT_TRUE(QDir(watched.path()).mkdir("data"));
    QTemporaryDir folder(watched.filePath("data/XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    TQelTreeList tree, reread;
    PrepareFilterTree(tree);
    PrepareFilterTree(reread);
    int good = 0, bad = 0;
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        const QStringList parts = name.split(u'-');
        ASSERT_GE(parts.size(), 3) << name.toStdString();
        bool whole = false;
        const int count = parts[1].toInt(&whole);
        ASSERT_TRUE(whole) << name.toStdString();
        const TreeFilterOutcome outcome = LoadUntrustedFilter(tree, reread, data, count, folder.path());
        EXPECT_TRUE(outcome.promisesKept) << name.toStdString() << ": " << outcome.error.toStdString();
        if (parts[0] == QLatin1String("ok")) {
            ++good;
            EXPECT_TRUE(outcome.loaded) << name.toStdString() << ": " << outcome.error.toStdString();
            EXPECT_EQ(outcome.criteria, 1 + parts[2].toInt()) << name.toStdString();
        } else {
            ++bad;
            ASSERT_EQ(parts[0], QLatin1String("bad")) << name.toStdString();
            EXPECT_FALSE(outcome.loaded) << name.toStdString() << " was read without error";
        }
        // The seed is also well-behaved under the other counts the fuzzer tries.
        for (int other = 0; other <= 3; ++other)
            EXPECT_TRUE(LoadUntrustedFilter(tree, reread, data, other, folder.path()).promisesKept)
                << name.toStdString() << " with count " << other;
    }
    EXPECT_GE(good, 6);
    EXPECT_GE(bad, 12);
    // Only the two layout files the harness writes are there; the canary is untouched.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"again.qld", "layout.qld"}));
    EXPECT_EQ(QDir(watched.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"canary.txt", "data"}));
    QFile f(canary);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "canary");
}

} // namespace
