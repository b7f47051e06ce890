// Layout packages: sharing a tree list's named layouts into a ".qvl" file through its header menu,
// importing one into another user's view, and refusing damaged or hostile packages without changing
// anything.
#include "TestPaths.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "core/archive/QelTar.h"
#include "core/archive/QelZStream.h"
#include "platform/base/IniFile.h"
#include "platform/window/DialogScript.h"
#include "treelist/QelTreeList.h"
#include "treelist/layouts/TLayoutSharing.h"
#include "treelist/layouts/TTreeListLayoutSource.h"

#include "tests/treelist/fuzz/QvlImportFuzz.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Gives the tree list fixed names for its two layout folders. makeUser creates folders with the
// same two names, so they have to be changed together.
class SharingTree : public TQelTreeList
{
public:
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
};

QByteArray readFile(const QString &file)
{
    QFile f(file);
    // A file that is missing or cannot be read gives an empty array, so a comparison with expected
    // content simply fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // On failure this returns from writeFile alone; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The entries of a package in archive order.
std::vector<std::pair<QString, QByteArray>> readPackage(const QString &file)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    // The archive reads through the inflater and the inflater through the file, so they are
    // declared in this order and destroyed in the reverse one.
    TZDecompressionStream inflater(&f);
    TTarArchive archive(&inflater);
    TTarDirRec entry;
    while (archive.FindNext(entry)) {
        // Each entry's content is read before FindNext moves on, since the compressed stream is
        // read once from front to back.
        QBuffer data;
        data.open(QIODevice::WriteOnly);
        archive.ReadStream(&data);
        entries.emplace_back(entry.EntryName, data.data());
    }
    return entries;
}

