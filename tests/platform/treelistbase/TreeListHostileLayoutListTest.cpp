// Hostile named-layout list files in a temporary data folder, with a canary file outside it: each
// entry is refused or read as its last name part, the list file stays byte for byte, the canary is
// never read, written or deleted; unreadable files and failed writes are shown, not thrown.
#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/window/DialogScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Fixes the two folder names, so every path in the tests is known beforehand, and notes which
// layout files were loaded.
class HostileTree : public TdxTreeList
{
public:
    QStringList read; // layout files the storage read
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    void LoadFromIniFile(const QString &file) override
    {
        TdxTreeList::LoadFromIniFile(file);
        // Added after the base call, so a file whose loading throws does not appear in the list.
        read << file;
    }
};

// Returns an empty array for a file that is missing or cannot be opened, so a comparison with
// non-empty text also proves that the file still exists.
QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old content. A failed ASSERT_TRUE leaves only this
// helper, not the test that called it, and it needs the void return type.
void put(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class HostileLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The canary lies at the root of the temporary folder, two levels above data/Global, so
        // "../../canary.qld" taken literally from there would reach it.
        canary = tmp.filePath("canary.qld");
        put(canary, canaryText);
        global = tmp.filePath("data/Global");
        QDir().mkpath(global);
    }
    // Replacing the tree stands for a new session: the rows known to the old tree are gone, and
    // the next load has to take them from the files. Tests therefore write their list files first,
    // then call this and load.
    void makeTree()
    {
        tree = std::make_unique<HostileTree>();
        tree->IniSectionName = "View";
        tree->AddBand()->SetName("B0");
        tree->CreateColumn()->SetName("a");
        tree->LayoutFileName = "Layouts.ini";
        // A fixed number in place of chance makes the name of a new layout file known beforehand:
        // View_Layout_0020.qld.
        tree->LayoutStore.Random = [] { return 20; };
    }
    QString load()
    {
        QString applied;
        // Section "View" and the last argument "7" match the key View_7, with which hostileList
        // names its current layout. The path of the layout file that was applied comes back in
        // applied, which stays empty when none was.
        tree->LoadLayoutList(global, "View", applied, "7");
        return applied;
    }
    // Paths are made relative to the temporary folder, so the expected rows hold on every run. An
    // entry that got out of the layout folder would show as "Evil=canary.qld" instead of
    // "Evil=data/Global/canary.qld".
    QStringList rows() const
    {
        QStringList out;
        for (const auto &r : tree->LayoutStore.Rows)
            out << r.Name + "=" + QDir(tmp.path()).relativeFilePath(r.File);
        return out;
    }
    QString listFile() const { return global + "/Layouts.ini"; }
    // Catches a changed and a deleted canary, since a missing file reads as empty. It cannot show
    // a mere read; the tests check tree->read for that.
    void expectCanary() const { EXPECT_EQ(bytes(canary), canaryText); }

    // The text has the section [View] that the tree uses, so the canary would pass for a layout
    // file if it were opened.
    const QByteArray canaryText = "[View]\nSecret=canary\n";
    // Declared before the tree, so it is destroyed after it: the folder is removed only once the
    // tree is gone.
    QTemporaryDir tmp;
    QString canary, global;
    std::unique_ptr<HostileTree> tree;
};

// A list that holds the default layout (so loading writes nothing) and one hostile entry, current.
QByteArray hostileList(const QByteArray &entryFile, const QByteArray &count = "2")
{
    // The entry is put in raw, so backslashes and control characters reach the list unescaped. The
    // key LayoutItemCout must keep this spelling, as a list without it counts as damaged.
    return "[View]\nView_7=Evil\n[View_Layout]\nLayoutItemCout=" + count +
           "\nCustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
           "CustomLayoutItem1=Evil\nCustomLayoutItemFileName1=" +
           entryFile + "\n";
}

} // namespace

