/*
 * Runs one untrusted layout package through a tree list's import in a throwaway folder and records
 * what changed on disk. ImportUntrustedPackage lays out the folder, takes a baseline once the
 * layout lists are loaded, drives the import with scripted dialog answers and compares the disk
 * with the baseline afterwards. LLVMFuzzerInitialize creates the QApplication before the first
 * input; LLVMFuzzerTestOneInput then makes one such run per input and traps when a result breaks a
 * promise.
 */
#include "tests/treelist/fuzz/QvlImportFuzz.h"

#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/window/DialogScript.h"
#include "treelist/layouts/TTreeListLayoutSource.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdint>

namespace
{

// The two names match the folders data/Global and data/Local that ImportUntrustedPackage creates,
// so change them together.
class SandboxTree : public TdxTreeList
{
public:
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
};

// A file that cannot be opened yields a marker text instead of an empty array, so a deleted file
// does not compare equal to an emptied one.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &file, const QByteArray &data)
{
    QFile f(file);
    // A failed open is silent here. For the canary it still shows, because the later comparison
    // then reads the marker text.
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Every file below the folder with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system entries are listed too, so a dropped dot file changes the snapshot. Empty
    // folders leave no trace in it.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1));
    }
    return files;
}

// Sets TMPDIR for its lifetime.
class ScopedTempDir
{
public:
    explicit ScopedTempDir(const QString &path) : m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        m_old = qgetenv("TMPDIR");
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~ScopedTempDir()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so this
    // flag decides whether the destructor restores or unsets.
    bool m_had;
    QByteArray m_old;
};

} // namespace

QvlImportOutcome ImportUntrustedPackage(const QByteArray &bytes, const QStringList &answers)
{
    QvlImportOutcome outcome;
    QTemporaryDir root;
    // Without a sandbox nothing is imported, and the default outcome passes the fuzzer's checks.
    if (!root.isValid())
        return outcome;
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    const QString global = root.filePath(QStringLiteral("data/Global"));
    const QString local = root.filePath(QStringLiteral("data/Local"));
    const QString canary = root.filePath(QStringLiteral("canary.txt"));
    QDir().mkpath(tmp);
    QDir().mkpath(global);
    QDir().mkpath(local);
    writeAll(canary, "canary\n");
    // One global and one local layout besides the default one.
    writeAll(
        global + QStringLiteral("/Layouts.ini"),
        "[View_Layout]\nCustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=Mine\nCustomLayoutItemFileName1=View_Layout_0001.qld\nLayoutItemCout=2\n");
    // Files exist for layouts 0001 and 0002 only; the default layout's entry names 0000, which is
    // not written.
    writeAll(global + QStringLiteral("/View_Layout_0001.qld"), "[mine]\n");
    writeAll(local + QStringLiteral("/Layouts.ini"),
             "[View_Layout]\nCustomLayoutItem0=Own\nCustomLayoutItemFileName0=View_Layout_0002.qld\n"
             "LayoutItemCout=1\n");
    writeAll(local + QStringLiteral("/View_Layout_0002.qld"), "[own]\n");
    const QString package = root.filePath(QStringLiteral("package.qvl"));
    writeAll(package, bytes);

    {
        // The inner block ends before TMPDIR is inspected, so files that the tree or the source
        // remove in their destructors do not count as left behind. Declared first, this object
        // restores TMPDIR last.
        ScopedTempDir watched(tmp);
        SandboxTree tree;
        tree.setObjectName(QStringLiteral("tlView"));
        tree.IniSectionName = QStringLiteral("View");
        tree.AddBand()->SetName(QStringLiteral("B0"));
        tree.CreateColumn()->SetName(QStringLiteral("a"));
        tree.LayoutFileName = QStringLiteral("Layouts.ini");
        int next = 100;
        // Counts 100, 101, 102 and so on instead of drawing random numbers, so that an input gives
        // the same run each time.
        tree.LayoutStore.Random = [next]() mutable { return next++; };
        QString applied;
        tree.LoadLayoutList(global, QStringLiteral("View"), applied, QStringLiteral("7"));
        // The baseline is read after LoadLayoutList, so anything the loading itself writes is not
        // blamed on the import.
        const QByteArray globalList = readAll(global + QStringLiteral("/Layouts.ini"));
        const QByteArray localList = readAll(local + QStringLiteral("/Layouts.ini"));
        const QMap<QString, QByteArray> before = snapshot(root.filePath(QStringLiteral("data")));

        TDialogScript script;
        // The answers go blindly to every dialog: a message without the button pressed is closed.
        script.OnProblem = {};
        // Queues 64 presses by cycling through the answers: with Yes and No, even i presses Yes
        // and odd i No. The empty check also keeps the modulo from dividing by zero.
        for (int i = 0; i < 64 && !answers.isEmpty(); ++i)
            script.Press(answers[i % answers.size()]);
        TTreeListLayoutSource source(&tree);
        outcome.opened = source.BeginImport(root.path(), QStringLiteral("package.qvl"));
        // A package that opens but fails CheckView is not imported, yet opened stays true.
        if (outcome.opened && source.CheckView()) {
            source.ImportAll();
            source.FinishImport();
        }
        source.ClearPackage();
        for (const TDialogRequest &shown : script.Shown())
            outcome.messages << shown.Message;

        outcome.listsUnchanged = readAll(global + QStringLiteral("/Layouts.ini")) == globalList &&
                                 readAll(local + QStringLiteral("/Layouts.ini")) == localList;
        outcome.layoutsUnchanged = snapshot(root.filePath(QStringLiteral("data"))) == before;
        for (const auto &row : tree.LayoutStore.Rows)
            if (!tree.LayoutStore.IsLocal(row.Name))
                outcome.globalNames << row.Name;
    }
    // The four entries are tmp, data, canary.txt and package.qvl; a fifth means that something was
    // written outside the data folder.
    outcome.canaryUntouched =
        readAll(canary) == "canary\n" &&
        QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 4;
    outcome.tempEmpty =
        QDir(tmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return outcome;
}

namespace
{
void require(bool condition)
{
    // The trap ends the process, which the fuzzer reports as a crash, and unlike assert it also
    // works with NDEBUG defined.
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QvlImportOutcome outcome =
        ImportUntrustedPackage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    require(outcome.canaryUntouched);
    require(outcome.tempEmpty);
    // Only an opened package may change the lists or layouts; a refused one must leave both as
    // they were.
    require(outcome.opened || (outcome.listsUnchanged && outcome.layoutsUnchanged));
    return 0;
}
