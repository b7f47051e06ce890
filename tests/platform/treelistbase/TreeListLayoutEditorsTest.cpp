// The layout-name box's name list and name edit on a shown tree list, its two switches, and the
// named-layout scenarios of the store as the tree list drives them.
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/RzEdit.h"
#include "platform/edits/RzListBox.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/KeyInput.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Stands in for the real tree list in these tests. It fixes the two folder names, turns the right
// to edit global layouts and the outcome of a save into flags, and counts layout loads. The using
// declarations let the fixture reach the band header's widget and rectangle, which it needs to
// work out where the editors must lie.
class EditorTree : public TdxTreeList
{
public:
    using TdxTreeList::BandHeaderRect;
    using TdxTreeList::BandHeaderWidget;
    bool mayEditGlobal = false;
    bool failWrites = false; // as a full disk would
    // Counts calls of LoadFromIniFile since a test last zeroed it, so a test can tell a layout
    // that was read from one that was merely listed.
    int applied = 0;
    void SaveToIniFile(const QString &file) override
    {
        // The throw comes before the base class is called, so a failing save leaves no partial
        // file. The message text matters: the overwrite test looks for "Cannot write" in the
        // dialog.
        if (failWrites)
            throw EInOutError(QStringLiteral("Cannot write file \"%1\".").arg(file));
        TdxTreeList::SaveToIniFile(file);
    }
    // Global and Local sit beside each other in the temporary folder. A load given <tmp>/Global
    // therefore finds its local list in <tmp>/Local, which is where localList() looks.
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    bool MayEditGlobalLayouts() override { return mayEditGlobal; }
    void LoadFromIniFile(const QString &file) override
    {
        ++applied;
        TdxTreeList::LoadFromIniFile(file);
    }
};

// Replaces the whole file with the text, so keys from an earlier round, such as the remembered
// current layout, go too. The folder is made first because a test may write a list before its
// folder exists.
void writeList(const QString &file, const QString &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    ini.SetText(text);
    ini.UpdateFile();
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing two
// results shows that nothing changed, not that the file exists.
QByteArray editorFileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A shown tree list with a left-fixed band of two 100-pixel columns and the layout-name box.
class LayoutEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        global = tmp.filePath("Global");
        QDir().mkpath(global);
        // The section name gives the list its keys: the layouts stand in [View_Layout], and the
        // current one stands in [View] under View_7, the 7 being the item passed by load().
        tree.IniSectionName = "View";
        tree.AddBand()->SetName("B0");
        tree.Bands(0)->SetFixed(bfLeft);
        for (const char *n : {"a", "b"}) {
            TdxTreeListColumn *c = tree.CreateColumn();
            c->SetName(n);
            c->SetWidth(100);
        }
        tree.SetShowBands(true);
        tree.ShowLayoutFilter = true;
        tree.LayoutFileName = "Layouts.ini";
        int next = 10;
        // Replaces the random source with a counter that starts at 10, so file names can be
        // foretold: the first new layout becomes View_Layout_0010.qld. The counter lives in the
        // closure, so assigning a new lambda starts it again.
        tree.LayoutStore.Random = [next]() mutable { return next++; };
        tree.resize(500, 300);
        tree.show();
        // The tests check visibility, focus and geometry, which hold only once the window is
        // really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Reads both lists from disk into the store, as at program start, for item 7. The file name
    // handed back through the reference is dropped, since tests ask the tree for the current
    // layout file instead.
    void load()
    {
        QString file;
        tree.LoadLayoutList(global, "View", file, "7");
    }
    // Gives the names in the store's own order. That order changes when the list is shown, because
    // the default layout is then moved to the front.
    QStringList rows() const
    {
        QStringList out;
        for (const auto &r : tree.LayoutStore.Rows)
            out << r.Name;
        return out;
    }
    QString localList() const { return tmp.filePath("Local/Layouts.ini"); }
    // The header rectangle is relative to the header widget, while the editors are children of the
    // tree. The corner is mapped into the tree's coordinates so the two can be compared.
    QRect bandBox() const
    {
        const QRect r = tree.BandHeaderRect(0);
        return QRect(tree.BandHeaderWidget()->mapTo(&tree, r.topLeft()), r.size());
    }

    // Declared before the tree so that it is destroyed after it: members go in reverse order, and
    // the folder outlives the tree that uses its files.
    QTemporaryDir tmp;
    QString global;
    EditorTree tree;
};

} // namespace