// A user's view: a tree list "tlView" inside a form "frmMain", its layouts below folder/Global and
// folder/Local, and TMPDIR pointed at a fresh folder that every test expects empty at its end.
class LayoutPackages : public ::testing::Test
{
protected:
    struct User {
        QString global, local;
        QWidget form;
        // Not owned through this pointer: the tree list is a child of form and is freed with it.
        SharingTree *tree = nullptr;
        QString globalList() const { return global + "/Layouts.ini"; }
        QString localList() const { return local + "/Layouts.ini"; }
        QStringList rows() const
        {
            // Gives the names as the store lists them. Those of local layouts carry the prefix
            // "[Local] ".
            QStringList out;
            for (const auto &r : tree->LayoutStore.Rows)
                out << r.Name;
            return out;
        }
    };

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // On Unix, Qt takes its folder for temporary files from TMPDIR. Pointing it at a folder of
        // the test's own makes leftover working files visible.
        watchedTmp = root.filePath("tmp");
        QDir().mkpath(watchedTmp);
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", watchedTmp.toLocal8Bit());
    }
    void TearDown() override
    {
        // The users and sources of a test are local variables and gone by now, so any entry still
        // here, hidden ones included, was left behind by a share or an import.
        EXPECT_TRUE(QDir(watchedTmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << QDir(watchedTmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
        qputenv("TMPDIR", m_oldTmp);
    }

    // Layouts of a user: global ones and local ones, name and file each.
    std::unique_ptr<User> makeUser(const QString &folder,
                                   const std::vector<std::pair<QString, QString>> &globals,
                                   const std::vector<std::pair<QString, QString>> &locals, int firstNumber)
    {
        auto u = std::make_unique<User>();
        u->global = root.filePath(folder + "/Global");
        u->local = root.filePath(folder + "/Local");
        QDir().mkpath(u->global);
        // Writes a list file in the form the store reads. One entry "Mine" gives
        // CustomLayoutItem0=Mine, CustomLayoutItemFileName0 with its file, and LayoutItemCout=1.
        // The spelling of that last key is part of the format; a list without it counts as
        // damaged.
        const auto list = [](const std::vector<std::pair<QString, QString>> &entries) {
            QByteArray text = "[View_Layout]\r\n";
            for (size_t n = 0; n < entries.size(); ++n)
                text += QStringLiteral("CustomLayoutItem%1=%2\r\nCustomLayoutItemFileName%1=%3\r\n")
                            .arg(n)
                            .arg(entries[n].first, entries[n].second)
                            .toUtf8();
            return text + "LayoutItemCout=" + QByteArray::number(qsizetype(entries.size())) + "\r\n";
        };
        // With no layouts given, no list file is written. The view then starts with nothing but
        // the "Default Layout" that loading adds.
        if (!globals.empty())
            writeFile(u->globalList(), list(globals));
        // Each layout file holds its own layout's name, with "local " before it for local ones, so
        // a test can tell from the content which layout ended up in which file.
        for (const auto &[name, file] : globals)
            writeFile(u->global + "/" + file, "[" + name.toUtf8() + "]\r\n");
        if (!locals.empty())
            writeFile(u->localList(), list(locals));
        for (const auto &[name, file] : locals)
            writeFile(u->local + "/" + file, "[local " + name.toUtf8() + "]\r\n");

        // The names of form and tree list together make the view name "frmMain.tlView", which an
        // import compares with the one in the package.
        u->form.setObjectName("frmMain");
        u->tree = new SharingTree;
        u->tree->setParent(&u->form);
        u->tree->setObjectName("tlView");
        // The header menu is opened on band 0, so there has to be a band.
        u->tree->SetShowBands(true);
        u->tree->AddBand()->Caption = "First";
        u->tree->CreateColumn()->Caption = "Col";
        u->tree->LayoutFileName = "Layouts.ini";
        u->tree->ShowLayoutFilter = true;
        // Replaces the random numbers by a count from firstNumber, so each run gives the same
        // result. The lambda is mutable because it counts in its own copy.
        u->tree->LayoutStore.Random = [firstNumber]() mutable { return firstNumber++; };
        QString applied;
        // Comes last, because it reads the files written above and relies on the properties set
        // before it. It can also change the list file, by adding the default layout.
        u->tree->LoadLayoutList(u->global, "View", applied, "7");
        return u;
    }

    static QAction *menuItem(User &u, const char *name)
    {
        // A made-up hit on the header of band 0 stands in for a real right click.
        TdxTreeListHitInfo hit;
        hit.hitType = htBand;
        hit.band = 0;
        // The menu is built at the first call and reused later. A null result means that it could
        // not be opened or has no item of that name, which is why several tests check it before
        // use.
        if (!u.tree->HeaderMenu() && !u.tree->HeaderMenuPress(hit, {5, 5}))
            return nullptr;
        // The popup need not stay open: its actions can still be found and triggered after it is
        // closed.
        u.tree->HeaderMenu()->close();
        return u.tree->HeaderMenu()->findChild<QAction *>(QString::fromLatin1(name));
    }

    QTemporaryDir root;
    QString watchedTmp;

private:
    QByteArray m_oldTmp;
};

TEST_F(LayoutPackages, SharingAllThenImportingIntoAnotherViewCarriesEveryLayout)
{
    // The global and the local layout have the same file name.
    auto a = makeUser("a", {{"Default Layout", "View_Layout_0000.qld"}, {"Wide", "View_Layout_0001.qld"}},
                      {{"Narrow", "View_Layout_0001.qld"}}, 10);
    const QString package = root.filePath("shared");
    {
        // The script answers the dialogs in the order in which its answers were given and records
        // what was shown.
        TDialogScript script;
        script.Enter(package); // the extension comes from the dialog
        ASSERT_NE(menuItem(*a, "mnuShareAllItems"), nullptr);
        menuItem(*a, "mnuShareAllItems")->trigger();
        // One dialog means that the file was asked for and no error message followed.
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "Save");
    }
    const QByteArray bytes = readFile(package + ".qvl");
    ASSERT_GE(bytes.size(), 2) << QDir(root.path()).entryList().join(" ").toStdString();
    EXPECT_EQ(quint8(bytes[0]), 0x78);
    EXPECT_EQ(quint8(bytes[1]), 0xDA); // the zlib header of level 9
    const auto entries = readPackage(package + ".qvl");
    QStringList names;
    for (const auto &e : entries)
        names << e.first;
    // The manifest comes first, then the global layouts, then the local one. As both kinds have a
    // file View_Layout_0001.qld, the second one to be packed is given "(2)".
    EXPECT_EQ(names, (QStringList{"MANIFEST.INI", "View_Layout_0000.qld", "View_Layout_0001.qld",
                                  "View_Layout_0001(2).qld"}));
    ASSERT_EQ(entries.size(), 4u);
    // The contents prove that the renamed entry is really the local file and not the global one
    // packed twice.
    EXPECT_EQ(entries[2].second, "[Wide]\r\n");
    EXPECT_EQ(entries[3].second, "[local Narrow]\r\n");
    TIniFile manifest(root.filePath("manifest.ini"));
    // Parses the manifest from the bytes of the package. The path given above is not one the test
    // writes to.
    manifest.SetText(QString::fromUtf8(entries[0].second));
    EXPECT_EQ(manifest.ReadString("MANIFEST_INFO", "ViewName", ""), "frmMain.tlView");
    EXPECT_EQ(manifest.ReadString("MANIFEST_INFO", "SectionName", ""), "View");
    EXPECT_EQ(manifest.ReadString("MANIFEST_INFO", "FileCount", ""), "3");
    EXPECT_FALSE(manifest.ReadString("MANIFEST_INFO", "CreatedOn", "").isEmpty());
    // The same number links the parts of the manifest: key File2 names the packed file, and
    // section File2 holds that layout's name and access.
    EXPECT_EQ(manifest.ReadString("MANIFEST_FILES", "File2", ""), "View_Layout_0001(2).qld");
    EXPECT_EQ(manifest.ReadString("File0", "Name", ""), "Default Layout");
    EXPECT_EQ(manifest.ReadString("File1", "Access", ""), "Global");
    EXPECT_EQ(manifest.ReadString("File2", "Name", ""), "Narrow");
    EXPECT_EQ(manifest.ReadString("File2", "Access", ""), "Local");

    // Another user of the same view: the default layout exists there and is overwritten on Yes.
    auto b = makeUser("b", {}, {}, 20);
    // This user was given no layouts but has the default one all the same. That is why the package
    // collides on exactly one name and a single Yes is needed.
    ASSERT_EQ(b->rows(), QStringList{"Default Layout"});
    {
        TDialogScript script;
        // The first answer goes to the file dialog, the second to the question about the existing
        // name.
        script.Enter(package + ".qvl").Press("Yes");
        menuItem(*b, "mnuImportItems")->trigger();
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[0].Title, "Import");
        EXPECT_EQ(script.Shown()[1].Message,
                  "An existing item with the name Default Layout was found.\r\n\r\nClick Yes to overwrite "
                  "it.\r\nClick No to save the new item as Default Layout(2).");
        // No answer left over means that the question really was asked.
        EXPECT_EQ(script.PendingAnswers(), 0);
    }
    EXPECT_EQ(b->rows(), (QStringList{"[Local] Narrow", "Default Layout", "Wide"}));
    EXPECT_EQ(readFile(b->global + "/View_Layout_0000.qld"), "[Default Layout]\r\n");
    EXPECT_EQ(readFile(b->global + "/View_Layout_0001.qld"), "[Wide]\r\n");
    // The local layout keeps the file name it has in the package, "(2)" included, although the
    // name without it was free in this folder.
    EXPECT_EQ(readFile(b->local + "/View_Layout_0001(2).qld"), "[local Narrow]\r\n");
}