TEST_F(HostileLists, EntriesAreReadAsTheirLastNamePartOrSkipped)
{
    struct Case {
        const char *what;
        QByteArray list;
        QStringList rows;
    };
    const QByteArray absolute = canary.toUtf8();
    const QStringList defaultOnly{"Default Layout=data/Global/View_Layout_0000.qld"};
    const QStringList evilInside{"Default Layout=data/Global/View_Layout_0000.qld",
                                 "Evil=data/Global/canary.qld"};
    // The last name part decides: "../../canary.qld" becomes "canary.qld" inside data/Global,
    // whichever kind of slash is used. For ".." and "../" no usable file name is left, and a
    // control character rules the name out, so those rows are dropped. The count 2147483647 is the
    // largest signed 32-bit value, yet just the two rows present are listed.
    const Case cases[] = {
        {"parent folders", hostileList("../../canary.qld"), evilInside},
        {"an absolute path", hostileList(absolute), evilInside},
        {"backslashes", hostileList("..\\..\\canary.qld"), evilInside},
        {"a drive path", hostileList("C:\\data\\canary.qld"), evilInside},
        {"dot dot alone", hostileList(".."), defaultOnly},
        {"a folder", hostileList("../"), defaultOnly},
        {"a control character", hostileList("canary\x01.qld"), defaultOnly},
        {"an escape character", hostileList("canary\x1b[2J.qld"), defaultOnly},
        {"a count far above the keys", hostileList("../canary.qld", "2147483647"), evilInside},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left behind; put creates the folder again.
        QDir(global).removeRecursively();
        put(listFile(), c.list);
        makeTree();
        TDialogScript script; // nothing may be asked
        const QString applied = load();
        const QStringList got = rows();
        if (c.rows.isEmpty()) {
            // Nothing listed: the default layout is added, which writes a new list.
            EXPECT_EQ(got, defaultOnly);
        } else {
            EXPECT_EQ(got, c.rows);
            EXPECT_EQ(bytes(listFile()), c.list); // byte for byte
        }
        EXPECT_TRUE(applied.isEmpty()); // no layout file there
        for (const QString &file : tree->read)
            EXPECT_TRUE(file.startsWith(global)) << file.toStdString();
        EXPECT_TRUE(script.Shown().isEmpty());
        expectCanary();
    }
}

// A list that cannot be read whole (cut short, no count that reads, not UTF-8) is damaged, never empty:
// loading says so and lists nothing, no default row is written over it, and a save later is refused
// the same way, leaving the list and the layout files as they are.
TEST_F(HostileLists, ADamagedListIsShownAndNeverWrittenOver)
{
    // These rows are well formed on purpose. A reader that kept what it could understand would
    // list them, and the check for empty rows would fail.
    const QByteArray listed =
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=Kept\nCustomLayoutItemFileName1=View_Layout_0001.qld\n";
    struct Case {
        const char *what;
        QByteArray list;
        const char *said;
    };
    // The Latin-1 literal is split before its "e", because that letter is a hex digit and would
    // join the escape. The noise begins with a zero byte, so its length 19 is given; without it
    // the array would end at once and be empty.
    const Case cases[] = {
        {"cut before its count", "[View]\nView_7=Kept\n[View_Layout]\n" + listed, "damaged"},
        {"cut inside a row", "[View_Layout]\n" + listed + "CustomLayoutItem2=Ha", "damaged"},
        {"a negative count", "[View_Layout]\nLayoutItemCout=-3\n" + listed, "damaged"},
        {"a count that is no number", "[View_Layout]\nLayoutItemCout=two\n" + listed, "damaged"},
        {"Latin-1",
         "[View_Layout]\nLayoutItemCout=2\n" + listed +
             "CustomLayoutItem2=Gr\xfc\xdf"
             "e\n",
         "could not be read as text"},
        {"binary noise", QByteArray("\x00\xff\xfe[View_Layout\n=\x01\n", 19) + hostileList("../canary.qld"),
         "could not be read as text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(global).removeRecursively();
        put(listFile(), c.list);
        // A layout file that the damaged list names, put there to show that neither the load nor
        // the refused save removes it.
        put(global + "/View_Layout_0001.qld", "[View]\nkept=1\n");
        makeTree();
        {
            // The inner block ends this script before the second one is made, so the load and the
            // save each have to show exactly one message.
            TDialogScript script;
            script.Press("OK");
            load();
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_TRUE(script.Shown()[0].Message.contains(c.said))
                << script.Shown()[0].Message.toStdString();
            EXPECT_TRUE(script.Shown()[0].Message.contains(listFile()))
                << script.Shown()[0].Message.toStdString();
        }
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(bytes(listFile()), c.list);
        // A list taken for empty would get the default layout added; that this file is absent
        // shows it did not happen.
        EXPECT_FALSE(QFileInfo::exists(global + "/View_Layout_0000.qld"));

        // A modified layout together with a new name makes SaveOrDeleteLayout save instead of
        // delete.
        tree->SetLayoutModified(true);
        tree->LayoutStore.NewName = "Mine";
        TDialogScript script;
        script.Press("OK");
        tree->SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains(c.said)) << script.Shown()[0].Message.toStdString();
        // The state stays modified after a refused save, so the change still counts as unsaved.
        EXPECT_EQ(tree->LayoutState, lsModified);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(bytes(listFile()), c.list);
        // The exact file list also shows that no View_Layout_0020.qld was left behind by the
        // refused save. entryList sorts by name unless told otherwise, so the order is fixed.
        EXPECT_EQ(QDir(global).entryList(QDir::Files), (QStringList{"Layouts.ini", "View_Layout_0001.qld"}));
        expectCanary();
    }
}