TEST_F(LayoutEditors, TheNameListOpensUnderTheBandHeaderWithTheDefaultLayoutFirst)
{
    writeList(global + "/Layouts.ini",
              "[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Default Layout\n"
              "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=Wide\n"
              "CustomLayoutItemFileName1=View_Layout_0001.qld\n");
    writeList(localList(),
              "[View_Layout]\nLayoutItemCout=3\nCustomLayoutItem0=L0\nCustomLayoutItemFileName0=a.qld\n"
              "CustomLayoutItem1=L1\nCustomLayoutItemFileName1=b.qld\nCustomLayoutItem2=L2\n"
              "CustomLayoutItemFileName2=c.qld\n");
    // Taken before the load, so the later comparison covers both loading and showing the list. It
    // has to be made before the click, which writes the chosen layout into this same file.
    const QByteArray localBefore = editorFileBytes(localList());
    load();
    // Local entries come first, last one on top, so L0, L1, L2 in the file read L2, L1, L0. The
    // global entries follow in file order.
    EXPECT_EQ(rows(), (QStringList{"[Local] L2", "[Local] L1", "[Local] L0", "Default Layout", "Wide"}));

    tree.ShowLayoutList(0);
    TRzListBox *list = tree.LayoutListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &tree);
    EXPECT_TRUE(list->isVisible());
    const QStringList shown{"Default Layout", "[Local] L2", "[Local] L1", "[Local] L0", "Wide"};
    EXPECT_EQ(rows(), shown);
    ASSERT_EQ(list->Count(), 5);
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(list->ItemText(i), shown[i]);
    // Row 1 is L2, whose file is c.qld. The item carries the full path, so the objects must have
    // moved together with the names when the default layout went to the front.
    EXPECT_EQ(list->ItemObject(1).toString(), tmp.filePath("Local/c.qld"));
    EXPECT_EQ(list->ItemIndex(), 0); // the current layout
    const QRect box = bandBox();
    const int rowHeight = QFontMetrics(list->font()).size(Qt::TextSingleLine, "Wg").height();
    // The list overlaps the header's last pixel row, hence the minus 1. Its height is the rows
    // plus 6 pixels, so five rows of 16 pixels would give 86.
    EXPECT_EQ(list->geometry(),
              QRect(box.left(), box.top() + box.height() - 1, box.width(), 5 * rowHeight + 6));
    // Moving the default layout up changes neither list file.
    EXPECT_EQ(editorFileBytes(localList()), localBefore);

    // A click selects the row's layout, hides the list and keeps it as the item's current layout.
    const QRect rowRect = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect.center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(tree.LayoutStore.CurrentName, "[Local] L1");
    EXPECT_EQ(tree.LayoutState, lsStored);
    // The choice is stored without the "[Local] " prefix. It goes into the local list file, so the
    // file itself tells that the name is a local one.
    EXPECT_EQ(TIniFile(localList()).ReadString("View", "View_7", ""), "L1");
}

TEST_F(LayoutEditors, TheNameListIsAtMostEightRowsHighAndNeedsRows)
{
    tree.ShowLayoutList(0); // nothing listed yet
    // The list box is created on demand. With no rows there is nothing to show, and the pointer
    // stays null.
    EXPECT_EQ(tree.LayoutListBox(), nullptr);

    QString text = "[View_Layout]\nLayoutItemCout=12\n";
    // arg() replaces every %1 in the text, so one call numbers the key, the name and the file of
    // an entry alike.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("CustomLayoutItem%1=N%1\nCustomLayoutItemFileName%1=n%1.qld\n").arg(i);
    writeList(global + "/Layouts.ini", text);
    load();
    // The file names twelve layouts and none is the default one, so the load adds it: 12 + 1 = 13.
    ASSERT_EQ(rows().size(), 13); // and the default layout
    tree.ShowLayoutList(0);
    TRzListBox *list = tree.LayoutListBox();
    ASSERT_NE(list, nullptr);
    const int rowHeight = QFontMetrics(list->font()).size(Qt::TextSingleLine, "Wg").height();
    // The height stops at eight rows while the box still holds all 13 items.
    EXPECT_EQ(list->height(), 8 * rowHeight + 6);
    EXPECT_EQ(list->Count(), 13);
}

TEST_F(LayoutEditors, TheNameEditCoversTheNameAreaAndTurnsTypedNamesLocal)
{
    load();
    tree.EditLayoutName(0);
    TRzEdit *edit = tree.LayoutNameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget(), &tree);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->AutoSize());
    EXPECT_FALSE(edit->hasFrame());
    const QRect box = bandBox();
    // The edit starts one pixel below the header's top and leaves 53 pixels free at the right. In
    // a header 200 pixels wide it would be 147 wide.
    EXPECT_EQ(edit->geometry(), QRect(box.left(), box.top() + 1, box.width() - 53, box.height() - 1));
    // Global layouts may not be edited: the edit offers the name as a local one.
    EXPECT_EQ(edit->text(), "[Local] Default Layout");
    EXPECT_EQ(edit->selectedText(), edit->text());
    // Opening the edit changes only what it displays. NewName and the state stay as loaded until
    // the text is changed, so opening and leaving the edit does not mark the layout as modified.
    EXPECT_EQ(tree.LayoutStore.NewName, "Default Layout");
    EXPECT_EQ(tree.LayoutState, lsDefaultLayout);

    // The whole text is selected when the edit opens, so the first key replaces it, offered prefix
    // included. The tree puts the prefix back when it forms NewName.
    QTest::keyClicks(edit, "Wide");
    EXPECT_EQ(tree.LayoutState, lsModified);
    EXPECT_EQ(tree.LayoutStore.NewName, "[Local] Wide");
    EXPECT_EQ(tree.LayoutName, "[Local] Wide");
    edit->setText("Narrow"); // the prefix is added to whatever the box holds
    EXPECT_EQ(tree.LayoutStore.NewName, "[Local] Narrow");

    // A second request while the edit shows changes nothing; Esc hides it.
    tree.EditLayoutName(0);
    // Had the second request opened the edit afresh, the text would be an offered name with its
    // prefix rather than the bare "Narrow".
    EXPECT_EQ(edit->text(), "Narrow");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());

    // The save button then stores the typed name as a new local layout; the rows are then as a reload
    // lists them, local rows first.
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(rows(), (QStringList{"[Local] Narrow", "Default Layout"}));
    EXPECT_EQ(tree.LayoutState, lsStored);
}