TEST_F(LayoutPackages, SharingAllReadsEachListedFileByItsLastNamePartOnly)
{
    auto a =
        makeUser("a", {{"Default Layout", "View_Layout_0000.qld"}, {"Wide", "View_Layout_0001.qld"}}, {}, 10);
    // Lies two levels above folder a/Global, exactly where "../../canary.txt" leads. Its content
    // must not get into the package.
    writeFile(root.filePath("canary.txt"), "canary");
    // Edits the list after the view has loaded it. Sharing all reads the file again, as the
    // entries below show.
    TIniFile list(a->globalList());
    list.WriteString("View_Layout", "CustomLayoutItemFileName1", "../../canary.txt");
    list.WriteString("View_Layout", "CustomLayoutItem2", "Odd");
    // A name of two dots leaves no file name to use, so this row is left out: the package holds
    // the manifest and two layouts, although three are listed.
    list.WriteString("View_Layout", "CustomLayoutItemFileName2", "..");
    // The count has to be raised too, so that the added third row belongs to the list.
    list.WriteInteger("View_Layout", "LayoutItemCout", 3);
    list.UpdateFile();
    writeFile(a->global + "/canary.txt", "inside");
    TDialogScript script;
    script.Enter(root.filePath("all.qvl"));
    menuItem(*a, "mnuShareAllItems")->trigger();
    const auto entries = readPackage(root.filePath("all.qvl"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].first, "canary.txt");
    EXPECT_EQ(entries[2].second, "inside"); // the file of that name in the layout folder
}

TEST_F(LayoutPackages, SharingTheCurrentLocalLayoutWritesLocalAccessAndItsPlainName)
{
    auto a = makeUser("a", {}, {{"Narrow", "View_Layout_0003.qld"}}, 10);
    // A local layout is picked by its prefixed name, while the manifest below carries the plain
    // "Narrow" and keeps the difference in Access.
    a->tree->LayoutListClick("[Local] Narrow");
    ASSERT_TRUE(a->tree->IsLocalLayout());
    TDialogScript script;
    script.Enter(root.filePath("one.qvl"));
    menuItem(*a, "mnuShareItem")->trigger();
    const auto entries = readPackage(root.filePath("one.qvl"));
    // The manifest and one layout: sharing the current layout leaves out the default one the view
    // also has.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].first, "View_Layout_0003.qld");
    TIniFile manifest(root.filePath("manifest.ini"));
    manifest.SetText(QString::fromUtf8(entries[0].second));
    EXPECT_EQ(manifest.ReadString("MANIFEST_INFO", "FileCount", ""), "1");
    EXPECT_EQ(manifest.ReadString("File0", "Name", ""), "Narrow");
    EXPECT_EQ(manifest.ReadString("File0", "Access", ""), "Local");
}

TEST_F(LayoutPackages, AnExistingNameIsOverwrittenOnYesAndAddedUnderAFreeNameOnNo)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}}, {}, 10);
    const QString package = root.filePath("mine.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        TLayoutSharing *sharing = nullptr;
        // The header menu is opened first, and the sharing object is then looked up as a child of
        // the tree list.
        ASSERT_NE(menuItem(*a, "mnuShareItem"), nullptr);
        sharing = a->tree->findChild<TLayoutSharing *>();
        ASSERT_NE(sharing, nullptr);
        a->tree->LayoutListClick("Mine");
        // Shares just the current layout, hence the click on "Mine" before it. The package
        // therefore causes one question when it is imported.
        sharing->ShareLayouts(true);
    }
    struct Case {
        const char *answer;
        QStringList rows;
        QByteArray oldFile; // the listed "Mine" file afterwards
        QString importedAs; // where the package's layout went
        bool listUnchanged; // the global list byte for byte as before
    };
    // Yes puts the new content into the file already listed, so the list needs no change. No
    // leaves that file alone and adds "Mine(2)" with a file name that is also made free by "(2)".
    const Case cases[] = {
        {"Yes", {"Default Layout", "Mine"}, "[Mine]\r\n", "View_Layout_0001.qld", true},
        {"No", {"Default Layout", "Mine", "Mine(2)"}, "[old]", "View_Layout_0001(2).qld", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        auto b = makeUser(QStringLiteral("b%1").arg(n++), {{"Mine", "View_Layout_0001.qld"}}, {}, 30);
        // makeUser wrote "[Mine]" here, the same as the package holds. Other content is needed to
        // see whether the file was overwritten.
        writeFile(b->global + "/View_Layout_0001.qld", "[old]");
        // Taken after the view was loaded, so that the default layout added by loading does not
        // count as a change made by the import.
        const QByteArray listBefore = readFile(b->globalList());
        {
            TDialogScript script;
            script.Enter(package).Press(c.answer);
            menuItem(*b, "mnuImportItems")->trigger();
            EXPECT_EQ(script.PendingAnswers(), 0) << c.answer;
        }
        EXPECT_EQ(b->rows(), c.rows) << c.answer;
        EXPECT_EQ(readFile(b->global + "/View_Layout_0001.qld"), c.oldFile) << c.answer;
        EXPECT_EQ(readFile(b->global + "/" + c.importedAs), "[Mine]\r\n") << c.answer;
        EXPECT_EQ(readFile(b->globalList()) == listBefore, c.listUnchanged) << c.answer;
    }
}

