// Named layouts of a view: the global and local list files, numbered layout files and the current name.
#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxLayoutListStore.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Each test gets its own temporary folder with data/Global in it. data/Local is not there until a
// test or the store makes it.
class LayoutList : public ::testing::Test
{
protected:
    // A failed assertion here is fatal, and googletest then skips the test body, so no test runs
    // without its folder.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        global = tmp.filePath("data/Global");
        QDir().mkpath(global);
        store = makeStore();
    }

    // Returns a store that is set up but not loaded. Further stores made over the same folders
    // play the part of later sessions that read what the first one wrote.
    TdxLayoutListStore makeStore()
    {
        TdxLayoutListStore s;
        s.ListFileName = "Layouts.ini";
        s.GlobalFolder = "Global";
        s.LocalFolder = "Local";
        s.LocalPrefix = "[Local] ";
        // The callback holds the fixture's address, so all stores share one list of draws and must
        // not outlive the fixture. Once the list is used up, each draw gives 5.
        s.Random = [this] { return draws.empty() ? 5 : takeDraw(); };
        return s;
    }
    // The list must not be empty, since front() on an empty vector is undefined; the callback
    // above checks that first.
    int takeDraw()
    {
        const int d = draws.front();
        draws.erase(draws.begin());
        return d;
    }
    // Keeps the order of the rows and cuts each path to its folder and file, so the temporary path
    // drops out: a row Wide stored in the global folder reads "Wide=Global/View_Layout_0001.qld".
    QStringList names(const TdxLayoutListStore &s) const
    {
        QStringList out;
        for (const auto &r : s.Rows)
            out << r.Name + "=" + QFileInfo(r.File).dir().dirName() + "/" + QFileInfo(r.File).fileName();
        return out;
    }
    void writeList(const QString &file, const QString &text)
    {
        TIniFile ini(file);
        ini.SetText(text);
        ini.UpdateFile();
    }
    // A missing file and an empty one both give an empty array.
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first and so destroyed last, after the store that works in it; its destructor
    // removes the folder with its files.
    QTemporaryDir tmp;
    QString global;
    // Numbers that the stores will draw, first one first; each draw removes its number.
    std::vector<int> draws;
    TdxLayoutListStore store;
};

} // namespace

TEST(LayoutListPaths, MapLayoutPathExchangesTheLastGlobalFolder)
{
    struct Case {
        QString path, expected;
    };
    // Only the last occurrence is exchanged, so the first Global of "/a/Global/b/Global" stays,
    // and a path without the name comes back unchanged.
    const Case cases[] = {
        {"/a/Global/b/Global", "/a/Global/b/Local"},
        {"/a/Global/b", "/a/Local/b"},
        {"/a/Other", "/a/Other"},
        {"/a/GlobalX", "/a/LocalX"}, // a text search, as the folder names are compared
    };
    for (const Case &c : cases)
        EXPECT_EQ(TdxLayoutListStore::MapLayoutPath(c.path, "Global", "Local"), c.expected)
            << c.path.toStdString();
    EXPECT_EQ(TdxLayoutListStore::MapLayoutPath("/a/./b", ".", "."), "/a/./b");
}