TEST_F(LayoutEditors, WhereGlobalLayoutsMayBeEditedTheNameStaysGlobal)
{
    tree.mayEditGlobal = true;
    load();
    tree.EditLayoutName(0);
    TRzEdit *edit = tree.LayoutNameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Default Layout");
    edit->selectAll();
    QTest::keyClicks(edit, "Shared");
    EXPECT_EQ(tree.LayoutStore.NewName, "Shared");
    QTest::keyClick(edit, Qt::Key_Escape);
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(rows(), (QStringList{"Default Layout", "Shared"}));
    // Entry 0 is the default layout, so the first saved name becomes entry 1 of the global list.
    EXPECT_EQ(TIniFile(global + "/Layouts.ini").ReadString("View_Layout", "CustomLayoutItem1", ""), "Shared");
}

TEST_F(LayoutEditors, DisablingTheBoxHidesBothEditorsAndLoadingHidesThemToo)
{
    load();
    tree.EditLayoutName(0);
    tree.ShowLayoutList(0); // the plain edit stays open when the list takes the focus
    ASSERT_TRUE(tree.LayoutListBox()->isVisible());
    ASSERT_TRUE(tree.LayoutNameEdit()->isVisible());
    tree.SetDisableLayoutFilter(true);
    EXPECT_TRUE(tree.DisableLayoutFilter);
    EXPECT_FALSE(tree.LayoutListBox()->isVisible());
    EXPECT_FALSE(tree.LayoutNameEdit()->isVisible());

    tree.SetDisableLayoutFilter(false);
    tree.ShowLayoutList(0);
    ASSERT_TRUE(tree.LayoutListBox()->isVisible());
    // Loading replaces the rows, so a list still open would show names from before the load.
    load();
    EXPECT_FALSE(tree.LayoutListBox()->isVisible());

    // The list closes when the focus leaves it.
    tree.ShowLayoutList(0);
    ASSERT_TRUE(tree.LayoutListBox()->hasFocus());
    // Moving the focus to the tree's view is enough to close the list, without a click or a key.
    tree.View()->setFocus();
    EXPECT_FALSE(tree.LayoutListBox()->isVisible());

    tree.SetShowLayoutFilter(false);
    EXPECT_FALSE(tree.ShowLayoutFilter);
}

