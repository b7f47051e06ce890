// Named layouts driven through the tree list: loading the list, saving new names, overwriting,
// deleting and selecting, with the layout files written by the tree list itself.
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

class NamedLayoutTree : public TdxTreeList
{
public:
    // The two folder names are what MapLayoutPath swaps: a path component "Global" becomes
    // "Local", so the fixture's tmp/Global has its local counterpart in tmp/Local.
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
};

class NamedLayouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a usable
        // directory.
        ASSERT_TRUE(tmp.isValid());
        global = tmp.filePath("Global");
        QDir().mkpath(global);
        tree.IniSectionName = "View";
        tree.AddBand()->SetName("B0");
        for (const char *n : {"a", "b"})
            tree.CreateColumn()->SetName(n);
        tree.LayoutFileName = "Layouts.ini";
        int next = 10;
        // A counter replaces the random source, so file names are predictable: the first newly
        // saved layout gets 10 and becomes View_Layout_0010.qld. Each test has its own fixture and
        // starts at 10 again.
        tree.LayoutStore.Random = [next]() mutable { return next++; };
        QString file;
        // The folder holds no list yet, so this load creates the default layout and its file. The
        // "7" becomes part of the key View_7, under which the lists keep the current layout's
        // name.
        tree.LoadLayoutList(global, "View", file, "7");
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto &r : tree.LayoutStore.Rows)
            out << r.Name;
        return out;
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened gives an empty array, the same result as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString localList() const { return tmp.filePath("Local/Layouts.ini"); }
    // Type 1 and 2 messages are answered from the script.
    void withMessages()
    {
        tree.OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
            // The number comes back as the dialog's title, so a type 2 message is recorded as
            // "102".
            number = 100 + type;
            text = QStringLiteral("message %1").arg(type);
        };
    }

    // Members are destroyed in reverse order, so the tree goes before the directory that holds its
    // files.
    QTemporaryDir tmp;
    QString global;
    NamedLayoutTree tree;
};

} // namespace

TEST_F(NamedLayouts, AFirstLoadListsTheDefaultLayoutAndSavesItsFile)
{
    EXPECT_EQ(rows(), QStringList{"Default Layout"});
    EXPECT_EQ(tree.LayoutState, lsDefaultLayout);
    EXPECT_TRUE(QFileInfo::exists(global + "/View_Layout_0000.qld"));
    const TIniFile ini(global + "/Layouts.ini");
    EXPECT_EQ(ini.ReadInteger("View_Layout", "LayoutItemCout", 0), 1);
    EXPECT_EQ(tree.MapLayoutPath("/x/Global/y"), "/x/Local/y");
}

TEST_F(NamedLayouts, AChangedLayoutIsSavedAsANewLocalOneAndTheListReadsItBack)
{
    tree.SetLayoutModified(true);
    EXPECT_EQ(tree.LayoutStore.NewName, "[Local] Default Layout"); // global layouts may not be edited
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(tree.LayoutState, lsStored);
    // The local layout is listed ahead of the default one although it was added later.
    EXPECT_EQ(rows(), (QStringList{"[Local] Wide", "Default Layout"}));
    // The current name is returned without the "[Local] " prefix, while LayoutStore.CurrentName
    // keeps it.
    EXPECT_EQ(tree.GetCurrentLayoutName(), "Wide");
    EXPECT_TRUE(tree.IsLocalLayout());
    const QString wideFile = tree.GetCurrentLayoutFile();
    EXPECT_EQ(wideFile, tmp.filePath("Local/View_Layout_0010.qld"));
    EXPECT_TRUE(QFileInfo::exists(wideFile));

    // A second tree shares nothing with the first but the files. Loading the global folder with
    // the same "7" must still lead it to the local layout.
    NamedLayoutTree other;
    other.LayoutFileName = "Layouts.ini";
    QString applied;
    other.LoadLayoutList(global, "View", applied, "7");
    EXPECT_EQ(applied, wideFile);
    EXPECT_EQ(other.LayoutStore.CurrentName, "[Local] Wide");
    EXPECT_EQ(other.LayoutState, lsStored);
}

TEST_F(NamedLayouts, OverwritingAListedNameNeedsTheMessageHandlerAndAYes)
{
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.SaveOrDeleteLayout();
    const QString oldFile = tree.GetCurrentLayoutFile();
    // The local list is compared byte for byte, so even a rewrite that changes a single entry
    // would show.
    const QByteArray listBefore = bytes(localList());

    // Without a handler nothing is saved and the layout stays modified.
    tree.SetLayoutModified(true);
    // SetLayoutModified proposes a name of its own, so the wanted name has to be set after it.
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(tree.LayoutState, lsModified);
    EXPECT_EQ(bytes(localList()), listBefore);

    withMessages();
    TDialogScript script;
    // The answers are used in order: the first save below gets No, the second gets Yes.
    script.Press("No").Press("Yes");
    tree.SaveOrDeleteLayout(); // No: nothing written
    // The layout was still modified from the attempt without a handler. Answering No drops that
    // state, which is why it is set again before the next save.
    EXPECT_EQ(tree.LayoutState, lsStored);
    EXPECT_EQ(bytes(localList()), listBefore);
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.SaveOrDeleteLayout(); // Yes: same place, a new file
    EXPECT_EQ(rows(), (QStringList{"[Local] Wide", "Default Layout"}));
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    // Overwriting takes a new number for the file instead of reusing the old one, so the path must
    // be asked for again after each save.
    EXPECT_NE(tree.GetCurrentLayoutFile(), oldFile);
    EXPECT_TRUE(QFileInfo::exists(tree.GetCurrentLayoutFile()));
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[0].Title, "102");
    EXPECT_TRUE(script.Problems().isEmpty());
}

TEST_F(NamedLayouts, DeletingTheSelectedLayoutReturnsToTheDefaultAndSelectingWritesTheCurrentName)
{
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.SaveOrDeleteLayout();
    const QString wideFile = tree.GetCurrentLayoutFile();

    tree.LayoutListClick("Default Layout");
    EXPECT_EQ(tree.LayoutState, lsDefaultLayout);
    // Selecting a global layout empties the local list's View_7 entry and writes the name to the
    // global list.
    EXPECT_EQ(TIniFile(localList()).ReadString("View", "View_7", ""), "");
    EXPECT_EQ(TIniFile(global + "/Layouts.ini").ReadString("View", "View_7", ""), "Default Layout");
    tree.SaveOrDeleteLayout(); // the default layout: nothing
    EXPECT_EQ(rows().size(), 2);

    tree.LayoutListClick("[Local] Wide");
    EXPECT_EQ(TIniFile(localList()).ReadString("View", "View_7", ""), "Wide");
    withMessages();
    TDialogScript script;
    script.Press("Yes");
    // The same call saves or deletes depending on the state: this layout is selected but not
    // modified, so it is deleted once the message is answered with Yes.
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(rows(), QStringList{"Default Layout"});
    EXPECT_FALSE(QFileInfo::exists(wideFile));
    EXPECT_EQ(tree.LayoutState, lsDefaultLayout);
    // The fallback of -1 tells a missing key from a stored zero: the local list stays on disk with
    // no items.
    EXPECT_EQ(TIniFile(localList()).ReadInteger("View_Layout", "LayoutItemCout", -1), 0);
}
