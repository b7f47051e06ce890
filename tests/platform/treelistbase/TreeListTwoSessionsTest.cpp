// Two sessions on one view's layout list, each loaded before the other wrote: every change goes into
// the list as it is on disk, a third session lists what both did, and no layout file is left unlisted.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/window/DialogScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

class SessionTree : public TdxTreeList
{
public:
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    bool MayEditGlobalLayouts() override { return true; }
};

class TwoSessions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        global = tmp.filePath("Global");
        QDir().mkpath(global);
        QFile list(global + "/Layouts.ini");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[View_Layout]\r\nCustomLayoutItem0=Default Layout\r\n"
                   "CustomLayoutItemFileName0=View_Layout_0000.qld\r\n"
                   "CustomLayoutItem1=L1\r\nCustomLayoutItemFileName1=View_Layout_0001.qld\r\n"
                   "CustomLayoutItem2=L3\r\nCustomLayoutItemFileName2=View_Layout_0003.qld\r\n"
                   "LayoutItemCout=3\r\n");
        list.close();
        for (const char *file : {"View_Layout_0000.qld", "View_Layout_0001.qld", "View_Layout_0003.qld"}) {
            QFile f(global + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[View]\r\n");
        }
    }
    std::unique_ptr<SessionTree> session(int firstNumber)
    {
        auto tree = std::make_unique<SessionTree>();
        tree->IniSectionName = "View";
        tree->AddBand()->SetName("B0");
        tree->CreateColumn()->SetName("a");
        tree->LayoutFileName = "Layouts.ini";
        tree->LayoutStore.Random = [firstNumber]() mutable { return firstNumber++; };
        tree->OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
            number = type;
            text = QStringLiteral("message %1").arg(type);
        };
        QString applied;
        tree->LoadLayoutList(global, "View", applied, "7");
        return tree;
    }
    static void save(SessionTree &tree, const QString &name)
    {
        TDialogScript script;
        script.Press("Yes"); // an overwrite is answered Yes
        tree.SetLayoutModified(true);
        tree.LayoutStore.NewName = name;
        tree.SaveOrDeleteLayout();
        EXPECT_EQ(tree.LayoutState, lsStored) << name.toStdString();
        EXPECT_TRUE(script.Problems().isEmpty());
    }
    static void remove(SessionTree &tree, const QString &name)
    {
        tree.LayoutListClick(name);
        TDialogScript script;
        script.Press("Yes");
        tree.SaveOrDeleteLayout();
        EXPECT_EQ(tree.LayoutState, lsDefaultLayout);
    }
    // Name=file of each row, sorted.
    static QStringList rows(const SessionTree &tree)
    {
        QStringList out;
        for (const auto &r : tree.LayoutStore.Rows)
            out << r.Name + "=" + QFileInfo(r.File).fileName();
        out.sort();
        return out;
    }
    static QStringList names(const QStringList &rows)
    {
        QStringList out;
        for (const QString &r : rows)
            out << r.section('=', 0, 0);
        return out;
    }
    QStringList layoutFiles() const
    {
        QStringList files = QDir(global).entryList({"*.qld"}, QDir::Files);
        files.sort();
        return files;
    }

    QTemporaryDir tmp;
    QString global;
};

} // namespace