// The named-layout scenarios: list files before, what the user does, the rows, state and files after.
TEST_F(LayoutEditors, NamedLayoutScenarios)
{
    // One scenario: the two list files beforehand, an empty text meaning no file, then the action,
    // and the rows and state it must leave. check looks at what those two cannot show, such as
    // files on disk or the load count.
    struct Case {
        const char *what;
        QString globalList, localList;
        std::function<void(EditorTree &)> act;
        QStringList rows;
        TdxLayoutState state;
        std::function<void()> check;
    };
    // View_7=Wide makes the global layout Wide the current one after the load. Neither layout file
    // exists, so cases built on this list start with a listed but missing file unless they create
    // it.
    const QString globalWide =
        "[View]\nView_7=Wide\n[View_Layout]\nLayoutItemCout=2\n"
        "CustomLayoutItem0=Default Layout\nCustomLayoutItemFileName0=View_Layout_0000.qld\n"
        "CustomLayoutItem1=Wide\nCustomLayoutItemFileName1=View_Layout_0001.qld\n";
    const Case cases[] = {
        {"a first load lists only the default layout and writes it",
         {},
         {},
         [](EditorTree &) {},
         {"Default Layout"},
         lsDefaultLayout,
         [&] {
             const TIniFile ini(global + "/Layouts.ini");
             EXPECT_EQ(ini.ReadInteger("View_Layout", "LayoutItemCout", 0), 1);
             EXPECT_EQ(ini.ReadString("View_Layout", "CustomLayoutItemFileName0", ""),
                       "View_Layout_0000.qld");
         }},
        {"a changed global layout is saved as a new local one beside it",
         globalWide,
         {},
         [](EditorTree &t) {
             t.SetLayoutModified(true);
             t.SaveOrDeleteLayout();
         },
         {"[Local] Wide", "Default Layout", "Wide"},
         lsStored,
         [&] {
             // The first number from the restarted counter is 10, hence 0010. The global list
             // still counts 2 entries, because a user without the global right gets a copy in the
             // local folder.
             EXPECT_EQ(tree.GetCurrentLayoutFile(), tmp.filePath("Local/View_Layout_0010.qld"));
             EXPECT_TRUE(QFileInfo::exists(tree.GetCurrentLayoutFile()));
             EXPECT_EQ(TIniFile(global + "/Layouts.ini").ReadInteger("View_Layout", "LayoutItemCout", 0), 2);
             EXPECT_EQ(TIniFile(localList()).ReadString("View", "View_7", ""), "Wide");
         }},
        {"saving under the default name writes nothing and reads the layout again",
         globalWide,
         {},
         [](EditorTree &t) {
             // An empty file is enough, but it must exist: a missing layout file is not read, and
             // applied would stay 0.
             QFile wide(t.LayoutStore.FileOf("Wide"));
             ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
             wide.close();
             t.applied = 0;
             t.SetLayoutModified(true);
             // Written in lower case to show that the default name is recognised whatever its
             // case. Nothing is saved under it, so the rows stay as they were.
             t.LayoutStore.NewName = "default layout";
             t.SaveOrDeleteLayout();
         },
         {"Default Layout", "Wide"},
         lsDefaultLayout,
         [&] {
             EXPECT_EQ(tree.applied, 1); // Wide's file, still the current layout
             EXPECT_EQ(tree.LayoutStore.CurrentName, "Wide");
             // The loop hid the editors before the load, so it is the save that opened the name
             // edit.
             EXPECT_EQ(tree.LayoutNameEdit()->isVisible(), true);
         }},
        {"local entries lead in reverse order, the shown list starts with the default layout",
         globalWide,
         "[View_Layout]\nLayoutItemCout=3\nCustomLayoutItem0=L0\nCustomLayoutItemFileName0=a.qld\n"
         "CustomLayoutItem1=L1\nCustomLayoutItemFileName1=b.qld\nCustomLayoutItem2=L2\n"
         "CustomLayoutItemFileName2=c.qld\n",
         [](EditorTree &t) { t.ShowLayoutList(0); },
         {"Default Layout", "[Local] L2", "[Local] L1", "[Local] L0", "Wide"},
         lsStored,
         [] {}},
        {"a count of 0 lists nothing of stale keys",
         "[View_Layout]\nLayoutItemCout=0\nCustomLayoutItem0=Old\nCustomLayoutItemFileName0=o.qld\n",
         {},
         [](EditorTree &) {},
         {"Default Layout"},
         lsDefaultLayout,
         [] {}},
        {"without a message handler a listed name is not overwritten and stays modified",
         globalWide,
         {},
         [](EditorTree &t) {
             t.SetLayoutModified(true);
             // Setting NewName directly bypasses the edit, which would have added the local
             // prefix. The name then meets the listed global Wide. No OnShowLayoutMessage handler
             // is set here, so the overwrite is not confirmed and the layout stays modified.
             t.LayoutStore.NewName = "Wide";
             t.SaveOrDeleteLayout();
         },
         {"Default Layout", "Wide"},
         lsModified,
         [] {}},
        {"a listed layout whose file is missing is listed and leaves the columns",
         globalWide,
         {},
         [](EditorTree &t) { t.LayoutListClick("Wide"); },
         {"Default Layout", "Wide"},
         lsStored,
         [&] { EXPECT_EQ(tree.applied, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The tree and the temporary folder are shared by the cases, so what an earlier case left
        // on disk and in the tree must go before the next load. The folder is made again for cases
        // that bring no global list.
        QDir(global).removeRecursively();
        QDir(tmp.filePath("Local")).removeRecursively();
        QDir().mkpath(global);
        if (!c.globalList.isEmpty())
            writeList(global + "/Layouts.ini", c.globalList);
        if (!c.localList.isEmpty())
            writeList(localList(), c.localList);
        // Restarted for each case, so the file number a case expects does not depend on how many
        // saves ran before it.
        tree.LayoutStore.Random = [next = 10]() mutable { return next++; };
        tree.SetLayoutModified(false);
        tree.HideLayoutEditors();
        load();
        // Zeroed after the load, which may itself apply a layout, so the count covers the action
        // alone.
        tree.applied = 0;
        c.act(tree);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(tree.LayoutState, c.state);
        c.check();
    }
}

TEST_F(LayoutEditors, OverwritingKeepsTheOldLayoutUntilTheNewFileIsWritten)
{
    load();
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = "[Local] Wide";
    // Wide is not listed yet, so this first save needs no question. It supplies the file that the
    // overwrite below must keep when writing fails.
    tree.SaveOrDeleteLayout();
    const QString oldFile = tree.GetCurrentLayoutFile();
    ASSERT_TRUE(QFileInfo::exists(oldFile));
    const QByteArray listBefore = editorFileBytes(localList());

    tree.OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
        number = type;
        text = "Overwrite?";
    };
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = "[Local] Wide";
    tree.failWrites = true;
    TDialogScript script;
    // Yes answers the overwrite question and OK closes the error message that follows it. The two
    // shown dialogs are checked in that order.
    script.Press("Yes").Press("OK");
    tree.SaveOrDeleteLayout();
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_TRUE(script.Shown()[1].Message.contains("Cannot write"))
        << script.Shown()[1].Message.toStdString();
    // The order of steps is what counts: the new file is written first, and the old file, the row
    // and the list entry are replaced afterwards. After a failed write, everything still points to
    // the old layout.
    EXPECT_TRUE(QFileInfo::exists(oldFile));
    EXPECT_EQ(tree.GetCurrentLayoutFile(), oldFile);
    EXPECT_EQ(rows(), (QStringList{"[Local] Wide", "Default Layout"}));
    EXPECT_EQ(tree.LayoutState, lsModified);
    EXPECT_EQ(editorFileBytes(localList()), listBefore);

    tree.failWrites = false;
    // The state is still lsModified and the name is unchanged, so the same save can simply be
    // repeated. It asks once more, needs one answer, and puts the layout into a new file before
    // the old one goes.
    script.Press("Yes");
    tree.SaveOrDeleteLayout();
    EXPECT_EQ(tree.LayoutState, lsStored);
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_TRUE(QFileInfo::exists(tree.GetCurrentLayoutFile()));
    EXPECT_EQ(rows(), (QStringList{"[Local] Wide", "Default Layout"}));
}

// A name typed or pasted with a line break, a bracket or "=" is refused by the edit or read back
// exactly after a reload, and the other layouts stay listed.
TEST_F(LayoutEditors, HostileNamesTypedOrPastedReadBackOrAreRefused)
{
    struct Case {
        const char *name;
        QString text;
        bool lineBreak;
    };
    const QList<Case> cases = {
        {"CR", "\r[draft]", true},         {"LF", "\n[draft]", true}, {"CRLF", "\r\n[draft]", true},
        {"section", "\n[Injected]", true}, {"key", "\nK=v", true},    {"equals", "=x", false},
        {"bracket", "]x[", false},
    };
    tree.mayEditGlobal = true;
    for (const Case &c : cases)
        for (const bool paste : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (paste ? " pasted" : " typed"));
            // Rewriting the list drops the name saved in the round before, together with its mark
            // as the current layout. Layout files from earlier rounds stay, but the counter runs
            // on through the test, so new ones get new numbers.
            writeList(global + "/Layouts.ini",
                      "[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Default Layout\n"
                      "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=Other\n"
                      "CustomLayoutItemFileName1=View_Layout_0001.qld\n");
            QFile::remove(localList());
            load();
            tree.EditLayoutName(0);
            TRzEdit *edit = tree.LayoutNameEdit();
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, "Budget");
            if (paste) {
                QApplication::clipboard()->setText(c.text);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                testsupport::typeText(edit, c.text); // each character as a key press
            }
            // A paste with a line break is refused whole; typed line breaks are no characters.
            const QString name = paste && c.lineBreak
                                     ? QString("Budget")
                                     : "Budget" + QString(c.text).remove(u'\r').remove(u'\n');
            EXPECT_EQ(edit->text(), name);
            // The input before this may already have closed the edit, so Esc is sent only if it
            // still shows.
            if (edit->isVisible())
                QTest::keyClick(edit, Qt::Key_Escape);
            tree.SaveOrDeleteLayout();
            load();
            // The second load reads the name back from the file. A bracket or an equals sign taken
            // for ini syntax would change the name here, or lose Other.
            EXPECT_EQ(rows(), (QStringList{"Default Layout", "Other", name}));
            EXPECT_EQ(tree.LayoutStore.CurrentName, name);
        }
}