// Of two listed names that differ only in case, the one spelled as the package's name is overwritten
// and the other is left as it is, in either list order.
TEST_F(LayoutPackages, AnImportedNameOverwritesOnlyTheLayoutSpelledExactlySo)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}}, {}, 10);
    const QString package = root.filePath("mine.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        ASSERT_NE(menuItem(*a, "mnuShareItem"), nullptr);
        TLayoutSharing *sharing = a->tree->findChild<TLayoutSharing *>();
        ASSERT_NE(sharing, nullptr);
        a->tree->LayoutListClick("Mine");
        sharing->ShareLayouts(true);
    }
    int n = 0;
    // A search that ignores case would stop at whichever of the two comes first, so both orders
    // are tried.
    for (const bool exactFirst : {false, true}) {
        SCOPED_TRACE(exactFirst ? "Mine listed first" : "mine listed first");
        std::vector<std::pair<QString, QString>> listed{{"mine", "View_Layout_0002.qld"},
                                                        {"Mine", "View_Layout_0003.qld"}};
        // Name and file are swapped together: "Mine" keeps View_Layout_0003.qld in both orders,
        // and the checks below hold for either.
        if (exactFirst)
            std::swap(listed[0], listed[1]);
        auto b = makeUser(QStringLiteral("case%1").arg(n++), listed, {}, 30);
        writeFile(b->global + "/View_Layout_0002.qld", "[old mine]");
        writeFile(b->global + "/View_Layout_0003.qld", "[old Mine]");
        {
            TDialogScript script;
            // A single Yes is enough, since the name spelled in lower case raises no question.
            script.Enter(package).Press("Yes");
            menuItem(*b, "mnuImportItems")->trigger();
            EXPECT_EQ(script.PendingAnswers(), 0);
        }
        EXPECT_EQ(readFile(b->global + "/View_Layout_0003.qld"), "[Mine]\r\n");
        EXPECT_EQ(readFile(b->global + "/View_Layout_0002.qld"), "[old mine]");
    }
}

TEST_F(LayoutPackages, APackageOfAnotherViewOrSectionIsRefusedWithBothNames)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}}, {}, 10);
    const QString package = root.filePath("mine.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        menuItem(*a, "mnuShareAllItems")->trigger();
    }
    struct Case {
        const char *name;
        QString formName, section;
        QStringList messages;
    };
    const Case cases[] = {
        {"view",
         "frmOther",
         "View",
         {"Layout package contains no data for this view.\r\n\r\n (frmMain.tlView != frmOther.tlView)"}},
        // Reported once for each of the two passes.
        {"section",
         "frmMain",
         "Other",
         {"Layout package contains no data for this view.\r\n\r\n (View != Other)",
          "Layout package contains no data for this view.\r\n\r\n (View != Other)"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        auto b = makeUser(QStringLiteral("b%1").arg(n++), {}, {}, 30);
        // Renamed after the view was loaded: the view name is put together when the import runs.
        b->form.setObjectName(c.formName);
        QString applied;
        // Loads the view again under the case's section, because the section name is the other
        // thing the package is compared by.
        b->tree->LoadLayoutList(b->global, c.section, applied, "7");
        const QByteArray listBefore = readFile(b->globalList());
        TDialogScript script;
        // Two answers are laid ready because the section case shows two messages. The view case
        // uses one of them, so leftover answers are not checked here.
        script.Enter(package).Press("OK").Press("OK");
        menuItem(*b, "mnuImportItems")->trigger();
        QStringList messages;
        // Starts at 1, because the first recorded dialog is the one that asks for the file.
        for (int i = 1; i < script.Shown().size(); ++i)
            messages << script.Shown()[i].Message;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(readFile(b->globalList()), listBefore) << c.name;
        EXPECT_EQ(b->rows(), QStringList{"Default Layout"}) << c.name;
    }
}

TEST_F(LayoutPackages, AFailedCopyIsShownWithItsFileAndThatPassWritesNoList)
{
    auto a = makeUser("a", {{"Shared", "View_Layout_0005.qld"}, {"Mine", "View_Layout_0001.qld"}},
                      {{"Own", "View_Layout_0002.qld"}}, 10);
    const QString package = root.filePath("all.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        menuItem(*a, "mnuShareAllItems")->trigger();
    }
    // The second user's "Mine" file cannot be replaced: a folder stands in its place.
    auto b = makeUser("b", {{"Mine", "View_Layout_0001.qld"}}, {}, 30);
    QFile::remove(b->global + "/View_Layout_0001.qld");
    // A folder under the file's name makes the write fail whatever rights the test runs with,
    // which a read-only file would not do for an administrator.
    QDir().mkpath(b->global + "/View_Layout_0001.qld");
    const QByteArray listBefore = readFile(b->globalList());
    TDialogScript script;
    // The path, then No for "Default Layout", Yes for "Mine", and OK for the message about the
    // failure. "Shared" and "Own" are new to this user and raise no question.
    script.Enter(package).Press("No").Press("Yes").Press("OK");
    menuItem(*b, "mnuImportItems")->trigger();
    ASSERT_EQ(script.Shown().size(), 4);
    // Compares the beginning alone, because the system's own words for the cause follow it.
    EXPECT_TRUE(script.Shown()[3].Message.startsWith(
        "Some of the layouts could not be imported.\nImported: \"Own (local)\".\n"
        "Not imported: \"Default Layout\", \"Shared\", \"Mine\".\nCannot write file \"" +
        b->global + "/View_Layout_0001.qld\". "))
        << script.Shown()[3].Message.toStdString();
    // The global pass is all or nothing: one file that cannot be written keeps the list as it was,
    // and none of the pass's three layouts counts as imported.
    EXPECT_EQ(readFile(b->globalList()), listBefore);
    // The file the pass had already added went again; the local pass imported its layout.
    EXPECT_FALSE(QFileInfo::exists(b->global + "/View_Layout_0005.qld"));
    EXPECT_EQ(b->rows(), (QStringList{"[Local] Own", "Default Layout", "Mine"}));
    EXPECT_EQ(readFile(b->local + "/View_Layout_0002.qld"), "[local Own]\r\n");
}

// An overwritten layout whose file cannot be replaced once the list and the new layouts are written
// stays as it was, and the message names what was imported and what was not, with the cause.
TEST_F(LayoutPackages, ARefusedReplacementSaysWhatWasImportedAndWhatNot)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}, {"Fresh", "View_Layout_0002.qld"}}, {}, 10);
    const QString package = root.filePath("all.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        menuItem(*a, "mnuShareAllItems")->trigger();
    }
    auto b = makeUser("b", {{"Mine", "View_Layout_0001.qld"}}, {}, 30);
    // Marks the old content, so that the check for "[Mine]" below proves the replacement.
    writeFile(b->global + "/View_Layout_0001.qld", "[old]");
    const QString defaultFile = b->global + "/View_Layout_0000.qld";
    TDialogScript script;
    script.Enter(package);
    // Is called for each dialog after the scripted file name, while the import is running. That
    // lets the test change the disk between two questions.
    script.OnUnscripted = [&](const TDialogRequest &request) -> std::optional<TDialogScript::TAnswer> {
        // The default layout's new content already waits beside it: a folder takes its place.
        if (request.Message.contains("name Mine ")) {
            QFile::remove(defaultFile);
            // The folder is given a file, so it cannot be removed as an empty one and the
            // replacement is bound to fail.
            writeFile(defaultFile + "/inside", "x");
        }
        // Presses the first button of each dialog. For the questions that is Yes, as the
        // overwritten "Mine" shows.
        return TDialogScript::TAnswer{TDialogScript::TAnswer::Press, request.Buttons.first(), {}};
    };
    menuItem(*b, "mnuImportItems")->trigger();
    // The file, two questions, then the import's message (the reload then says the default layout's
    // file cannot be read).
    ASSERT_GE(script.Shown().size(), 4);
    const QString message = script.Shown()[3].Message;
    EXPECT_TRUE(
        message.startsWith("Some of the layouts could not be imported.\nImported: \"Fresh\", \"Mine\".\n"
                           "Not imported: \"Default Layout\".\n"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(defaultFile)) << message.toStdString();
    EXPECT_EQ(b->rows(), (QStringList{"Default Layout", "Mine", "Fresh"}));
    EXPECT_EQ(readFile(b->global + "/View_Layout_0001.qld"), "[Mine]\r\n");
    // The store is asked for the file, so the test does not depend on the name the new layout was
    // given.
    EXPECT_EQ(readFile(b->tree->LayoutStore.FileOf("Fresh")), "[Fresh]\r\n");
    // The obstacle itself is untouched: a failed replacement does not clear away what stands in
    // its place.
    EXPECT_EQ(readFile(defaultFile + "/inside"), "x");
}