TEST_F(HostileLists, DeletingAHostileEntryRemovesOnlyTheFileInsideTheLayoutFolder)
{
    put(listFile(), hostileList("../../canary.qld"));
    // Now two files are called canary.qld, one inside the layout folder and one at the root. The
    // entry must lead to the inner one for loading and for deleting alike.
    put(global + "/canary.qld", "[inside]\n");
    makeTree();
    const QString applied = load();
    EXPECT_EQ(applied, global + "/canary.qld");
    EXPECT_EQ(tree->read, QStringList{global + "/canary.qld"});
    tree->OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
        number = type;
        text = "Delete?";
    };
    TDialogScript script;
    script.Press("Yes");
    // SetLayoutModified was not called, so the call that saves in other tests here deletes the
    // current layout "Evil", once "Yes" is pressed.
    tree->SaveOrDeleteLayout();
    EXPECT_FALSE(QFileInfo::exists(global + "/canary.qld"));
    EXPECT_EQ(rows(), QStringList{"Default Layout=data/Global/View_Layout_0000.qld"});
    expectCanary();
}

TEST_F(HostileLists, LinkedOrUnreadableFilesAreRefusedWithAMessageAndChangeNothing)
{
    struct Case {
        const char *what;
        // Runs after the data folder has been emptied and before the tree is made, so each row
        // builds its own links, files and folders.
        std::function<void()> arrange;
        bool listRead;    // the list is read; the layout file is what is refused
        QStringList rows; // a list refused: the rows of the other list, none of the refused one
    };
    const QStringList globalRows{"Default Layout=data/Global/View_Layout_0000.qld",
                                 "Evil=data/Global/View_Layout_0001.qld"};
    const Case cases[] = {
        {"a list file linking to the canary",
         [&] { ASSERT_TRUE(QFile::link(canary, listFile())); },
         false,
         {}},
        {"a local list file linking to the canary",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             QDir().mkpath(tmp.filePath("data/Local"));
             ASSERT_TRUE(QFile::link(canary, tmp.filePath("data/Local/Layouts.ini")));
         },
         false, globalRows},
        {"a list file that cannot be read", [&] { QDir().mkpath(listFile()); }, false, {}},
        {"a layout file linking to the canary",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             ASSERT_TRUE(QFile::link(canary, global + "/View_Layout_0001.qld"));
         },
         true,
         {}},
        {"a layout file that cannot be read",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             // A folder in the file's place makes opening it fail without touching permissions,
             // which would not hold back a run as root.
             QDir().mkpath(global + "/View_Layout_0001.qld");
         },
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole data folder goes, because one row also fills data/Local. Links are removed
        // themselves and not followed, so the canary outlives the rows that link to it.
        QDir(tmp.filePath("data")).removeRecursively();
        QDir().mkpath(global);
        c.arrange();
        const QByteArray listBefore = bytes(listFile());
        makeTree();
        TDialogScript script;
        script.Press("OK");
        QString applied;
        EXPECT_NO_THROW(applied = load());
        EXPECT_TRUE(applied.isEmpty());
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_FALSE(script.Shown()[0].Message.isEmpty());
        EXPECT_TRUE(tree->read.isEmpty());
        if (c.listRead) {
            // Refusing the layout file does not drop its row: "Evil" stays the current, stored
            // layout although nothing was applied.
            EXPECT_EQ(tree->LayoutStore.CurrentName, "Evil");
            EXPECT_EQ(tree->LayoutState, lsStored);
            // Saving the current layout refuses the linked file as well.
            tree->SetLayoutModified(true);
            // The name of the existing row aims the save at View_Layout_0001.qld, the very path
            // that is a link or a folder here.
            tree->LayoutStore.NewName = "Evil";
            QString error;
            EXPECT_FALSE(tree->SaveCurrentLayoutFile(&error));
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_EQ(rows(), c.rows);
            // With the global list refused, the default layout is current. With just the local one
            // refused, View_7 in the global list still picks "Evil".
            EXPECT_EQ(tree->LayoutStore.CurrentName, c.rows.isEmpty() ? "Default Layout" : "Evil");
        }
        EXPECT_EQ(bytes(listFile()), listBefore);
        expectCanary();
    }
}