namespace
{

// The layout-name edit's text replaced by typing, then the edit left with Esc.
void typeLayoutName(EditorTree &tree, const QString &name)
{
    tree.EditLayoutName(0);
    TRzEdit *edit = tree.LayoutNameEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Clearing the text first means that the name is entered through changes of the text even when
    // it equals the one the edit offered.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Escape);
}

// Installs a handler, without which a listed name is not overwritten. The number returned becomes
// the dialog's title, so a test can tell the questions apart: type 1, deleting, shows as 101 and
// type 2, overwriting, as 102.
void answerLayoutMessages(EditorTree &tree)
{
    tree.OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
        number = 100 + type;
        text = QStringLiteral("message %1").arg(type);
    };
}

} // namespace

// Two layouts whose names differ only in case, kept from an older list with files that differ only
// in case too: acting on one, spelled exactly, never touches the other, and a reload reads the same.
TEST_F(LayoutEditors, NamesDifferingOnlyInCaseEachKeepTheirLayout)
{
    struct Case {
        QString first, second; // list order
        bool overwrite;        // else delete
        QString target;
    };
    QList<Case> cases;
    // Two list orders, two actions and two targets give eight cases. Both orders are needed
    // because a lookup that ignores case would find the first of the pair, and pass whenever that
    // happened to be the target.
    for (const auto &[first, second] : {std::pair{"Budget", "budget"}, std::pair{"budget", "Budget"}})
        for (const bool overwrite : {false, true})
            for (const char *target : {first, second})
                cases.append({first, second, overwrite, target});
    tree.mayEditGlobal = true;
    answerLayoutMessages(tree);
    for (const Case &c : cases) {
        SCOPED_TRACE((c.overwrite ? "overwrite " : "delete ") + c.target.toStdString() + " of " +
                     c.first.toStdString() + ", " + c.second.toStdString());
        QDir(global).removeRecursively();
        // File names spelled after the layouts: the second is the first's name in the other case.
        const QString firstFile = "View_Layout_" + c.first + ".qld";
        const QString secondFile = "View_Layout_" + c.second + ".qld";
        writeList(global + "/Layouts.ini",
                  "[View_Layout]\nLayoutItemCout=4\nCustomLayoutItem0=Default Layout\n"
                  "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=" +
                      c.first + "\nCustomLayoutItemFileName1=" + firstFile +
                      "\nCustomLayoutItem2=" + c.second + "\nCustomLayoutItemFileName2=" + secondFile +
                      "\nCustomLayoutItem3=Other\nCustomLayoutItemFileName3=View_Layout_0003.qld\n");
        // Each file holds its own layout's name, so the bytes show whether the kept file was
        // replaced by other content.
        for (const QString &name : {c.first, c.second, QString("Other")})
            writeList(global + "/View_Layout_" + (name == "Other" ? QString("0003") : name) + ".qld",
                      "[Mark]\nName=" + name + "\n");
        load();
        // Loaded, nothing is lost: each name is listed once and applies its own file.
        EXPECT_EQ(rows(), (QStringList{"Default Layout", c.first, c.second, "Other"}));
        for (const QString &name : {c.first, c.second}) {
            tree.LayoutListClick(name);
            EXPECT_EQ(tree.GetCurrentLayoutFile(), global + "/View_Layout_" + name + ".qld");
        }

        const QString kept = c.target == c.first ? c.second : c.first;
        const QString keptFile = global + "/View_Layout_" + kept + ".qld";
        const QByteArray keptBytes = editorFileBytes(keptFile);
        TDialogScript script;
        script.Press("Yes");
        if (c.overwrite) {
            // Other is made current first, so the typed target has to be found by its exact
            // spelling and not because it was already selected.
            tree.LayoutListClick("Other");
            typeLayoutName(tree, c.target);
        } else {
            // Choosing a row leaves the state lsStored, and in that state the button deletes the
            // layout instead of saving it.
            tree.LayoutListClick(c.target);
        }
        tree.SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, c.overwrite ? "102" : "101");
        // True for both actions: deleting removes the file, and overwriting writes the layout to a
        // new file and removes the old one.
        EXPECT_FALSE(QFileInfo::exists(global + "/View_Layout_" + c.target + ".qld"));
        EXPECT_EQ(editorFileBytes(keptFile), keptBytes);
        // An overwritten layout keeps its place in the list, so the expected order changes only by
        // the row that a delete removes.
        QStringList expected{"Default Layout", c.first, c.second, "Other"};
        if (!c.overwrite)
            expected.removeOne(c.target);
        EXPECT_EQ(rows(), expected);
        if (c.overwrite) {
            EXPECT_EQ(tree.LayoutStore.CurrentName, c.target);
            EXPECT_TRUE(QFileInfo::exists(tree.GetCurrentLayoutFile()));
            EXPECT_NE(tree.GetCurrentLayoutFile(), keptFile);
        }
        tree.HideLayoutEditors();
        load(); // as after a restart
        EXPECT_EQ(rows(), expected);
        // After the reload the kept name must still lead to its own file, not to that of its near
        // twin.
        EXPECT_EQ(tree.LayoutStore.FileOf(kept), keptFile);
    }
}