// A listed row whose file is the list file or another row's file is damaged: overwriting it from a
// package gives it a file of its own, and the list and the other row's layout stay.
TEST_F(LayoutPackages, ImportingOverADamagedRowGivesItAFileOfItsOwn)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}, {"Twin", "View_Layout_0002.qld"}}, {}, 10);
    const QString package = root.filePath("all.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        menuItem(*a, "mnuShareAllItems")->trigger();
    }
    auto b = makeUser("b",
                      {{"Mine", "View_Layout_0005.qld"},
                       {"Other", "View_Layout_0006.qld"},
                       {"Twin", "View_Layout_0007.qld"}},
                      {}, 30);
    {
        // Loading has put "Default Layout" in front as item 0, so "Mine" is item 1, "Other" item 2
        // and "Twin" item 3. The first is pointed at the list file and the last at the file of
        // "Other".
        TIniFile list(b->globalList());
        list.WriteString("View_Layout", "CustomLayoutItemFileName1", "Layouts.ini");
        list.WriteString("View_Layout", "CustomLayoutItemFileName3", "View_Layout_0006.qld");
        list.UpdateFile();
    }
    // The store still holds the rows from before the edit. The check after it makes sure that the
    // damage has arrived there.
    b->tree->ReloadLayoutList();
    ASSERT_EQ(b->tree->LayoutStore.FileOf("Mine"), b->globalList());
    TDialogScript script;
    // Three names exist on both sides: "Default Layout", "Mine" and "Twin".
    script.Enter(package).Press("Yes").Press("Yes").Press("Yes");
    menuItem(*b, "mnuImportItems")->trigger();
    // The file dialog and three questions; a fifth dialog would be an error message.
    EXPECT_EQ(script.Shown().size(), 4) << script.Shown().back().Message.toStdString();
    EXPECT_EQ(b->rows(), (QStringList{"Default Layout", "Mine", "Other", "Twin"}));
    const TdxLayoutListStore &store = b->tree->LayoutStore;
    for (const char *name : {"Mine", "Twin"}) {
        // Writing the layout to the row's old file would have destroyed the list for "Mine" and
        // the layout of "Other" for "Twin".
        EXPECT_NE(store.FileOf(name), b->globalList()) << name;
        EXPECT_NE(store.FileOf(name), b->global + "/View_Layout_0006.qld") << name;
        EXPECT_EQ(readFile(store.FileOf(name)), "[" + QByteArray(name) + "]\r\n") << name;
    }
    EXPECT_EQ(readFile(b->global + "/View_Layout_0006.qld"), "[Other]\r\n");
    EXPECT_EQ(store.FileOf("Other"), b->global + "/View_Layout_0006.qld");
}

