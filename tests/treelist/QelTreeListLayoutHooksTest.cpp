// The tree list's answers to the named-layout hooks: the popups it shows, writing and reading layout
// files, a layout applied from the list, the layout folders, stored dynamic columns, the load's
// layout step with the filter it reads, and the web-help key.
#include "columns/typed/QelRTFComboItems.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "platform/base/IniFile.h"
#include "platform/window/DialogScript.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "ui/QelWebHint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{

// Creates the missing folders before the ini object is made, so a test can name a path whose
// folder does not exist yet. The text replaces the whole content in memory and reaches the disk
// with UpdateFile.
void writeText(const QString &file, const QString &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    ini.SetText(text);
    ini.UpdateFile();
}

// A template, so the tree list and the flat grid get the same setup. The section name "View"
// matches the sections in the ini texts of these tests, and the width of 100 is the baseline: a
// test that later sees 140 knows that a stored layout was applied. Both columns sit in band 0,
// which must therefore be added before the loop.
template <class Tree> void setUpColumns(Tree &tree)
{
    tree.IniSectionName = "View";
    tree.AddBand()->SetName("Main");
    tree.Bands(0)->SetFixed(bfLeft);
    for (const char *n : {"colName", "colSerial"}) {
        TdxTreeListColumn *c = tree.CreateColumn();
        c->SetName(n);
        c->setObjectName(n);
        c->SetWidth(100);
        c->SetBandIndex(0);
    }
    tree.SetShowBands(true);
    // The same file name that the tests write into the global folder; with another name the
    // prepared list would not be found.
    tree.LayoutFileName = "Layouts.ini";
}

// Gives each test an empty temporary folder and a tree with two columns. No layout list exists at
// the start; a test that needs one writes it or lets LoadLayoutList work on the empty folder.
class TreeLayoutHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The folder carries the real settings folder name because the local folder is derived
        // from it by adding "_Local". Local layouts thus land beside it, still inside the
        // temporary folder, and disappear with it.
        global = tmp.filePath(GetSettingsFolderName());
        QDir().mkpath(global);
        setUpColumns(tree);
    }
    // A global list with the default layout and "Filtered" (current), whose file holds a criterion.
    void writeFilteredLayout()
    {
        // The entry View_7 makes "Filtered" current for section "View" and item "7", the pair that
        // listAt and the LoadLayoutList calls pass. A test using another item would not get this
        // layout as the current one from this entry.
        writeText(
            global + "/Layouts.ini",
            "[View]\nView_7=Filtered\n[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Default Layout\n"
            "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=Filtered\n"
            "CustomLayoutItemFileName1=View_Layout_0001.qld\n");
        // A second tree writes the file, so the fixture's tree keeps width 100 and an empty
        // filter. What a test finds in its own tree afterwards must come from applying the layout.
        TQelTreeList writer;
        setUpColumns(writer);
        writer.Columns(1)->SetWidth(140);
        writer.FilterValues.Add("ELEMENT_NAME", "Org", {"Org"}, 0, "colName");
        // SaveToIniFile writes nothing while this flag is off, and setting a criterion does not
        // turn it on.
        writer.LayoutChangedFlag = true;
        writer.SaveToIniFile(global + "/View_Layout_0001.qld");
    }
    // Builds a handler that answers through its reference parameters and counts how often it is
    // asked. The counter is held by pointer, so no load may run with this handler after the
    // counter has gone out of scope.
    std::function<void(TCustomdxTreeList *, QString &, QString &, QString &)> listAt(int *calls)
    {
        return [this, calls](TCustomdxTreeList *, QString &path, QString &section, QString &item) {
            ++*calls;
            path = global;
            section = "View";
            item = "7";
        };
    }

    // Declared before the tree on purpose or not, the order matters: members are destroyed in
    // reverse, so the tree goes first and the folder is removed after it.
    QTemporaryDir tmp;
    QString global;
    TQelTreeList tree;
};

} // namespace