// A name that differs from a listed one only in case is that layout: saving it asks to overwrite
// it, No keeps the listed layout as it is, Yes replaces it under the name as typed.
TEST_F(LayoutEditors, SavingANameThatDiffersOnlyInCaseAsksToOverwriteTheListedLayout)
{
    struct Case {
        QString saved, typed;
        bool yes;
    };
    const Case cases[] = {
        {"Budget", "budget", false}, {"Budget", "budget", true}, {"budget", "Budget", false},
        {"budget", "Budget", true},  {"Budget", "BUDGET", true},
    };
    tree.mayEditGlobal = true;
    answerLayoutMessages(tree);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved.toStdString() + " then " + c.typed.toStdString() + (c.yes ? " yes" : " no"));
        QDir(global).removeRecursively();
        QDir().mkpath(global);
        tree.SetLayoutModified(false);
        load();
        typeLayoutName(tree, c.saved);
        tree.SaveOrDeleteLayout();
        ASSERT_EQ(rows(), (QStringList{"Default Layout", c.saved}));
        const QString savedFile = tree.GetCurrentLayoutFile();
        const QByteArray listBefore = editorFileBytes(global + "/Layouts.ini");

        TDialogScript script;
        script.Press(c.yes ? "Yes" : "No");
        typeLayoutName(tree, c.typed);
        tree.SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "102");
        // No gives up the typed name and returns to the stored layout, so the state is lsStored
        // after either answer.
        EXPECT_EQ(tree.LayoutState, lsStored);
        const QString listed = c.yes ? c.typed : c.saved;
        EXPECT_EQ(rows(), (QStringList{"Default Layout", listed}));
        EXPECT_EQ(tree.LayoutStore.CurrentName, c.yes ? c.typed : c.saved);
        // Yes moves the layout to a new file under the typed spelling and removes the old file. No
        // leaves the old file where it was.
        EXPECT_EQ(QFileInfo::exists(savedFile), !c.yes);
        if (!c.yes) {
            EXPECT_EQ(editorFileBytes(global + "/Layouts.ini"), listBefore);
        }
        tree.HideLayoutEditors();
        load();
        EXPECT_EQ(rows(), (QStringList{"Default Layout", listed}));
        EXPECT_TRUE(QFileInfo::exists(tree.LayoutStore.FileOf(listed)));
    }
}