// "Share All" of a list damaged after the view loaded it writes no package and says which list.
TEST_F(LayoutPackages, SharingAllOfAListDamagedAfterLoadSaysSo)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local list" : "global list");
        auto a = makeUser(local ? "l" : "g", {{"Mine", "View_Layout_0001.qld"}},
                          {{"Own", "View_Layout_0002.qld"}}, 10);
        const QString list = local ? a->localList() : a->globalList();
        // The list is complete but for the line LayoutItemCout. Its absence is the damage, as the
        // rows alone do not tell whether the file was cut short.
        writeFile(
            list,
            "[View_Layout]\r\nCustomLayoutItem0=Mine\r\nCustomLayoutItemFileName0=View_Layout_0001.qld\r\n");
        const QString package = root.filePath(local ? "l.qvl" : "g.qvl");
        TDialogScript script;
        script.Enter(package).Press("OK");
        menuItem(*a, "mnuShareAllItems")->trigger();
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_TRUE(script.Shown()[1].Message.contains(list)) << script.Shown()[1].Message.toStdString();
        EXPECT_TRUE(script.Shown()[1].Message.contains("damaged")) << script.Shown()[1].Message.toStdString();
        // A damaged local list stops the whole package, even though the global layouts could still
        // be read.
        EXPECT_FALSE(QFileInfo::exists(package));
    }
}

// Export and import take the same names: a tab inside a name travels, global and local; a name
// with another control character is refused by the export, which then writes no package.
TEST_F(LayoutPackages, ANameWithATabTravelsAndOneWithAnotherControlCharacterIsNotShared)
{
    auto a =
        makeUser("a", {{"Budget\tQ1", "View_Layout_0001.qld"}}, {{"Plan\tB", "View_Layout_0002.qld"}}, 10);
    const QString package = root.filePath("tabs.qvl");
    {
        TDialogScript script;
        script.Enter(package);
        menuItem(*a, "mnuShareAllItems")->trigger();
        // The file dialog alone: the tab raised no message.
        EXPECT_EQ(script.Shown().size(), 1);
    }
    auto b = makeUser("b", {}, {}, 20);
    {
        TDialogScript script;
        script.Enter(package).Press("Yes"); // the default layout each user has
        menuItem(*b, "mnuImportItems")->trigger();
        ASSERT_EQ(script.Shown().size(), 2) << script.Shown().last().Message.toStdString();
        EXPECT_EQ(script.PendingAnswers(), 0);
    }
    EXPECT_EQ(b->rows(), (QStringList{"[Local] Plan\tB", "Default Layout", "Budget\tQ1"}));
    EXPECT_EQ(readFile(b->global + "/View_Layout_0001.qld"), "[Budget\tQ1]\r\n");

    // The two characters lie at both ends of the control range, 0x1B below the blank and 0x7F
    // above the printable letters.
    for (const char *name : {"Esc\x1b", "Del\x7f"}) {
        SCOPED_TRACE(name);
        // Both rounds use the folder "c". That works because makeUser writes the list anew,
        // replacing the content from the round before.
        auto c = makeUser("c", {{"Fine", "View_Layout_0003.qld"}, {name, "View_Layout_0004.qld"}}, {}, 30);
        const QString refused = root.filePath("refused.qvl");
        TDialogScript script;
        script.Enter(refused).Press("OK");
        menuItem(*c, "mnuShareAllItems")->trigger();
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_TRUE(script.Shown()[1].Message.startsWith("The layout package could not be written.\nThe "
                                                         "layout name \""))
            << script.Shown()[1].Message.toStdString();
        // One refused name stops the export as a whole; "Fine" is not shared on its own.
        EXPECT_FALSE(QFileInfo::exists(refused));
    }
}

TEST_F(LayoutPackages, AnUnwritablePackageIsReportedAndNothingIsLeftBehind)
{
    auto a = makeUser("a", {{"Mine", "View_Layout_0001.qld"}}, {}, 10);
    // A file stands where the path needs a folder, so the package can be neither created nor
    // written.
    writeFile(root.filePath("blocked"), "a file, not a folder");
    TDialogScript script;
    script.Enter(root.filePath("blocked/x.qvl")).Press("OK");
    menuItem(*a, "mnuShareAllItems")->trigger();
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_TRUE(script.Shown()[1].Message.startsWith("The layout package could not be written."));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("blocked/x.qvl")));
}

TEST_F(LayoutPackages, APackageIsUnpackedInAPrivateFolderOfTmpdirThatGoesWithIt)
{
    auto a = makeUser("a", {}, {}, 10);
    QFile::copy(QString(SORVATH_QVL_CORPUS) + "/ok-sub-files", root.filePath("p.qvl"));
    // Uses the source directly, without menu and dialogs, to look at the working folder while a
    // package is open.
    TTreeListLayoutSource source(a->tree);
    ASSERT_TRUE(source.BeginImport(root.path(), "p.qvl"));
    const QString work = source.PackageDir();
    EXPECT_TRUE(work.startsWith(watchedTmp + "/")) << work.toStdString();
    EXPECT_EQ(source.FileCount(), 1);
    EXPECT_EQ(source.GetFileName(0), "View_Layout_0500.qld");
    EXPECT_EQ(source.GetSubFiles(0), QStringList{"extra/notes.txt"});
    // PackageDir ends with a slash, so the entry's name is appended as it is.
    EXPECT_EQ(readFile(work + "extra/notes.txt"), "notes");
    // A second package replaces the first one's folder.
    ASSERT_TRUE(source.BeginImport(root.path(), "p.qvl"));
    // The old folder has to go when the next package is opened, and not just at the end, or a long
    // session would fill the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(work));
    // The last folder is released here; the fixture then checks that TMPDIR is empty.
    source.ClearPackage();
    EXPECT_FALSE(source.PackageOpen());
}

