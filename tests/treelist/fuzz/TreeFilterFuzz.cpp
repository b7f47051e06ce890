/*
 * Puts untrusted bytes into a layout file as its filter text, loads that into a tree list and
 * judges the result. A refused load must give an error and leave the criteria alone; an accepted
 * one must survive being saved and read into a second tree. Both trees go through
 * PrepareFilterTree once and are then reused, since LoadUntrustedFilter resets their criteria
 * itself.
 */
#include "tests/treelist/fuzz/TreeFilterFuzz.h"

#include "columns/typed/QelColumns.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace
{

// Flattens the criteria into one string, so that comparing two lists is a string comparison that
// also covers their order. Control characters separate entries, fields and values.
QString dumpFilterValues(const TQelTreeFilterValues &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const auto &e = list.At(i);
        out << e.Key + u'\x1f' + e.Content->Text + u'\x1f' + e.Content->ColumnName + u'\x1f' +
                   QString::number(e.Content->ColumnIndex) + u'\x1f' + e.Content->Values.join(u'\x1e');
    }
    return out.join(u'\x1d');
}

bool writeFilterFuzzFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Call this once per tree, because each call creates three more columns. The tree that is loaded
// and the one that rereads need the same columns for their criteria to compare equal.
void PrepareFilterTree(TQelTreeList &tree)
{
    for (const char *name : {"colName", "colSerial", "colCode"}) {
        auto *column = new QelTreelistColumn(&tree);
        column->setObjectName(QString::fromLatin1(name));
        column->SetDisableFilter(false);
    }
    tree.Filter.SetActive(true);
}

TreeFilterOutcome LoadUntrustedFilter(TQelTreeList &tree, TQelTreeList &reread, const QByteArray &filter,
                                      int count, const QString &folder)
{
    TreeFilterOutcome outcome;
    tree.FilterValues.Clear();
    // This criterion shows whether a refused load disturbs existing ones. An accepted load adds to
    // it, so the corpus test expects 3 criteria from a seed that adds 2.
    tree.FilterValues.Add(QStringLiteral("KEEP"), QStringLiteral("k"), {QStringLiteral("k")}, 1,
                          QStringLiteral("colSerial"));
    const QString before = dumpFilterValues(tree.FilterValues);
    const QString path = folder + QStringLiteral("/layout.qld");
    // The bytes go in unescaped after the count, so line breaks in them can start further keys or
    // sections.
    const QByteArray file =
        "[Band0]\r\nCaption=Kept\r\n[FILTER_INFO]\r\nFilterCriteriaCount=" + QByteArray::number(count) +
        "\r\nFilter=" + filter + "\r\n";
    if (!writeFilterFuzzFile(path, file))
        return outcome;
    outcome.loaded = tree.LoadFilterFromFile(path, &outcome.error);
    outcome.criteria = tree.FilterValues.Count();
    // Reading never writes the layout file.
    QFile read(path);
    const bool fileKept = read.open(QIODevice::ReadOnly) && read.readAll() == file;
    if (!outcome.loaded) {
        outcome.promisesKept =
            fileKept && !outcome.error.isEmpty() && dumpFilterValues(tree.FilterValues) == before;
        return outcome;
    }
    bool inRange = true;
    for (int i = 0; i < tree.FilterValues.Count(); ++i) {
        // An index equal to ColumnCount() is already out of range.
        const int index = tree.FilterValues.At(i).Content->ColumnIndex;
        inRange = inRange && index >= 0 && index < tree.ColumnCount();
    }
    // Written again and read into another tree list, the criteria are the same.
    const QString again = folder + QStringLiteral("/again.qld");
    // The folder is reused between runs, so an old file could otherwise pass for the result of
    // this save.
    QFile::remove(again);
    tree.SaveFilterToFile(again);
    // Loading adds to the list, so criteria left from the previous run would make the two dumps
    // differ.
    reread.FilterValues.Clear();
    QString error;
    const bool readAgain = reread.LoadFilterFromFile(again, &error);
    outcome.promisesKept = fileKept && inRange && readAgain &&
                           dumpFilterValues(reread.FilterValues) == dumpFilterValues(tree.FilterValues);
    return outcome;
}

// The entry points only in the fuzz target: the test program holds other harnesses beside this one.
#ifdef SORVATH_FUZZ_TREEFILTER
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never deleted, so it lasts until the process ends.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Saving syncs the file: a folder in memory keeps the runs fast.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/treefilter-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/treefilter-fuzz-XXXXXX"));
    static TQelTreeList *trees = [] {
        auto *t = new TQelTreeList[2];
        PrepareFilterTree(t[0]);
        PrepareFilterTree(t[1]);
        return t;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The count is not taken from the input; the same bytes are tried with 0, 1, 2 and 3.
    for (int count = 0; count <= 3; ++count)
        if (!LoadUntrustedFilter(trees[0], trees[1], bytes, count, folder.path()).promisesKept)
            std::abort();
    return 0;
}
#endif
