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

class HostileTree : public TdxTreeList
{
public:
    QStringList read; // layout files the storage read
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    void LoadFromIniFile(const QString &file) override
    {
        TdxTreeList::LoadFromIniFile(file);
        read << file;
    }
};

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        canary = tmp.filePath("canary.qld");
        put(canary, canaryText);
        global = tmp.filePath("data/Global");
        QDir().mkpath(global);
    }
    void makeTree()
    {
        tree = std::make_unique<HostileTree>();
        tree->IniSectionName = "View";
        tree->AddBand()->SetName("B0");
        tree->CreateColumn()->SetName("a");
        tree->LayoutFileName = "Layouts.ini";
        tree->LayoutStore.Random = [] { return 20; };
    }
    QString load()
    {
        QString applied;
        tree->LoadLayoutList(global, "View", applied, "7");
        return applied;
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto &r : tree->LayoutStore.Rows)
            out << r.Name + "=" + QDir(tmp.path()).relativeFilePath(r.File);
        return out;
    }
    QString listFile() const { return global + "/Layouts.ini"; }
    void expectCanary() const { EXPECT_EQ(bytes(canary), canaryText); }

    const QByteArray canaryText = "[View]\nSecret=canary\n";
    QTemporaryDir tmp;
    QString canary, global;
    std::unique_ptr<HostileTree> tree;
};

// A list that holds the default layout (so loading writes nothing) and one hostile entry, current.
QByteArray hostileList(const QByteArray &entryFile, const QByteArray &count = "2")
{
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
    const QByteArray listed =
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=Kept\nCustomLayoutItemFileName1=View_Layout_0001.qld\n";
    struct Case {
        const char *what;
        QByteArray list;
        const char *said;
    };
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
        put(global + "/View_Layout_0001.qld", "[View]\nkept=1\n");
        makeTree();
        {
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
        EXPECT_FALSE(QFileInfo::exists(global + "/View_Layout_0000.qld"));

        tree->SetLayoutModified(true);
        tree->LayoutStore.NewName = "Mine";
        TDialogScript script;
        script.Press("OK");
        tree->SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains(c.said)) << script.Shown()[0].Message.toStdString();
        EXPECT_EQ(tree->LayoutState, lsModified);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(bytes(listFile()), c.list);
        EXPECT_EQ(QDir(global).entryList(QDir::Files), (QStringList{"Layouts.ini", "View_Layout_0001.qld"}));
        expectCanary();
    }
}

TEST_F(HostileLists, DeletingAHostileEntryRemovesOnlyTheFileInsideTheLayoutFolder)
{
    put(listFile(), hostileList("../../canary.qld"));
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
    tree->SaveOrDeleteLayout();
    EXPECT_FALSE(QFileInfo::exists(global + "/canary.qld"));
    EXPECT_EQ(rows(), QStringList{"Default Layout=data/Global/View_Layout_0000.qld"});
    expectCanary();
}

TEST_F(HostileLists, LinkedOrUnreadableFilesAreRefusedWithAMessageAndChangeNothing)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        bool listRead; // the list is read; the layout file is what is refused
    };
    const Case cases[] = {
        {"a list file linking to the canary", [&] { ASSERT_TRUE(QFile::link(canary, listFile())); }, false},
        {"a local list file linking to the canary",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             QDir().mkpath(tmp.filePath("data/Local"));
             ASSERT_TRUE(QFile::link(canary, tmp.filePath("data/Local/Layouts.ini")));
         },
         false},
        {"a list file that cannot be read", [&] { QDir().mkpath(listFile()); }, false},
        {"a layout file linking to the canary",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             ASSERT_TRUE(QFile::link(canary, global + "/View_Layout_0001.qld"));
         },
         true},
        {"a layout file that cannot be read",
         [&] {
             put(listFile(), hostileList("View_Layout_0001.qld"));
             QDir().mkpath(global + "/View_Layout_0001.qld");
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tmp.filePath("data")).removeRecursively();
        QDir().mkpath(global);
        c.arrange();
        const QByteArray listBefore = bytes(listFile());
        makeTree();
        // An earlier state that a refused list must leave alone.
        tree->LayoutStore.Rows = {{"Kept", global + "/kept.qld"}};
        tree->LayoutStore.CurrentName = "Kept";
        TDialogScript script;
        script.Press("OK");
        QString applied;
        EXPECT_NO_THROW(applied = load());
        EXPECT_TRUE(applied.isEmpty());
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_FALSE(script.Shown()[0].Message.isEmpty());
        EXPECT_TRUE(tree->read.isEmpty());
        if (c.listRead) {
            EXPECT_EQ(tree->LayoutStore.CurrentName, "Evil");
            EXPECT_EQ(tree->LayoutState, lsStored);
            // Saving the current layout refuses the linked file as well.
            tree->SetLayoutModified(true);
            tree->LayoutStore.NewName = "Evil";
            QString error;
            EXPECT_FALSE(tree->SaveCurrentLayoutFile(&error));
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_EQ(tree->LayoutStore.CurrentName, "Kept");
            ASSERT_EQ(tree->LayoutStore.Rows.size(), 1u);
        }
        EXPECT_EQ(bytes(listFile()), listBefore);
        expectCanary();
    }
}

TEST_F(HostileLists, AFailedListOrLayoutWriteIsShownAndTheSaveDoesNotCount)
{
    // A file where the local layout folder belongs: nothing can be written there.
    put(tmp.filePath("data/Local"), "not a folder");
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
    ASSERT_FALSE(listBefore.isEmpty());

    tree->SetLayoutModified(true);
    tree->LayoutStore.NewName = "[Local] Mine";
    TDialogScript script;
    script.Press("OK");
    tree->SaveOrDeleteLayout(); // its layout file cannot be written
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(tree->LayoutState, lsModified);
    EXPECT_EQ(tree->LayoutStore.CurrentName, "Default Layout");
    EXPECT_EQ(rows(), QStringList{"Default Layout=data/Global/View_Layout_0000.qld"});
    EXPECT_EQ(bytes(listFile()), listBefore);
    EXPECT_EQ(bytes(tmp.filePath("data/Local")), "not a folder");
    expectCanary();
}