TEST_F(HostileLists, AFailedListOrLayoutWriteIsShownAndTheSaveDoesNotCount)
{
    // A file where the local layout folder belongs: nothing can be written there.
    put(tmp.filePath("data/Local"), "not a folder");
    // No list exists yet, so loading adds the default layout and writes the lists, which is where
    // the blocked local folder first shows.
    makeTree();
    {
        TDialogScript script;
        script.Press("OK");
        load(); // the global list is written, the local one fails
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains("Layouts.ini"))
            << script.Shown()[0].Message.toStdString();
    }
    const QByteArray listBefore = bytes(listFile());
    // Without this check the comparison after the save could pass by matching two empty arrays.
    ASSERT_FALSE(listBefore.isEmpty());

    tree->SetLayoutModified(true);
    // The "[Local] " prefix sends the layout to data/Local, where a plain file stands in the way
    // of the folder.
    tree->LayoutStore.NewName = "[Local] Mine";
    TDialogScript script;
    script.Press("OK");
    tree->SaveOrDeleteLayout(); // its layout file cannot be written
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(tree->LayoutState, lsModified);
    // The new name is not taken over when the write fails: the old layout stays current and no row
    // for "[Local] Mine" appears.
    EXPECT_EQ(tree->LayoutStore.CurrentName, "Default Layout");
    EXPECT_EQ(rows(), QStringList{"Default Layout=data/Global/View_Layout_0000.qld"});
    EXPECT_EQ(bytes(listFile()), listBefore);
    EXPECT_EQ(bytes(tmp.filePath("data/Local")), "not a folder");
    expectCanary();
}

namespace
{

// Hands the type back as the number and builds a text from it, so type 3 gives "message 3". The
// lambda captures nothing and can outlive this call.
void answerMessages(HostileTree &tree)
{
    tree.OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
        number = type;
        text = QStringLiteral("message %1").arg(type);
    };
}

} // namespace