// A name the list cannot hold is refused with a message before any row or file exists; the typed
// name stays in the edit, and the next good save is listed after a restart.
TEST_F(LayoutEditors, ARefusedNameLeavesNoRowAndTheNextSaveSurvivesARestart)
{
    struct Case {
        const char *what;
        std::function<void(EditorTree &)> name;
        QString shown; // the edit's text after the refusal
    };
    const Case cases[] = {
        {"a blank name typed", [](EditorTree &t) { typeLayoutName(t, "  "); }, "  "},
        {"a name holding a line break set by the program",
         [](EditorTree &t) {
             t.EditLayoutName(0);
             // setText does not pass through the checks on typed and pasted input, so the name
             // reaches the save with its line break. The End key moves only the cursor.
             t.LayoutNameEdit()->setText("Two\nlines");
             QTest::keyClick(t.LayoutNameEdit(), Qt::Key_End);
         },
         "Two\nlines"},
        {"a name holding a control character set by the program",
         [](EditorTree &t) {
             t.EditLayoutName(0);
             t.LayoutNameEdit()->setText(QString("Bell") + QChar(7));
             QTest::keyClick(t.LayoutNameEdit(), Qt::Key_End);
         },
         QString("Bell") + QChar(7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(global).removeRecursively();
        QDir(tmp.filePath("Local")).removeRecursively();
        QDir().mkpath(global);
        tree.SetLayoutModified(false);
        tree.HideLayoutEditors();
        tree.LayoutStore.Random = [next = 10]() mutable { return next++; };
        load();
        // Taken after the load, because a first load writes the list file itself. What is compared
        // later is what the refused save added.
        const QStringList filesBefore = QDir(global).entryList(QDir::Files);

        TDialogScript script;
        script.Press("OK");
        c.name(tree);
        tree.SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains("cannot be stored"))
            << script.Shown()[0].Message.toStdString();
        EXPECT_EQ(tree.LayoutState, lsModified);
        EXPECT_EQ(rows(), QStringList{"Default Layout"});
        EXPECT_EQ(tree.LayoutNameEdit()->text(), c.shown);
        EXPECT_EQ(QDir(global).entryList(QDir::Files), filesBefore);
        // The Local folder may be absent or may exist without a layout file; either way the
        // refused save has stored no layout there.
        EXPECT_FALSE(QDir(tmp.filePath("Local")).exists() &&
                     !QDir(tmp.filePath("Local")).entryList({"*.qld"}, QDir::Files).isEmpty());

        // In the cases that set the text directly, the edit may still be open. Asking for it again
        // changes nothing then, and the helper clears the refused text.
        typeLayoutName(tree, "Good");
        tree.SaveOrDeleteLayout();
        EXPECT_EQ(script.Shown().size(), 1); // no further message
        EXPECT_EQ(tree.LayoutState, lsStored);

        // A second tree shares nothing with the first except the files, so it sees what a
        // restarted program would. It is not shown, as loading the list needs no window.
        EditorTree restarted;
        restarted.IniSectionName = "View";
        restarted.LayoutFileName = "Layouts.ini";
        QString applied;
        restarted.LoadLayoutList(global, "View", applied, "7");
        QStringList names;
        for (const auto &r : restarted.LayoutStore.Rows)
            names << r.Name;
        EXPECT_EQ(names, (QStringList{"[Local] Good", "Default Layout"})); // local rows lead
        // Number 10 is still the first one handed out, so the refused save did not even draw a
        // file number.
        EXPECT_EQ(applied, tmp.filePath("Local/View_Layout_0010.qld"));
        EXPECT_EQ(QDir(tmp.filePath("Local")).entryList({"*.qld"}, QDir::Files),
                  QStringList{"View_Layout_0010.qld"});
    }
}

// A lone surrogate has no UTF-8 form: the list would hold "?" in its place, so a second such name
// could not be reached after a reload. Pasted into the name, it is refused with the list kept; a
// whole surrogate pair (the nearest name that must pass) is stored and read back.
TEST_F(LayoutEditors, ALoneSurrogateInANameIsRefusedAndAPairIsStored)
{
    // U+1F600 is stored in UTF-16 as the two units D83D and DE00. The refused cases are built from
    // these same halves, once each alone and once in reverse order.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char *what;
        QString pasted;
        bool stored;
    };
    const Case cases[] = {
        {"a high surrogate alone", QString(QChar(0xD83D)), false},
        {"a low surrogate alone", QString(QChar(0xDE00)), false},
        {"a low surrogate before a high one", QString(QChar(0xDE00)) + QChar(0xD83D), false},
        {"a pair", pair, true},
    };
    tree.mayEditGlobal = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeList(global + "/Layouts.ini",
                  "[View_Layout]\nLayoutItemCout=1\nCustomLayoutItem0=Default Layout\n"
                  "CustomLayoutItemFileName0=View_Layout_0000.qld\n");
        load();
        const QByteArray before = editorFileBytes(global + "/Layouts.ini");
        tree.EditLayoutName(0);
        TRzEdit *edit = tree.LayoutNameEdit();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "Budget");
        QApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The edit itself accepts the lone half. The refusal comes at the save, which is why the
        // message is expected there.
        ASSERT_EQ(edit->text(), "Budget" + c.pasted);
        QTest::keyClick(edit, Qt::Key_Escape);
        TDialogScript script;
        if (!c.stored)
            script.Press("OK");
        tree.SaveOrDeleteLayout();
        if (c.stored) {
            EXPECT_TRUE(script.Shown().isEmpty());
            load();
            EXPECT_EQ(rows(), (QStringList{"Default Layout", "Budget" + pair}));
            continue;
        }
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains("lone surrogate"))
            << script.Shown()[0].Message.toStdString();
        EXPECT_EQ(tree.LayoutState, lsModified);
        EXPECT_EQ(rows(), QStringList{"Default Layout"});
        EXPECT_EQ(editorFileBytes(global + "/Layouts.ini"), before);
        EXPECT_TRUE(QDir(global).entryList({"*.qld"}, QDir::Files).isEmpty()) << "no layout file is left";
    }
}