// The list box and the name editor are real popups, so the tree has to be shown and exposed before
// they open. The folder holds no layout list, which leaves the default layout as the single row.
TEST_F(TreeLayoutHooks, TheLayoutNameBoxShowsThePopupsOfTheColumnLayer)
{
    tree.ShowLayoutFilter = true;
    tree.resize(500, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QString applied;
    tree.LoadLayoutList(global, "View", applied, "7");
    ASSERT_EQ(tree.LayoutStore.Rows.size(), 1u);
    tree.ShowLayoutList(0);
    ASSERT_NE(tree.LayoutListBox(), nullptr);
    // The accessors return a general type; qobject_cast gives null for another class, so this also
    // checks which popup class was created.
    auto *list = qobject_cast<TPopupLayoutListBox *>(tree.LayoutListBox());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->ItemText(0), "Default Layout");
    tree.EditLayoutName(0);
    auto *edit = qobject_cast<TPopupLayoutEditBox *>(tree.LayoutNameEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->RightToLeftWidth, 200 - 53);
    EXPECT_EQ(edit->width(), 200 - 53);
}

// Saves twice, first without and then with the changed flag. The announcement comes both times,
// the file only the second time, and it then holds the criterion along with the layout.
TEST_F(TreeLayoutHooks, OnlyAChangedLayoutIsWrittenButTheSaveIsAlwaysAnnounced)
{
    const QString file = tmp.filePath("layout.qld");
    QStringList events;
    // The handler looks at the disk at the moment it is called. A write ahead of the announcement
    // would add " (exists)" to the second entry, so the two equal entries prove the order.
    tree.OnSavedToIniFile = [&](QObject *, const QString &name) {
        events << "saved " + QFileInfo(name).fileName() + (QFileInfo::exists(name) ? " (exists)" : "");
    };
    tree.FilterValues.Add("ELEMENT_NAME", "Org", {"Org"}, 0, "colName");
    tree.SaveToIniFile(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    tree.LayoutChangedFlag = true; // the user changed bands or columns
    tree.SaveToIniFile(file);
    EXPECT_EQ(events, (QStringList{"saved layout.qld", "saved layout.qld"})); // before the write
    const TIniFile ini(file);
    EXPECT_TRUE(ini.SectionExists("View"));
    EXPECT_EQ(ini.ReadInteger("FILTER_INFO", "FilterCriteriaCount", 0), 1);

    // Reading announces the file once the columns hold its layout.
    TQelTreeList reader;
    setUpColumns(reader);
    int widthSeen = 0;
    // A width that differs from the stored 100, so the value seen inside the handler can come from
    // nowhere but the file.
    reader.Columns(1)->SetWidth(10);
    reader.OnLoadedFromIniFile = [&](QObject *, const QString &name) {
        EXPECT_EQ(name, file);
        widthSeen = reader.Columns(1)->Width();
    };
    reader.LoadFromIniFile(file);
    EXPECT_EQ(widthSeen, 100);
}

// Each case clicks a layout name in a new tree. The finish event comes once with true in all three
// cases, while the best fit needs both the default layout and at least one row.
TEST_F(TreeLayoutHooks, AppliedLayoutsFinishAndBestFitOnlyUnderTheDefaultLayoutWithRows)
{
    writeFilteredLayout();
    struct Case {
        const char *what;
        QString layout;
        bool rows;
        bool bestFit;
    };
    const Case cases[] = {
        {"default layout with rows", "Default Layout", true, true},
        {"default layout without rows", "Default Layout", false, false},
        {"another layout", "Filtered", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQelTreeList t;
        setUpColumns(t);
        QString applied;
        t.LoadLayoutList(global, "View", applied, "7");
        // Forty wide letters in column 0 give the best fit something to measure. The row is added
        // after the list is loaded and before the handlers are set, so the events recorded below
        // stem from the click.
        if (c.rows)
            t.Add()->SetStrings(0, QString(40, u'W'));
        QList<bool> finished;
        QList<int> fitted;
        t.OnFinishLoadLayoutFile = [&](QObject *, bool applyFilter) { finished << applyFilter; };
        t.OnAfterBestFitColumn = [&](QObject *, int column) { fitted << column; };
        t.LayoutListClick(c.layout);
        EXPECT_EQ(finished, QList<bool>{true});
        // Column 0 alone is expected in the first case, although the tree has two columns; it is
        // the one that holds text.
        EXPECT_EQ(fitted, c.bestFit ? QList<int>{0} : QList<int>{});
        if (c.bestFit) {
            // Compared with the tree's own measurement instead of a fixed number, because the text
            // width depends on the font of the machine.
            EXPECT_EQ(t.Columns(0)->Width(), t.BestFitWidth(0));
        }
    }
}

// Covers the two default folder names, the mapping of a global path to its local one, and the hook
// that decides on global layouts. In the mapping the leading "/u/" stays and the last part gets
// "_Local".
TEST_F(TreeLayoutHooks, LayoutFoldersAndWhoMayEditGlobalLayouts)
{
    QString folder;
    tree.GetGlobalLayoutFolder(folder);
    EXPECT_EQ(folder, GetSettingsFolderName());
    tree.GetLocalLayoutFolder(folder);
    EXPECT_EQ(folder, GetSettingsFolderName() + "_Local");
    EXPECT_EQ(tree.MapLayoutPath("/u/" + GetSettingsFolderName()),
              "/u/" + GetSettingsFolderName() + "_Local");

    // Without the application-wide hook every saved layout is a local one.
    EXPECT_FALSE(tree.MayEditGlobalLayouts());
    QString applied;
    tree.LoadLayoutList(global, "View", applied, "7");
    // Saving under a new name needs two things first: the modified state and the name, here with
    // the local prefix. SaveOrDeleteLayout then makes the new layout the current one, which the
    // next two checks rely on.
    tree.SetLayoutModified(true);
    tree.LayoutStore.NewName = tree.LayoutStore.LocalPrefix + "Mine";
    tree.SaveOrDeleteLayout();
    EXPECT_TRUE(tree.IsLocalLayout());
    EXPECT_TRUE(tree.GetCurrentLayoutFile().startsWith(tmp.filePath(GetLocalSettingsFolderName())));

    QWidget *asked = nullptr;
    // Starts from a copy of the hooks in force and replaces one of them, so the others keep
    // working while the scope object holds the changed set.
    TElementUtilsHooks hooks = ElementUtilsHooks();
    hooks.TreeListHook = [&](QWidget *t, int, int) {
        // Remembers which tree was passed, to prove that the list asks about itself; the answer 1
        // turns the permission on.
        asked = t;
        return 1;
    };
    const TElementUtilsHooksScope scope(std::move(hooks));
    EXPECT_TRUE(tree.MayEditGlobalLayouts());
    EXPECT_EQ(asked, &tree);
}

// Calls FindGroupColumnIndex directly with various section names and then reaches the same handler
// by reading a layout file.
TEST_F(TreeLayoutHooks, StoredDynamicColumnSectionsAskForTheirUid)
{
    struct Case {
        QString section;
        QString uid; // empty: the handler is not asked
    };
    // The expected uids follow one pattern: drop what stands before the first ELEMENT_ID_, then
    // remove each ELEMENT_ID_ from the rest. "View\Columns\ELEMENT_ID_4711" gives "4711", and the
    // fourth case leaves "9\" because the backslash between the two prefixes stays. A name without
    // the prefix is used whole. If nothing remains, the handler is not asked and the index is -1.
    const Case cases[] = {
        {"", ""},
        {"View\\Columns\\ELEMENT_ID_4711", "4711"},
        {"ELEMENT_ID_ELEMENT_ID_12", "12"},
        {"View\\ELEMENT_ID_9\\ELEMENT_ID_", "9\\"},
        {"NoPrefix", "NoPrefix"},
        {"ELEMENT_ID_", ""},
    };
    // The handler answers with a custom-field item, which the tree list makes a text column of.
    std::vector<std::unique_ptr<TCustomListBoxItemData>> items;
    QStringList asked;
    bool supply = true;
    tree.OnQelGetInfoForDynamicColumnbyUID = [&](QObject *, const QString &uid, QObject *&data) {
        asked << uid;
        // Cleared first, so that returning early means "no item", for which the lookup must answer
        // -1.
        data = nullptr;
        if (!supply)
            return;
        // The test owns the items and hands out raw pointers. Holding each through unique_ptr
        // keeps its address fixed when the vector grows.
        items.push_back(std::make_unique<TCustomListBoxItemData>());
        items.back()->Key = "ELEMENT_ID_" + uid;
        items.back()->ElementType = pmeCUSTOM_FIELD;
        items.back()->Kind = 0; // a text field
        data = items.back().get();
    };
    for (const Case &c : cases) {
        asked.clear();
        // Read again in every round, because each successful case appends a column. The new
        // column's index equals the count before the call.
        const int before = tree.ColumnCount();
        const int index = tree.FindGroupColumnIndex(c.section);
        EXPECT_EQ(asked, c.uid.isEmpty() ? QStringList{} : QStringList{c.uid}) << c.section.toStdString();
        EXPECT_EQ(index, c.uid.isEmpty() ? -1 : before) << c.section.toStdString();
    }
    supply = false;
    EXPECT_EQ(tree.FindGroupColumnIndex("ELEMENT_ID_1"), -1);

    // Through the layout storage: a stored section of a column the tree lacks creates it with its width.
    supply = true;
    const QString file = tmp.filePath("dynamic.qld");
    writeText(file, "[View\\Columns\\ELEMENT_ID_815]\nWidth=77\nIndex=0\n");
    const int before = tree.ColumnCount();
    asked.clear();
    tree.LoadFromIniFile(file);
    EXPECT_EQ(asked, QStringList{"815"});
    ASSERT_EQ(tree.ColumnCount(), before + 1);
    ASSERT_NE(tree.ColumnByName("ELEMENT_ID_815"), nullptr);
    EXPECT_EQ(tree.ColumnByName("ELEMENT_ID_815")->Width(), 77);
    EXPECT_TRUE(tree.ColumnByName("ELEMENT_ID_815")->DynamicColumn);
}

// Uses one handler for the folder, section and item and a second one for the refresh flag.
// ResetFilter between the loads empties the filter, so a criterion found afterwards must have been
// read again.
TEST_F(TreeLayoutHooks, ALoadAppliesTheNamedLayoutAndReadsItsFilterOnceUnlessAskedAgain)
{
    writeFilteredLayout();
    tree.Filter.SetActive(true);
    tree.ShowLayoutFilter = true;
    int lists = 0;
    tree.OnLoadLayoutIniFile = listAt(&lists);
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(tree.LayoutStore.CurrentName, "Filtered");
    EXPECT_EQ(tree.Columns(1)->Width(), 140);
    ASSERT_EQ(tree.FilterValues.Count(), 1);
    // Column 0 is "colName", the column named in the stored criterion, so it is the one that shows
    // the filter state.
    EXPECT_EQ(tree.Columns(0)->FilterState, 2);

    // A later load asks the handler again but keeps the filter as the user left it.
    tree.ResetFilter();
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(lists, 2);
    EXPECT_TRUE(tree.FilterIsEmpty());
    // Leaves path, section and item as they are and changes just the refresh flag, which brings
    // back the criterion that ResetFilter removed.
    tree.OnLoadLayoutIniFileEx = [](TCustomdxTreeList *, QString &, QString &, QString &, bool &refresh) {
        refresh = true;
    };
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(tree.FilterValues.Count(), 1);

    // The flat grid reloads on every load unless a handler says otherwise.
    TQelGrid grid;
    setUpColumns(grid);
    grid.Filter.SetActive(true);
    grid.ShowLayoutFilter = true;
    int gridLists = 0;
    grid.OnLoadLayoutIniFile = listAt(&gridLists);
    grid.LoadTree(nullptr, false);
    grid.ResetFilter();
    grid.LoadTree(nullptr, false);
    EXPECT_EQ(gridLists, 2);
    EXPECT_EQ(grid.FilterValues.Count(), 1);
    grid.OnLoadLayoutIniFileEx = [](TCustomdxTreeList *, QString &, QString &, QString &, bool &refresh) {
        refresh = false;
    };
    // The grid loads here pass false as the active argument, so the flag is cleared by hand. With
    // it off and refresh false, the filter stays empty.
    grid.FirstLoad = false; // as after an active load
    grid.ResetFilter();
    grid.LoadTree(nullptr, false);
    EXPECT_TRUE(grid.FilterIsEmpty());

    // Without ShowLayoutFilter the handlers are not asked.
    TQelTreeList plain;
    setUpColumns(plain);
    int plainLists = 0;
    plain.OnLoadLayoutIniFile = listAt(&plainLists);
    plain.LoadTree(nullptr, true);
    EXPECT_EQ(plainLists, 0);
}

// The layout and its filter are read as separate steps: a filter text that cannot be read costs
// one message and the criteria, while the column widths still arrive.
TEST_F(TreeLayoutHooks, ADamagedFilterInTheAppliedLayoutIsShownAndLeavesNoCriteria)
{
    writeFilteredLayout();
    {
        // Opens the file written before and replaces one value, so its other sections survive. The
        // block ends the ini object before the tree reads the file.
        TIniFile ini(global + "/View_Layout_0001.qld");
        ini.WriteString("FILTER_INFO", "Filter",
                        "object TQelFilterWrapper$$  QelFilter.QelFilterCriteria = {ZZ}$$end");
        ini.UpdateFile();
    }
    tree.ShowLayoutFilter = true;
    int lists = 0;
    tree.OnLoadLayoutIniFile = listAt(&lists);
    TDialogScript script;
    // Queued ahead because the message opens inside LoadTree, which does not return until it is
    // answered.
    script.Press("OK");
    tree.LoadTree(nullptr, true);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_FALSE(script.Shown()[0].Message.isEmpty());
    EXPECT_TRUE(tree.FilterIsEmpty());
    EXPECT_EQ(tree.Columns(1)->Width(), 140); // the layout itself was applied
}

// The click must report the failure itself: no exception leaves it, the old widths stay, and the
// chosen name still becomes current.
TEST_F(TreeLayoutHooks, SelectingALayoutWhoseFileCannotBeReadShowsOneMessageAndClearsTheFilter)
{
    writeText(global + "/Layouts.ini",
              "[View_Layout]\nLayoutItemCout=2\nCustomLayoutItem0=Default Layout\n"
              "CustomLayoutItemFileName0=View_Layout_0000.qld\nCustomLayoutItem1=Broken\n"
              "CustomLayoutItemFileName1=View_Layout_0002.qld\n");
    // The path exists, so a plain existence test would pass, but opening it as a file fails.
    QDir().mkpath(global + "/View_Layout_0002.qld"); // a folder where the file should be
    QString applied;
    tree.LoadLayoutList(global, "View", applied, "7");
    tree.Filter.SetActive(true);
    // Set before the click, so that an empty filter afterwards shows it was cleared and not merely
    // never filled.
    tree.FilterValues.Add("ELEMENT_NAME", "Org", {"Org"}, 0, "colName");
    const int width = tree.Columns(1)->Width();
    TDialogScript script;
    script.Press("OK");
    EXPECT_NO_THROW(tree.LayoutListClick("Broken"));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(script.Shown()[0].Message.contains("View_Layout_0002.qld"));
    EXPECT_TRUE(tree.FilterIsEmpty());
    EXPECT_EQ(tree.Columns(1)->Width(), width);
    EXPECT_EQ(tree.LayoutStore.CurrentName, "Broken");
}

// The key is made of a prefix and the name of the band under the cursor. In the band name the
// slash becomes "-", the spaces go and "@" becomes "At", so "Cost/Rate @ Site" ends as
// "Cost-RateAtSite". The object name serves as prefix until one is set, and a hidden tree has no
// key.
TEST_F(TreeLayoutHooks, TheWebHelpKeyIsAskedThroughTheHelpInterface)
{
    tree.setObjectName("OrgTree");
    tree.Bands(0)->SetName("Cost/Rate @ Site");
    tree.resize(400, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QPoint band;
    // Walks down at x = 20 until a pixel belongs to a band, so the test does not depend on header
    // heights. A hit at y = 0 also ends the loop, because a point with x = 20 is not null.
    for (int y = 0; y < tree.height() && band.isNull(); ++y)
        if (tree.GetHitInfo({20, y}).hitType == htBand)
            band = QPoint(20, y);
    ASSERT_FALSE(band.isNull());
    TWebHintHooks hooks = WebHintHooks();
    // Puts the cursor on the band found above without moving the real mouse.
    hooks.CursorPos = [&] { return tree.mapToGlobal(band); };
    const TWebHintHooksScope atTheBand(std::move(hooks));
    IQelWebHelp *help = &tree;
    EXPECT_EQ(help->GetWebHelpKey(), "OrgTree/Cost-RateAtSite");
    help->SetWebPrefix("Employees");
    EXPECT_EQ(help->GetWebPrefix(), "Employees");
    EXPECT_EQ(tree.QelWebPrefix, "Employees");
    EXPECT_EQ(help->GetWebHelpKey(), "Employees/Cost-RateAtSite");
    tree.hide();
    EXPECT_EQ(help->GetWebHelpKey(), "");
}

// With criteria set, a new layout's file is written twice (its layout, then its criteria): a second
// write that fails leaves no file behind, names the cause, the save does not count and the list stays.
TEST_F(TreeLayoutHooks, ANewLayoutWhoseCriteriaCannotBeWrittenLeavesNoFile)
{
    QString applied;
    tree.LoadLayoutList(global, "View", applied, "7");
    // A fixed number in place of the random one makes each run take the same path.
    tree.LayoutStore.Random = [] { return 42; };
    // Returns an empty array for a file that cannot be opened. Two missing files would therefore
    // compare equal, which is why the content taken before the save is checked to be non-empty.
    const auto fileBytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The sizes of the layout file without and with the criteria.
    const QString probe = tmp.filePath("probe.qld");
    tree.LayoutChangedFlag = true;
    tree.SaveToIniFile(probe);
    const qint64 plain = QFileInfo(probe).size();
    tree.FilterValues.Add("ELEMENT_NAME", "Org", {"Org"}, 0, "colName");
    // Removed so the second probe starts from nothing, as a new layout file does. The changed flag
    // set above still counts for this second save.
    QFile::remove(probe);
    tree.SaveToIniFile(probe);
    const qint64 filtered = QFileInfo(probe).size();
    QFile::remove(probe);
    // Leaves enough room between the two sizes for a limit that lies strictly between them.
    ASSERT_GT(filtered, plain + 8);
    const QByteArray listBefore = fileBytes(global + "/Layouts.ini");
    ASSERT_FALSE(listBefore.isEmpty());
    {
        // The layout alone fits under the size limit, the layout with its criteria does not.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal ends the process when a write crosses the limit. Ignored, it lets
        // the write fail with EFBIG, the error the message must name.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = old;
        // Halfway between the sizes: with 1000 bytes plain and 1200 filtered the limit is 1100.
        // Only the soft limit is lowered, so the old value can be set again without special
        // rights.
        cut.rlim_cur = rlim_t(plain + (filtered - plain) / 2);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
        // The limit holds for the whole process, and a failing ASSERT returns early. The guard
        // restores limit and signal handler on each way out of the block.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        });
        TDialogScript script;
        script.Press("OK");
        tree.SetLayoutModified(true);
        tree.LayoutStore.NewName = tree.LayoutStore.LocalPrefix + "Mine";
        tree.SaveOrDeleteLayout();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown()[0].Message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << script.Shown()[0].Message.toStdString();
    }
    EXPECT_EQ(tree.LayoutState, lsModified);
    EXPECT_EQ(tree.LayoutStore.IndexOf(tree.LayoutStore.LocalPrefix + "Mine"), -1);
    const QString local = tmp.filePath(GetLocalSettingsFolderName());
    // An absent folder also yields an empty list, so this holds whether or not the local folder
    // was created before the failure.
    EXPECT_TRUE(QDir(local).entryList({"*.qld"}, QDir::Files).isEmpty())
        << QDir(local).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(fileBytes(global + "/Layouts.ini"), listBefore);
}