TEST_F(TwoSessions, EachChangeGoesIntoTheListAsItIsOnDisk)
{
    struct Case {
        const char *what;
        std::function<void(SessionTree &)> first, second;
        QStringList listed; // names a third session lists, sorted
    };
    const Case cases[] = {
        {"add, add",
         [](SessionTree &a) { save(a, "fromA"); },
         [](SessionTree &b) { save(b, "fromB"); },
         {"Default Layout", "L1", "L3", "fromA", "fromB"}},
        {"add, add under one name: the later save asks and, answered Yes, replaces the earlier",
         [](SessionTree &a) { save(a, "Same"); },
         [](SessionTree &b) { save(b, "same"); },
         {"Default Layout", "L1", "L3", "same"}},
        {"add, delete",
         [](SessionTree &a) { save(a, "fromA"); },
         [](SessionTree &b) { remove(b, "L1"); },
         {"Default Layout", "L3", "fromA"}},
        {"delete, add",
         [](SessionTree &a) { remove(a, "L1"); },
         [](SessionTree &b) { save(b, "fromB"); },
         {"Default Layout", "L3", "fromB"}},
        {"overwrite, overwrite",
         [](SessionTree &a) { save(a, "L3"); },
         [](SessionTree &b) { save(b, "L3"); },
         {"Default Layout", "L1", "L3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto a = session(100);
        auto b = session(200);
        c.first(*a);
        c.second(*b);
        auto third = session(300);
        const QStringList listed = rows(*third);
        EXPECT_EQ(names(listed), c.listed);
        EXPECT_EQ(rows(*b), listed) << "the session that wrote last shows what a reload reads";
        // Every listed layout has its file and no file is left unlisted.
        QStringList listedFiles;
        for (const QString &r : listed)
            listedFiles << r.section('=', 1);
        listedFiles.sort();
        EXPECT_EQ(layoutFiles(), listedFiles);
        QDir(global).removeRecursively();
        QDir(tmp.filePath("Local")).removeRecursively();
    }
}

// A second session's overwrite replaces the first one's version of the layout, whose file goes.
TEST_F(TwoSessions, AnOverwriteAfterAnotherSessionsOverwriteKeepsOnlyTheLastVersion)
{
    auto a = session(100);
    auto b = session(200);
    save(*a, "L3");
    EXPECT_EQ(a->GetCurrentLayoutFile(), global + "/View_Layout_0100.qld");
    save(*b, "L3");
    EXPECT_EQ(b->GetCurrentLayoutFile(), global + "/View_Layout_0200.qld");
    auto third = session(300);
    EXPECT_EQ(third->LayoutStore.FileOf("L3"), global + "/View_Layout_0200.qld");
    EXPECT_EQ(layoutFiles(),
              (QStringList{"View_Layout_0000.qld", "View_Layout_0001.qld", "View_Layout_0200.qld"}));
}

// A name another session saved since this one read the list (letter case ignored) is not written over
// unasked: the later save gets the overwrite question; Yes replaces the earlier layout, No keeps it
// listed with its file and writes nothing of this session. Either way the session lists what a reload
// reads and every listed layout has its file.
TEST_F(TwoSessions, ANameAnotherSessionTookGetsTheOverwriteQuestion)
{
    struct Case {
        const char *what;
        QString first, second; // the names the two sessions save
        const char *answer;
        QString kept;         // the file of the name a reload lists
        TdxLayoutState state; // the later session's state afterwards
    };
    const Case cases[] = {
        {"same spelling, Yes", "Same", "Same", "Yes", "View_Layout_0201.qld", lsStored},
        {"other case, Yes", "Same", "sAME", "Yes", "View_Layout_0201.qld", lsStored},
        {"other case, No", "Same", "sAME", "No", "View_Layout_0100.qld", lsStored},
        {"local names, Yes", "[Local] Own", "[Local] own", "Yes", "View_Layout_0201.qld", lsStored},
        {"local names, No", "[Local] Own", "[Local] OWN", "No", "View_Layout_0100.qld", lsStored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto a = session(100);
        auto b = session(200);
        save(*a, c.first);
        const bool local = c.first.startsWith("[Local] ");
        const QString folder = local ? tmp.filePath("Local") : global;
        {
            TDialogScript script;
            script.Press(c.answer);
            b->SetLayoutModified(true);
            b->LayoutStore.NewName = c.second;
            b->SaveOrDeleteLayout();
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_EQ(script.Shown()[0].Message, "message 2"); // the overwrite question
            EXPECT_TRUE(script.Problems().isEmpty());
        }
        EXPECT_EQ(b->LayoutState, c.state);
        auto third = session(300);
        const int row = third->LayoutStore.IndexOf(c.second);
        ASSERT_GE(row, 0);
        EXPECT_EQ(third->LayoutStore.Rows[size_t(row)].File, folder + "/" + c.kept);
        EXPECT_EQ(rows(*b), rows(*third)) << "the later session lists what a reload reads";
        // Only one layout of that name, and only its file.
        const QStringList listed = names(rows(*third));
        EXPECT_EQ(listed.filter(c.first.mid(local ? 8 : 0), Qt::CaseInsensitive).size(), 1);
        QStringList files = QDir(folder).entryList({"View_Layout_0[12]0[01].qld"}, QDir::Files);
        EXPECT_EQ(files, QStringList{c.kept});
        QDir(global).removeRecursively();
        QDir(tmp.filePath("Local")).removeRecursively();
    }
}