// A row whose file is the list file itself or a file another row names is damaged: deleting or
// overwriting it never deletes that file, and every other row keeps its layout.
TEST_F(HostileLists, ARowNamingTheListOrAnotherRowsFileNeverDeletesThatFile)
{
    // Row 1 names the list file itself, rows 2 and 3 share View_Layout_0001.qld, and row 4 has a
    // file of its own for comparison.
    const QByteArray list =
        "[View_Layout]\nLayoutItemCout=5\n"
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=Self\nCustomLayoutItemFileName1=Layouts.ini\n"
        "CustomLayoutItem2=A\nCustomLayoutItemFileName2=View_Layout_0001.qld\n"
        "CustomLayoutItem3=B\nCustomLayoutItemFileName3=View_Layout_0001.qld\n"
        "CustomLayoutItem4=Plain\nCustomLayoutItemFileName4=View_Layout_0002.qld\n";
    struct Case {
        const char *what;
        QString name;
        bool overwrite;    // else deleted
        QStringList files; // the layout folder's files afterwards
    };
    const QStringList all{"Layouts.ini", "View_Layout_0000.qld", "View_Layout_0001.qld",
                          "View_Layout_0002.qld"};
    // Overwriting a damaged row moves it to a new file and leaves the old one alone: "B" gets
    // View_Layout_0020.qld while "A" keeps View_Layout_0001.qld. Only the plain row may take its
    // file with it when deleted. The appended name sorts last, so the expected lists stay in
    // order.
    const Case cases[] = {
        {"delete the row naming the list", "Self", false, all},
        {"overwrite the row naming the list", "Self", true, all + QStringList{"View_Layout_0020.qld"}},
        {"delete a row sharing its file", "A", false, all},
        {"overwrite a row sharing its file", "B", true, all + QStringList{"View_Layout_0020.qld"}},
        {"delete a plain row",
         "Plain",
         false,
         {"Layouts.ini", "View_Layout_0000.qld", "View_Layout_0001.qld"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(global).removeRecursively();
        put(listFile(), list);
        for (const char *file : {"View_Layout_0000.qld", "View_Layout_0001.qld", "View_Layout_0002.qld"})
            put(global + "/" + file, "[View]\n");
        makeTree();
        answerMessages(*tree);
        load();
        TDialogScript script;
        script.Press("Yes");
        if (c.overwrite) {
            tree->SetLayoutModified(true);
            tree->LayoutStore.NewName = c.name;
        } else {
            // Makes the row current without marking it modified, so the next call deletes it. The
            // other branch sets a modified state and an existing name, so the same call
            // overwrites.
            tree->LayoutListClick(c.name);
        }
        tree->SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(tree->LayoutState, c.overwrite ? lsStored : lsDefaultLayout);
        QStringList files = QDir(global).entryList(QDir::Files);
        files.sort();
        EXPECT_EQ(files, c.files);
        // A reload lists every row but the one deleted, each with the file it had.
        QStringList expected = rows();
        makeTree();
        load();
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(tree->LayoutStore.IndexOf(c.name) >= 0, c.overwrite);
        for (const char *other : {"A", "B"}) {
            if (c.name != other) {
                EXPECT_EQ(tree->LayoutStore.FileOf(other), global + "/View_Layout_0001.qld") << other;
            }
        }
        expectCanary();
    }
}

// A global layout whose name begins with the local prefix stays in the global list when this or
// another session saves a global or a local layout.
TEST_F(HostileLists, AGlobalLayoutNamedLikeALocalOneStaysGlobal)
{
    const QByteArray list =
        "[View_Layout]\nLayoutItemCout=2\n"
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=[Local] Shared\nCustomLayoutItemFileName1=View_Layout_0003.qld\n";
    // Written once, outside the loop, so the second round works on the list that the first one
    // saved. A row lost in either round would be missing at the end.
    put(listFile(), list);
    put(global + "/View_Layout_0003.qld", "[View]\n");
    for (const QString &name : {QStringLiteral("Fresh"), QStringLiteral("[Local] Mine")}) {
        SCOPED_TRACE(name.toStdString());
        makeTree();
        load();
        tree->SetLayoutModified(true);
        tree->LayoutStore.NewName = name;
        // No button is scripted, because both names are new and saving them must ask nothing.
        TDialogScript script;
        tree->SaveOrDeleteLayout();
        EXPECT_TRUE(script.Shown().isEmpty());
        EXPECT_EQ(tree->LayoutState, lsStored);
        makeTree();
        load();
        EXPECT_TRUE(rows().contains("[Local] Shared=data/Global/View_Layout_0003.qld"))
            << rows().join(", ").toStdString();
        EXPECT_TRUE(QFileInfo::exists(global + "/View_Layout_0003.qld"));
    }
    // Both new layouts get number 20 from the fixed Random. They do not collide, as one lies in
    // data/Global and the other in data/Local.
    EXPECT_TRUE(rows().contains("Fresh=data/Global/View_Layout_0020.qld"));
    EXPECT_TRUE(rows().contains("[Local] Mine=data/Local/View_Layout_0020.qld"));
}

// One list that cannot be read hides only its own layouts: the other list is listed and takes saves,
// a save to the damaged one is refused naming it, and neither list nor any layout file changes then.
TEST_F(HostileLists, OneUnreadableListHidesOnlyItsOwnLayoutsAndRefusesOnlyItsOwnSaves)
{
    const QString localList = tmp.filePath("data/Local/Layouts.ini");
    const QByteArray globalText =
        "[View_Layout]\nLayoutItemCout=2\n"
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=G1\nCustomLayoutItemFileName1=View_Layout_0001.qld\n";
    // The local list holds the bare name "L1"; the prefix is added on loading, which gives the row
    // "[Local] L1".
    const QByteArray localText = "[View_Layout]\nLayoutItemCout=1\n"
                                 "CustomLayoutItem0=L1\nCustomLayoutItemFileName0=View_Layout_0002.qld\n";
    // Has a row but no count, which is what makes it damaged. The row "X" must not appear among
    // the listed ones.
    const QByteArray cut =
        "[View_Layout]\nCustomLayoutItem0=X\nCustomLayoutItemFileName0=View_Layout_0009.qld\n";
    struct Case {
        const char *what;
        bool globalDamaged;
        QStringList rows; // listed after the load
        // The prefix picks the list a save goes to, so the two names swap places between the rows:
        // one save meets the healthy list, the other the damaged one.
        QString healthySave, damagedSave;
    };
    const Case cases[] = {
        {"the global list damaged",
         true,
         {"[Local] L1=data/Local/View_Layout_0002.qld"},
         "[Local] New",
         "NewG"},
        {"the local list damaged",
         false,
         {"Default Layout=data/Global/View_Layout_0000.qld", "G1=data/Global/View_Layout_0001.qld"},
         "NewG",
         "[Local] New"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tmp.filePath("data")).removeRecursively();
        put(listFile(), c.globalDamaged ? cut : globalText);
        put(localList, c.globalDamaged ? localText : cut);
        const QString damaged = c.globalDamaged ? listFile() : localList;
        makeTree();
        {
            TDialogScript script;
            script.Press("OK");
            load();
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_TRUE(script.Shown()[0].Message.contains(damaged))
                << script.Shown()[0].Message.toStdString();
            EXPECT_TRUE(script.Shown()[0].Message.contains("damaged"));
        }
        EXPECT_EQ(rows(), c.rows);
        const auto saveAs = [&](const QString &name) {
            tree->SetLayoutModified(true);
            tree->LayoutStore.NewName = name;
            tree->SaveOrDeleteLayout();
        };
        {
            TDialogScript script;
            saveAs(c.healthySave);
            EXPECT_TRUE(script.Shown().isEmpty());
            EXPECT_EQ(tree->LayoutState, lsStored);
        }
        // Both copies are taken after the healthy save, so they include its new row. The refused
        // save must leave that list unchanged as well, not just the damaged one.
        const QByteArray damagedBytes = bytes(damaged);
        const QByteArray healthyBytes = bytes(c.globalDamaged ? localList : listFile());
        const QStringList before = rows();
        TDialogScript script;
        script.Press("OK");
        saveAs(c.damagedSave);
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains(damaged)) << script.Shown()[0].Message.toStdString();
        EXPECT_EQ(tree->LayoutState, lsModified);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(bytes(damaged), damagedBytes);
        EXPECT_EQ(bytes(c.globalDamaged ? localList : listFile()), healthyBytes);
        // The refused save left no layout file; the healthy one is listed after a reload.
        EXPECT_FALSE(QFileInfo::exists((c.globalDamaged ? global : tmp.filePath("data/Local")) +
                                       "/View_Layout_0020.qld"));
        makeTree();
        {
            // The damaged list is still there, so loading reports it again and needs its "OK".
            TDialogScript again;
            again.Press("OK");
            load();
        }
        // IndexOf gives -1 for a name that is not listed, so the healthy save has been read back
        // from its file while the refused one left no row.
        EXPECT_GE(tree->LayoutStore.IndexOf(c.healthySave), 0);
        EXPECT_EQ(tree->LayoutStore.IndexOf(c.damagedSave), -1);
        expectCanary();
    }
}