TEST_F(LayoutPackages, TheDataGridSharesItsNamedLayoutsOnceInstalled)
{
    // The grid has no sharing items by default. They come with the hook, and the same check after
    // the block shows that they go with its scope.
    EXPECT_FALSE(DxDBGridHooks().AddLayoutSharingItems);
    {
        const TQelDxDBGridHooksScope sharing(WithGridLayoutSharing(DxDBGridHooks()));
        // Declared after the hook scope, so the grid is destroyed while the hooks it was used with
        // are still installed.
        TQelDxDBGrid grid;
        grid.setObjectName("grdView");
        grid.LayoutFileName = "Layouts.ini";
        grid.ShowLayoutFilter = true;
        const QString global = root.filePath("g/Global");
        QDir().mkpath(global);
        QString applied;
        grid.LoadLayoutList(global, "Grid", applied, "1");
        TdxTreeListHitInfo hit;
        hit.hitType = htColumn;
        QMenu *menu = grid.BuildHeaderMenu(hit, {}, false);
        ASSERT_NE(menu, nullptr);
        QAction *shareAll = menu->findChild<QAction *>("mnuShareAllItems");
        ASSERT_NE(shareAll, nullptr);
        TDialogScript script;
        script.Enter(root.filePath("grid.qvl"));
        shareAll->trigger();
        const auto entries = readPackage(root.filePath("grid.qvl"));
        // The manifest and the default layout, whose file name starts with the section name "Grid"
        // given to LoadLayoutList.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].first, "Grid_Layout_0000.qld");
        // A second menu reuses the grid's one source.
        grid.BuildHeaderMenu(hit, {}, false);
        // Building the menu again must not add another source to the grid, since as its children
        // they would pile up until the grid goes.
        EXPECT_EQ(grid.findChildren<TLayoutSource *>().size(), 1);
    }
    EXPECT_FALSE(DxDBGridHooks().AddLayoutSharingItems);
}

TEST(LayoutSharingMenu, ItemsAndCaptionsFollowTheLayoutType)
{
    struct Case {
        TLayoutControlType type;
        QStringList captions;
    };
    const Case cases[] = {
        {lotTreeList, {"Share this Layout", "Share All Layouts", "Import Layouts"}},
        {lotDescriptionLayout, {"Share this Layout", "Share All Layouts", "Import Layouts"}},
        {lotGridLayout, {"Share this Layout", "Share All Layouts", "Import Layouts"}},
        {lotGraph, {"Share this Graph", "Share All Graphs", "Import Graphs"}},
        {lotReportDesign, {"Share this Report", "Import Report"}},
        {lotAttributeFilter, {"Share this Filter", "Share All Filters", "Import Filters"}},
        {lotBubbleSetting, {"Share this Setting", "Share All Settings", "Import Settings"}},
    };
    for (const Case &c : cases) {
        QWidget view;
        // The source is made as a child of view, which frees it. The sharing object is declared
        // after view and so is gone before it.
        TLayoutSharing sharing(&view, new TLayoutSource(&view), c.type);
        QMenu menu;
        sharing.AddMenuItems(&menu);
        QStringList captions, names;
        for (QAction *a : menu.actions()) {
            captions << a->text();
            names << a->objectName();
        }
        EXPECT_EQ(captions, c.captions) << int(c.type);
        // A report design has no item for sharing all; the other types have the three items in the
        // same order.
        EXPECT_EQ(names, c.type == lotReportDesign
                             ? QStringList({"mnuShareItem", "mnuImportItems"})
                             : QStringList({"mnuShareItem", "mnuShareAllItems", "mnuImportItems"}))
            << int(c.type);
    }
}

TEST(LayoutSourceNames, UniqueNamesCountFromTwoIgnoringCase)
{
    struct Case {
        QString name;
        QStringList list;
        QString file, item;
    };
    // A file name gets its number before the last extension, an item name at its end: with "A.QLD"
    // taken, "a.qld" becomes "a(2).qld" or "a.qld(2)". Where 2 is taken as well, the count goes on
    // to 3. "Mine" has no extension, so both results are alike.
    const Case cases[] = {
        {"a.qld", {}, "a.qld", "a.qld"},
        {"a.qld", {"A.QLD"}, "a(2).qld", "a.qld(2)"},
        {"a.qld", {"a.qld", "a(2).qld", "a.qld(2)"}, "a(3).qld", "a.qld(3)"},
        {"v.1.qld", {"v.1.qld"}, "v.1(2).qld", "v.1.qld(2)"},
        {"Mine", {"mine", "MINE(2)"}, "Mine(3)", "Mine(3)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TLayoutSource::UniqueFileName(c.name, c.list), c.file) << c.name.toStdString();
        EXPECT_EQ(TLayoutSource::UniqueItemName(c.name, c.list), c.item) << c.name.toStdString();
    }
}

// A package whose only layout entry climbs out of the working folder: the file count the manifest
// gives is above the files unpacked, and the refusal names that entry and why.
TEST(QvlHostileEntries, ARefusedEntryIsNamedWithItsReason)
{
    // Builds the archive entry by entry, so the test can use a name that the ordinary export would
    // not write.
    const auto entry = [](TTarWriter &writer, const QByteArray &data, const QString &name) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        writer.AddStream(&buffer, name, QDateTime::currentDateTimeUtc());
    };
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TZCompressionStream compressed(&out, 9);
        TTarWriter writer(&compressed);
        entry(writer,
              "[MANIFEST_INFO]\r\nViewName=frmMain.tlView\r\nSectionName=View\r\nFileCount=1\r\n"
              "[MANIFEST_FILES]\r\nFile0=evil.qld\r\n[File0]\r\nName=Evil\r\nAccess=Global\r\n",
              "MANIFEST.INI");
        entry(writer, "[View]\r\n", "../evil.qld");
        // The archive is finished before the compressor, because its closing part still has to
        // pass through it. The block then closes the buffer before bytes is used.
        writer.Finish();
        ASSERT_TRUE(compressed.Finish());
    }
    const QvlImportOutcome outcome = ImportUntrustedPackage(bytes);
    // The refused entry leaves no layout file unpacked while the manifest counts 1, so the package
    // does not open at all.
    EXPECT_FALSE(outcome.opened);
    EXPECT_TRUE(outcome.listsUnchanged);
    EXPECT_TRUE(outcome.layoutsUnchanged);
    EXPECT_TRUE(outcome.canaryUntouched);
    const QString said = outcome.messages.join('\n');
    EXPECT_TRUE(said.contains("file count is missing")) << said.toStdString();
    // The count alone would leave the user guessing, so the message has to carry the refused entry
    // and the reason as well.
    EXPECT_TRUE(said.contains("The package's entry \"../evil.qld\" is refused: its name is absolute, names a "
                              "drive, climbs out of the package"))
        << said.toStdString();
}