// A global layout whose name begins with the local prefix in another case is not the local name a
// user without the global right types: the save is a new local layout, and the global one, its list
// and its file stay as they are.
TEST_F(LayoutEditors, AUserWithoutTheGlobalRightNeverOverwritesAGlobalLayoutSpelledLikeALocalOne)
{
    // Entry 1 is "[local] Budget", a global layout. Typing Budget without the global right gives
    // "[Local] Budget", which differs from it in one letter's case, so a comparison that ignores
    // case would take the two for the same layout.
    writeList(global + "/Layouts.ini",
              "[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Default Layout\n"
              "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=[local] Budget\n"
              "CustomLayoutItemFileName1=View_Layout_0005.qld\n");
    {
        // The inner block closes the file before the load reads the folder. The bytes are written
        // raw, so they can be compared exactly at the end.
        QFile f(global + "/View_Layout_0005.qld");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[View]\r\nglobal=1\r\n");
    }
    load();
    const QByteArray before = editorFileBytes(global + "/Layouts.ini");
    answerLayoutMessages(tree);
    tree.SetLayoutModified(true);
    typeLayoutName(tree, "Budget");
    ASSERT_EQ(tree.LayoutStore.NewName, "[Local] Budget");
    TDialogScript script;
    // With this answer ready, a mistaken overwrite would go through and show up in the bytes
    // compared below.
    script.Press("Yes"); // were it asked as an overwrite
    tree.SaveOrDeleteLayout();
    EXPECT_TRUE(script.Shown().isEmpty()) << "no overwrite is asked";
    EXPECT_EQ(tree.LayoutState, lsStored);
    EXPECT_EQ(editorFileBytes(global + "/Layouts.ini"), before);
    EXPECT_EQ(editorFileBytes(global + "/View_Layout_0005.qld"), "[View]\r\nglobal=1\r\n");
    load();
    // After a reload both spellings are listed side by side, and each leads to a file in its own
    // folder.
    EXPECT_EQ(tree.LayoutStore.FileOf("[local] Budget"), global + "/View_Layout_0005.qld");
    EXPECT_EQ(QFileInfo(tree.LayoutStore.FileOf("[Local] Budget")).absolutePath(), tmp.filePath("Local"));
}