TEST(LayoutListPaths, StoredFileNamesKeepOnlyTheirLastPart)
{
    struct Case {
        QString stored, expected;
    };
    // Both kinds of slash separate parts, whatever the platform. An empty result means that no
    // usable name is left: nothing follows the last slash, the part is a dot name, or it holds a
    // control character.
    const Case cases[] = {
        {"V_Layout_0001.qld", "V_Layout_0001.qld"},
        {"../../etc/V_Layout_0001.qld", "V_Layout_0001.qld"},
        {"C:\\Data\\V_Layout_0002.qld", "V_Layout_0002.qld"},
        {"/abs/", ""},
        {"..", ""},
        {"a/.", ""},
        {"bad\tname.qld", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TdxLayoutListStore::StoredFileName(c.stored), c.expected) << c.stored.toStdString();
}

TEST_F(LayoutList, AFirstLoadListsOnlyTheDefaultLayoutAndWritesIt)
{
    // Neither list file exists yet. That is not a failure: Load succeeds with no rows and falls
    // back to the default name.
    ASSERT_TRUE(store.Load(global + "/", "View", "7"));
    EXPECT_TRUE(store.Rows.empty());
    EXPECT_EQ(store.CurrentName, "Default Layout");
    EXPECT_EQ(store.AddItem("Default Layout"), 0);
    ASSERT_TRUE(store.WriteList(false));
    const TIniFile ini(global + "/Layouts.ini");
    // The key is spelled LayoutItemCout in the files, and the lists written by hand in these tests
    // need the same spelling to be read.
    EXPECT_EQ(ini.ReadInteger("View_Layout", "LayoutItemCout", -1), 1);
    EXPECT_EQ(ini.ReadString("View_Layout", "CustomLayoutItem0", ""), "Default Layout");
    // The default layout gets number 0000 without a draw; with no draws set, a drawn number would
    // have been 0005.
    EXPECT_EQ(ini.ReadString("View_Layout", "CustomLayoutItemFileName0", ""), "View_Layout_0000.qld");
    // The current name is kept apart from the rows, in the section of the view, under a key joined
    // from the view and the last argument of Load.
    EXPECT_EQ(ini.ReadString("View", "View_7", ""), "Default Layout");

    // Missing parts: nothing is read.
    TdxLayoutListStore empty = makeStore();
    EXPECT_FALSE(empty.Load(global, "View", ""));
}

TEST_F(LayoutList, LocalRowsLeadInReverseAndKeepTheirOrderWhenWrittenBack)
{
    writeList(global + "/Layouts.ini",
              "[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Wide\n"
              "CustomLayoutItemFileName0=View_Layout_0001.qld\nCustomLayoutItem1=default layout\n"
              "CustomLayoutItemFileName1=View_Layout_0000.qld\n");
    QDir().mkpath(tmp.filePath("data/Local"));
    writeList(tmp.filePath("data/Local/Layouts.ini"),
              "[View]\nView_7=L1\n[View_Layout]\nLayoutItemCout=3\nCustomLayoutItem0=L0\n"
              "CustomLayoutItemFileName0=a.qld\nCustomLayoutItem1=L1\nCustomLayoutItemFileName1=b.qld\n"
              "CustomLayoutItem2=L2\nCustomLayoutItemFileName2=c.qld\n");
    ASSERT_TRUE(store.Load(global, "View", "7"));
    // The local rows come first, in the reverse of their file order, and carry the prefix. The
    // global entry stored as "default layout" comes out as "Default Layout", ahead of Wide.
    const QStringList expected{"[Local] L2=Local/c.qld", "[Local] L1=Local/b.qld", "[Local] L0=Local/a.qld",
                               "Default Layout=Global/View_Layout_0000.qld",
                               "Wide=Global/View_Layout_0001.qld"};
    EXPECT_EQ(names(store), expected);
    // The local file stores plain L1 for View_7; the prefix is added so that the name matches its
    // row.
    EXPECT_EQ(store.CurrentName, "[Local] L1");
    EXPECT_EQ(store.NewName, store.CurrentName);

    // Loading reverses the local rows, so writing them in the order of the rows would flip them
    // with every save. The second load has to show the same order and the same current name.
    ASSERT_TRUE(store.WriteList(false));
    TdxLayoutListStore again = makeStore();
    ASSERT_TRUE(again.Load(global, "View", "7"));
    EXPECT_EQ(names(again), expected);
    EXPECT_EQ(again.CurrentName, "[Local] L1");
}

TEST_F(LayoutList, ListFilesThatDoNotFitAreReadSafely)
{
    struct Case {
        const char *what;
        QString list;
        QStringList rows;
    };
    // The count is an upper limit only: 0 hides keys that are still there, and 2000000000 ends
    // with the one entry present. An entry whose name or file name comes out empty is dropped
    // without ending the reading, so D at index 3 is still listed.
    const Case cases[] = {
        {"count 0 with stale keys",
         "LayoutItemCout=0\nCustomLayoutItem0=Old\nCustomLayoutItemFileName0=o.qld\n",
         {}},
        {"count far above the keys",
         "LayoutItemCout=2000000000\nCustomLayoutItem0=A\nCustomLayoutItemFileName0=a.qld\n",
         {"A=Global/a.qld"}},
        {"paths reduced to their last part",
         "LayoutItemCout=1\nCustomLayoutItem0=A\nCustomLayoutItemFileName0=../../x/a.qld\n",
         {"A=Global/a.qld"}},
        {"unsafe or empty parts skipped",
         "LayoutItemCout=4\nCustomLayoutItem0=A\nCustomLayoutItemFileName0=..\nCustomLayoutItem1=\n"
         "CustomLayoutItemFileName1=b.qld\nCustomLayoutItem2=C\nCustomLayoutItemFileName2=dir/\n"
         "CustomLayoutItem3=D\nCustomLayoutItemFileName3=d.qld\n",
         {"D=Global/d.qld"}},
    };
    for (const Case &c : cases) {
        writeList(global + "/Layouts.ini", "[View_Layout]\n" + c.list);
        const QByteArray before = bytes(global + "/Layouts.ini");
        TdxLayoutListStore s = makeStore();
        ASSERT_TRUE(s.Load(global, "View", "7")) << c.what;
        EXPECT_EQ(names(s), c.rows) << c.what;
        // Loading must not write, even where entries were dropped or paths cut; the file keeps its
        // bytes.
        EXPECT_EQ(bytes(global + "/Layouts.ini"), before) << c.what;
    }
}

TEST_F(LayoutList, NewRowsGetFreeNumbersAndDeletingRemovesTheFile)
{
    ASSERT_TRUE(store.Load(global, "View", "7"));
    QFile taken(global + "/View_Layout_0042.qld");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // Wide draws 42, which is taken by the file on disk although no row names it, and then 0,
    // which becomes 1. Narrow draws 9999, which becomes 9998, and the local layout gets 77.
    draws = {42, 0, 9999, 77};
    EXPECT_EQ(store.AddItem("Wide"), 0);
    EXPECT_EQ(QFileInfo(store.FileOf("Wide")).fileName(), "View_Layout_0001.qld"); // 0 is drawn as 1
    EXPECT_EQ(store.AddItem("Narrow"), 1);
    EXPECT_EQ(QFileInfo(store.FileOf("Narrow")).fileName(), "View_Layout_9998.qld");
    // The prefix in the name sends the file to the local folder, which is created on the way, and
    // the second argument puts the row in front of the two others.
    EXPECT_EQ(store.AddItem("[Local] Mine", 0), 0);
    EXPECT_EQ(store.FileOf("[Local] Mine"), tmp.filePath("data/Local/View_Layout_0077.qld"));
    EXPECT_TRUE(QDir(tmp.filePath("data/Local")).exists());

    EXPECT_EQ(store.DeleteItem("nobody"), -1);
    EXPECT_EQ(store.DeleteItem("view_layout"), -1);
    QFile wide(store.FileOf("Wide"));
    ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
    wide.close();
    // Names match without regard to case. Wide stands at position 1 here, since the local row went
    // in ahead of it.
    EXPECT_EQ(store.DeleteItem("WIDE"), 1);
    EXPECT_FALSE(QFile::exists(global + "/View_Layout_0001.qld"));
    EXPECT_EQ(store.Rows.size(), 2u);
}

// A lock another machine left (its process cannot be checked from here) is waited for with a busy
// cursor while events go on; a save it outlasts is refused naming the holder, and one it leaves in
// time goes through. Either way the cursor is restored.
TEST_F(LayoutList, ALockOfAnotherMachineIsWaitedForWithABusyCursorAndNamed)
{
    ASSERT_TRUE(store.Load(global, "View", "7"));
    store.AddItem("Default Layout");
    // Has to be longer than the 100 ms of the timer below, so that the timer fires while WriteList
    // is still waiting.
    store.LockWaitMs = 400;
    const QString lockFile = global + "/Layouts.ini.lock";
    // The refused round has to come first: it checks that no list file was made, and the round
    // that succeeds leaves one.
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released while waiting" : "held past the wait");
        QFile lock(lockFile);
        // The first round leaves its lock file behind, so the second overwrites it.
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QLockFile reads the first three lines as process id, application and host name; the id
        // and the host must turn up in the error text.
        lock.write("4242\nsorvath\nfar-machine\n0123456789abcdef\n0\n");
        lock.close();
        Qt::CursorShape during = Qt::ArrowCursor;
        // The timer can only fire if WriteList runs events while it waits. If it did not, the
        // shape would still be the arrow when it is checked after the call.
        QTimer::singleShot(100, [&] {
            if (const QCursor *c = QGuiApplication::overrideCursor())
                during = c->shape();
            if (released)
                QFile::remove(lockFile);
        });
        QString error;
        EXPECT_EQ(store.WriteList(false, &error), released);
        EXPECT_EQ(during, Qt::WaitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (released) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(TIniFile(global + "/Layouts.ini").ReadInteger("View_Layout", "LayoutItemCout", -1), 1);
        } else {
            for (const QString &part : {lockFile, QStringLiteral("4242"), QStringLiteral("far-machine")})
                EXPECT_TRUE(error.contains(part)) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(global + "/Layouts.ini"));
        }
    }
    // Holds only if the store has also given up the lock it took itself in the second round.
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