// The fuzzer's seed corpus, imported as ordinary input in the sandbox: the "ok-" seeds import, every
// "bad-" seed is refused with a message and changes nothing; the canary beside the data folder stays
// and no working folder is left in TMPDIR.
TEST(QvlFuzzCorpus, SeedsImportOrAreRefusedCleanly)
{
    const QDir corpus(SORVATH_QVL_CORPUS);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // Guards against a wrong or empty corpus folder, with which the loop below would check nothing
    // and pass.
    ASSERT_GE(files.size(), 25);
    // Part of the message that names the reason.
    const std::map<QString, QString> reasons = {
        {"bad-too-many-entries", "more than 1,000 entries"},
        {"bad-too-big", "more than 16 MiB"},
        {"bad-endless-trailer", "more than 16 MiB"},
        {"bad-no-manifest", "no manifest"},
        {"bad-count-missing", "file count is missing"},
        {"bad-count-negative", "file count is missing"},
        {"bad-count-fraction", "file count is missing"},
        {"bad-count-above", "file count is missing"},
        {"bad-traversal",
         "does not hold: ../canary.txt\nThe package's entry \"../canary.txt\" is refused: its name"},
        {"bad-link", "does not hold: link.qld\nThe package's entry \"link.qld\" is refused: it is a link."},
        {"bad-device", "does not hold: dev.qld\nThe package's entry \"dev.qld\" is refused: it is a device"},
        {"bad-control-char", "does not hold: ctl?.qld"},
        {"bad-path-name", "does not hold: sub/x.qld"},
        {"bad-sub-file-unsafe", "does not hold: ../canary.txt"},
        {"bad-sub-count-above", "file count of View_Layout_0500.qld is not valid"},
        {"bad-list-file-name", "does not hold: Layouts.ini"},
        {"bad-drive", "does not hold: C:evil.qld"},
        {"bad-absolute", "does not hold: /tmp/absolute.qld"},
        {"bad-layout-name-control", "no valid layout name"},
        {"bad-other-view", "no data for this view"},
    };
    for (const QString &name : files) {
        const std::string n = name.toStdString();
        const QByteArray data = readFile(corpus.filePath(name));
        const QvlImportOutcome outcome = ImportUntrustedPackage(data);
        EXPECT_TRUE(outcome.canaryUntouched) << n;
        EXPECT_TRUE(outcome.tempEmpty) << n;
        // The prefix of the file's name decides what is expected, so a new seed has to start with
        // "ok-" to count as one that imports.
        if (name.startsWith("ok-")) {
            EXPECT_TRUE(outcome.opened) << n << ": " << outcome.messages.join(" | ").toStdString();
            // An accepted seed must really change the layouts; opening the package without
            // importing from it is not enough.
            EXPECT_FALSE(outcome.layoutsUnchanged) << n;
        } else {
            EXPECT_TRUE(outcome.listsUnchanged) << n;
            EXPECT_TRUE(outcome.layoutsUnchanged) << n;
            // A refusal without a message would look to the user like a finished import, so it
            // ends the test here.
            ASSERT_FALSE(outcome.messages.isEmpty()) << n;
            // A seed without an entry in the table passes with any message. Adding it there makes
            // the reason count too.
            const auto reason = reasons.find(name);
            if (reason != reasons.end()) {
                EXPECT_TRUE(outcome.messages.join('\n').contains(reason->second))
                    << n << ": " << outcome.messages.join(" | ").toStdString();
            }
        }
    }
    // For three accepted seeds the names are checked one by one: each adds a single global layout
    // to "Default Layout" and "Mine".
    const QvlImportOutcome shared = ImportUntrustedPackage(readFile(corpus.filePath("ok-new-global")));
    EXPECT_EQ(shared.globalNames, (QStringList{"Default Layout", "Mine", "Shared"}));
    const QvlImportOutcome skipped =
        ImportUntrustedPackage(readFile(corpus.filePath("ok-odd-entries-skipped")));
    // The same names as for the seed before: the odd entries are passed over without keeping the
    // valid layout from being imported.
    EXPECT_EQ(skipped.globalNames, (QStringList{"Default Layout", "Mine", "Shared"}));
    const QvlImportOutcome listName = ImportUntrustedPackage(readFile(corpus.filePath("ok-list-file-name")));
    EXPECT_EQ(listName.globalNames, (QStringList{"Default Layout", "Mine", "Evil"}));
}

} // namespace