// A write of a list holds the list's lock file while it reads the list as it is and writes it: one made while
// another session holds the lock waits for it, and keeps what that session wrote meanwhile. A write that
// leaves a list as it is takes no lock on it and is done at once.
TEST_F(LayoutList, AWriteHoldsTheListsLockWhileAWriteThatChangesNothingTakesNone)
{
    const QString list = global + "/Layouts.ini";
    ASSERT_TRUE(store.Load(global, "View", "7"));
    store.AddItem("Default Layout");
    ASSERT_TRUE(store.WriteList(false));
    const QByteArray written = bytes(list);
    {
        // The inner scope releases this lock at its end, so that the same file can be locked again
        // further down. The write succeeds while the lock is held, which shows that it did not
        // need it.
        QLockFile other(list + ".lock");
        ASSERT_TRUE(other.tryLock(0));
        QString error;
        EXPECT_TRUE(store.WriteList(false, &error)) << error.toStdString();
        EXPECT_TRUE(bytes(list) == written) << "a write that changes nothing wrote";
    }

    store.AddItem("Wide");
    QLockFile other(list + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    // The other session, holding the lock, reads the list, adds its row and writes it back a moment later,
    // while this session's write waits for the lock.
    bool writtenWhileHeld = false;
    QTimer::singleShot(300, [&] {
        // Looked at before this session touches the file, so a difference could only come from a
        // write that did not wait for the lock.
        writtenWhileHeld = bytes(list) != written;
        TIniFile ini(list);
        const std::vector<TdxLayoutListStore::Row> read = TdxLayoutListStore::ReadEntries(ini, "View_Layout");
        ini.WriteString("View_Layout", "CustomLayoutItem1", "Other");
        ini.WriteString("View_Layout", "CustomLayoutItemFileName1", "View_Layout_0009.qld");
        // One row is read, so the new one takes index 1 and the count becomes 2.
        ini.WriteInteger("View_Layout", "LayoutItemCout", int(read.size()) + 1);
        ini.UpdateFile();
        // Unlocking comes after UpdateFile, so that the waiting write finds the finished list when
        // it gets the lock.
        other.unlock();
    });
    QString error;
    const bool stored = store.WriteList(false, &error);
    EXPECT_FALSE(writtenWhileHeld) << "written while another session held the lock";
    EXPECT_TRUE(stored) << error.toStdString();
    TdxLayoutListStore again = makeStore();
    ASSERT_TRUE(again.Load(global, "View", "7"));
    QStringList listed;
    for (const auto &r : again.Rows)
        listed << r.Name;
    // Sorted because only the set of names matters here. Other is missing if the waiting write
    // used the list as loaded earlier, and Wide is missing if its own row was lost.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Default Layout", "Other", "Wide"}));
}
