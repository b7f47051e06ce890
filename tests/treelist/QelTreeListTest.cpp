// The tree list as a component: defaults, setters, operations, header menu and destruction.
#include "treelist/QelTreeList.h"
#include "columns/gantt/QelScheduleHost.h"
#include "columns/typed/QelColumns.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "platform/base/Registry.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeListHooks.h"
#include "ui/QelWebHint.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Finds a header menu item by its object name, which does not change with the language as its text
// does. The result is null before the menu is first built and for an item the menu lacks.
QAction *menuItem(TQelTreeList &tree, const char *name)
{
    return tree.HeaderMenu() ? tree.HeaderMenu()->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

// A shown tree list with two bands, a column in each, and one node.
struct BandedTree {
    TQelTreeList tree;
    BandedTree()
    {
        tree.SetShowBands(true);
        tree.AddBand()->Caption = "First";
        tree.AddBand()->Caption = "Second";
        // Band and column numbers agree: column 0 lies in band 0 and column 1 in band 1, so hiding
        // one band leaves one column.
        for (int band = 0; band < 2; ++band) {
            TdxTreeListColumn *column = tree.CreateColumn();
            column->Caption = "Col" + QString::number(band);
            column->SetBandIndex(band);
        }
        tree.Add()->SetStrings(0, "row");
        tree.resize(500, 300);
        tree.show();
    }
    // Closes a menu that a test left open before the tree goes away, as the body of this
    // destructor runs ahead of the member's.
    ~BandedTree()
    {
        if (tree.HeaderMenu())
            tree.HeaderMenu()->close();
    }
    // Builds the hit of a press on a band by hand, so a test can call HeaderMenuPress without
    // working out mouse positions.
    TdxTreeListHitInfo bandHit(int band) const
    {
        TdxTreeListHitInfo hit;
        hit.hitType = htBand;
        hit.band = band;
        return hit;
    }
};

} // namespace

// Pins the state of a newly made tree list that nobody has configured. A deliberate change of a
// default has to be made here too.
TEST(QelTreeList, DefaultsAfterConstruction)
{
    TQelTreeList tree;
    EXPECT_EQ(tree.ClassName(), "TQelTreeList");
    EXPECT_EQ(tree.QelBroker(), pebNONE);
    EXPECT_TRUE(tree.GlobalID().isNull());
    EXPECT_TRUE(tree.Broker.isNull());
    EXPECT_TRUE(tree.ConsiderGlobalID);
    EXPECT_EQ(tree.TableType, pttNONE);
    EXPECT_EQ(tree.ParentTableType, pttNONE);
    EXPECT_EQ(tree.OriginalIDColName, "ORIGINAL_ID");
    EXPECT_EQ(tree.MaxVisibleLevel, -1);
    EXPECT_EQ(tree.MaxLevels, 31);
    EXPECT_EQ(tree.SelectBitFlag, 0);
    EXPECT_EQ(tree.SelectBitflagRefreshOneNode, 0);
    EXPECT_EQ(tree.GetAssignedBitflag, 1);
    EXPECT_EQ(tree.TempWritableColumn, -1);
    // Joined with "and", these switches must all be on; a failure does not tell which one was off.
    EXPECT_TRUE(tree.ShowIcons && tree.BestFitAfterLoad && tree.CanDeleteNode && tree.SortNodeOnly);
    EXPECT_TRUE(tree.UpdateParentOnExpand && tree.ShowSaveToExcel && tree.DescLayoutStored);
    EXPECT_TRUE(tree.InheritRootSecurity && tree.InheritParentTreeSecurity && tree.QelNeedToResetOptions);
    EXPECT_TRUE(tree.FirstLoad);
    // The reverse form: one switch that is on makes the whole expression true and fails the check.
    EXPECT_FALSE(tree.Editable || tree.UseSecurity || tree.IsSmartChildTree || tree.DontAutoLoad);
    EXPECT_EQ(tree.SecureReadByte1, soB1_NONE);
    EXPECT_EQ(tree.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(tree.SecureWriteByte3, soB3_NONE);
    EXPECT_EQ(tree.SecureWriteByte4, soB4_NonSecureData);
    EXPECT_EQ(tree.SecureReadByte5, soB5_NONE);
    EXPECT_EQ(tree.SecureWriteByte6, soB6_NONE);
    EXPECT_EQ(tree.SecureWriteByte7, soB7_NONE);
    EXPECT_EQ(tree.SecureWriteByte8, soB8_NONE);
    EXPECT_TRUE(tree.InfiniteScroll());
    EXPECT_EQ(tree.RootNodeData, nullptr);
    EXPECT_EQ(tree.RootSecurity, nullptr);
    EXPECT_EQ(tree.Clipboard.Count(), 0);
    ASSERT_NE(tree.HintTimer(), nullptr);
    EXPECT_EQ(tree.HintTimer()->interval(), 1000);
    EXPECT_FALSE(tree.HintTimer()->isActive());
    ASSERT_NE(tree.ClickEditTimer(), nullptr);
    // The timer runs 20 ms longer than the system's double-click interval, so the second click of
    // a double click can arrive before it fires.
    EXPECT_EQ(tree.ClickEditTimer()->interval(), QApplication::doubleClickInterval() + 20);
    EXPECT_FALSE(tree.ClickEditTimer()->isActive());
    EXPECT_FALSE(tree.focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(tree.HeaderMenu(), nullptr); // built on the first right press
}

TEST(QelTreeList, GlobalIdIsStoredOnlyWhileConsidered)
{
    TQelTreeList tree;
    tree.SetGlobalID(Variant("E1"));
    EXPECT_EQ(tree.GlobalID().toString(), "E1");
    tree.ConsiderGlobalID = false;
    // With ConsiderGlobalID off, the setter does not keep the former "E1" either: the stored value
    // becomes null.
    tree.SetGlobalID(Variant("E2"));
    EXPECT_TRUE(tree.GlobalID().isNull());
}

TEST(QelTreeList, BrokerIsReplacedAndHandedOutAsCopy)
{
    TQelTreeList tree;
    tree.SetBroker(Variant(42));
    Variant out;
    tree.GetBroker(out);
    EXPECT_EQ(out.toInt(), 42);
}

// Views reach the tree list through an interface instead of its class. The test follows one node
// through it: without data, with an attached object, and on to its deletion.
TEST(QelTreeListScheduleHost, TheViewsFindTheTreeListsHostAndItAnswersForTheTreeList)
{
    TdxTreeList plain;
    EXPECT_EQ(ScheduleHostOf(&plain), nullptr) << "a tree list of the base has no host";
    EXPECT_EQ(ScheduleHostOf(nullptr), nullptr);

    TQelTreeList tree;
    IQelScheduleHost *host = ScheduleHostOf(&tree);
    ASSERT_NE(host, nullptr);
    tree.SetBroker(Variant(42));
    EXPECT_EQ(host->ScheduleBroker().toInt(), 42);

    // Objects hang on the node data; clearing a node without data attaches none.
    TdxTreeListNode *node = tree.Add();
    EXPECT_FALSE(host->HasNodeData(node));
    // Clearing where there is nothing to clear succeeds and does not create node data, as the next
    // check confirms. A null node is refused.
    EXPECT_TRUE(host->SetScheduleObject(node, nullptr));
    EXPECT_FALSE(host->HasNodeData(node));
    EXPECT_FALSE(host->SetScheduleObject(nullptr, &plain));
    // Lives on the stack, so the handler below just notes it and must not delete it.
    QObject record;
    // Attaching an object creates the node data, and the writes through GetNodeData further down
    // rely on that.
    ASSERT_TRUE(host->SetScheduleObject(node, &record));
    ASSERT_TRUE(host->HasNodeData(node));
    EXPECT_EQ(host->ScheduleObject(node), &record);
    EXPECT_EQ(host->ScheduleObject(nullptr), nullptr);
    GetNodeData(node)->Uid = "E7";
    GetNodeData(node)->ElementType = pmeFOLDER;
    EXPECT_EQ(host->ScheduleNodeUid(node), "E7");
    EXPECT_EQ(host->ScheduleElementType(node), pmeFOLDER);

    // The handlers the host hands out are the tree list's own.
    QList<int> widths;
    tree.OnColumnWidthChanged = [&](QObject *sender, int column, int width) {
        EXPECT_EQ(sender, &tree);
        widths << column << width;
    };
    host->NotifyColumnWidthChanged(2, 55);
    EXPECT_EQ(widths, QList<int>({2, 55}));
    QList<QObject *> freed;
    // The host returns a reference to the handler, so assigning to it installs the handler in the
    // tree list itself. Deleting the node then passes on the object still attached to it.
    host->FreeNodeObjectHandler() = [&](QObject *object) { freed << object; };
    tree.DeleteNode(node);
    EXPECT_EQ(freed, QList<QObject *>({&record}));
    bool drawn = false;
    host->DrawTooltipHandler() = [&](QObject *, TdxTreeListNode *, int, QPainter *, bool &) { drawn = true; };
    ASSERT_TRUE(tree.OnDrawTooltip);
    bool done = false;
    // Called on the tree list although the handler was set through the host: both names lead to
    // the same function object.
    tree.OnDrawTooltip(&tree, nullptr, 0, nullptr, done);
    EXPECT_TRUE(drawn);
}

TEST(QelTreeList, BandsSetterMatchesBandsByCollectionId)
{
    TQelTreeList source;
    source.AddBand()->Caption = "A";
    source.AddBand()->Caption = "B";
    source.Bands(1)->QVNCanCustomizeCaption = true;

    TQelTreeList target;
    // The target starts with one band and ends with two, so the old one must be reused or removed
    // and not kept beside the new ones.
    target.AddBand()->Caption = "old";
    target.SetBands(source);
    ASSERT_EQ(target.BandCount(), 2);
    EXPECT_EQ(target.Bands(0)->Caption, "A");
    EXPECT_EQ(target.Bands(1)->Caption, "B");
    EXPECT_TRUE(target.Bands(1)->QVNCanCustomizeCaption);
    // Copied bands take over the IDs of the source, so a later match by ID finds its partner.
    EXPECT_EQ(target.Bands(0)->ID, source.Bands(0)->ID);
}

TEST(QelTreeList, DefaultColumnIndexIsTheFirstMarkedColumn)
{
    TQelTreeList tree;
    // Two columns are marked, at 2 and 3, so the answer shows which of them wins. Taking the mark
    // from one moves the answer to the next.
    for (const char *caption : {"a", "b", "default", "default"})
        tree.CreateColumn()->Caption = caption;
    {
        // Starts from the hooks in force and replaces one of them; the others keep working inside
        // the scope.
        TQelTreeListHooks hooks = TreeListHooks();
        hooks.IsDefaultTypedColumn = [](const TdxTreeListColumn *c) { return c->Caption == "default"; };
        const TTreeListHooksScope scope(hooks);
        EXPECT_EQ(tree.DefaultColumnIndex(), 2);
        tree.Columns(2)->Caption = "c";
        EXPECT_EQ(tree.DefaultColumnIndex(), 3);
        tree.Columns(3)->Caption = "d";
        // Without a marked column the answer is 0, not -1, so a caller can't tell it from a marked
        // first column.
        EXPECT_EQ(tree.DefaultColumnIndex(), 0);
    }

    // The typed columns answer through their QelIsDefaultCol property; a plain column never does.
    tree.Columns(1)->setProperty("QelIsDefaultCol", true);
    EXPECT_EQ(tree.DefaultColumnIndex(), 0);
    // The two typed columns come after the four plain ones, at 4 and 5. Marking the later one
    // first gives 5, and the earlier one takes over with 4 as soon as it is marked as well.
    auto *typed = new QelTreelistColumn(&tree);
    auto *second = new QelTreelistColumn(&tree);
    second->SetQelIsDefaultCol(true);
    EXPECT_EQ(tree.DefaultColumnIndex(), 5);
    typed->SetQelIsDefaultCol(true);
    EXPECT_EQ(tree.DefaultColumnIndex(), 4);
}

// Hooks scopes nest: each puts its hooks in force and, when it ends, the ones it found; the
// program's own are in force outside every scope.
TEST(TreeListHooks, AScopeRestoresTheHooksItFound)
{
    TQelTreeList tree;
    for (const char *caption : {"a", "outer", "inner"})
        tree.CreateColumn()->Caption = caption;
    // Copies the hooks in force at the moment of the call. For the inner scope these are the outer
    // scope's, with both functions replaced again.
    const auto marking = [](const char *caption) {
        TQelTreeListHooks hooks = TreeListHooks();
        hooks.IsDefaultTypedColumn = [caption](const TdxTreeListColumn *c) { return c->Caption == caption; };
        hooks.HintScreenRect = [] { return QRect(0, 0, 10, 10); };
        return hooks;
    };
    // An unset function converts to false, so this hook shows directly whether a scope is in
    // force.
    EXPECT_FALSE(TreeListHooks().HintScreenRect) << "the primary screen by default";
    ASSERT_TRUE(TreeListHooks().IsDefaultTypedColumn);
    EXPECT_EQ(tree.DefaultColumnIndex(), 0) << "no typed column is marked";
    {
        const TTreeListHooksScope outer(marking("outer"));
        EXPECT_EQ(tree.DefaultColumnIndex(), 1);
        {
            const TTreeListHooksScope inner(marking("inner"));
            EXPECT_EQ(tree.DefaultColumnIndex(), 2);
        }
        EXPECT_EQ(tree.DefaultColumnIndex(), 1) << "the outer scope's hooks again";
        EXPECT_TRUE(TreeListHooks().HintScreenRect);
    }
    EXPECT_EQ(tree.DefaultColumnIndex(), 0);
    EXPECT_FALSE(TreeListHooks().HintScreenRect);
    EXPECT_TRUE(TreeListHooks().ShowWebHint && TreeListHooks().WebHelpKeyOf &&
                TreeListHooks().HourGridHintOf && TreeListHooks().GetColumnWriteRights)
        << "the program's own answers are back";
}

TEST(QelTreeList, ColumnHeaderBoundsOfShownAndHiddenColumns)
{
    BandedTree f;
    const QRect r = f.tree.ColumnHeaderRect(1);
    ASSERT_FALSE(r.isEmpty());
    // A value that no real header has, so it is plain whether the call wrote to its arguments.
    int left = -7, width = -7;
    f.tree.GetColumnHeaderBounds(1, left, width);
    EXPECT_EQ(left, r.left());
    EXPECT_EQ(width, r.width());

    // For a hidden column and for an index past the end the call leaves both arguments untouched.
    // Callers have to set them beforehand.
    f.tree.Columns(0)->SetVisible(false);
    left = width = -7;
    f.tree.GetColumnHeaderBounds(0, left, width);
    EXPECT_EQ(left, -7);
    EXPECT_EQ(width, -7);
    f.tree.GetColumnHeaderBounds(99, left, width);
    EXPECT_EQ(left, -7);
}

TEST(QelTreeList, FindParentOfClassWalksUpTheParents)
{
    // The parents are declared first and thus destroyed last. A child removes itself from its
    // parent in time, so no parent deletes an object on the stack.
    QFrame outer;
    QWidget middle(&outer);
    TQelTreeList tree(&middle);
    EXPECT_EQ(tree.FindParentOfClass(QFrame::staticMetaObject), &outer);
    // Both parents are QWidgets, and the nearer one is returned. The search for a QFrame passes
    // over the middle one, which is a plain QWidget.
    EXPECT_EQ(tree.FindParentOfClass(QWidget::staticMetaObject), &middle);
    EXPECT_EQ(tree.FindParentOfClass(TdxTreeList::staticMetaObject), nullptr); // itself is no parent
}

TEST(QelTreeList, PopupMenuCancelsTheWebHintWhenItOpens)
{
    QWidget other;
    TQelWebHint *hint = EnsureWebHint();
    TQelTreeList tree;
    QMenu first, second;
    tree.SetPopupMenu(&first);
    tree.SetPopupMenu(&second);
    EXPECT_EQ(tree.PopupMenu(), &second);
    // The hint belongs to another widget, which shows that the menu cancels it whoever asked for
    // it.
    hint->ShowFor(&other, QRect(0, 0, 10, 10), true, "", "key", "text");
    // Replacing the menu must also cut the link to the old one; otherwise opening it elsewhere
    // would still cancel hints.
    emit first.aboutToShow(); // no longer the tree's menu
    EXPECT_TRUE(hint->Timer()->Active());
    emit second.aboutToShow();
    EXPECT_FALSE(hint->Timer()->Active());
    // The hint outlives this test, so it has to forget the local widget before that is destroyed.
    hint->ControlRemoved(&other);
}

TEST(QelTreeListHeaderMenu, ChangeBandNameShowsOnlyForCustomizableBandsWithHandler)
{
    struct Case {
        const char *name;
        bool canCustomize;
        bool handler;
        bool visible;
    };
    const Case cases[] = {
        {"customizable with handler", true, true, true},
        {"customizable without handler", true, false, false},
        {"fixed caption with handler", false, true, false},
    };
    for (const Case &c : cases) {
        BandedTree f;
        f.tree.Bands(1)->QVNCanCustomizeCaption = c.canCustomize;
        // Differs from -1, the tag for no band, so a call with that value would not pass for no
        // call at all.
        int renamed = -2;
        QObject *sender = nullptr;
        if (c.handler)
            f.tree.OnChangeBandName = [&](QObject *s, int band) {
                sender = s;
                renamed = band;
            };
        ASSERT_TRUE(f.tree.HeaderMenuPress(f.bandHit(1), {10, 5})) << c.name;
        QAction *item = menuItem(f.tree, "QVNChangeBandName");
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->isVisible(), c.visible) << c.name;
        // The item carries the band's index even while it is hidden.
        EXPECT_EQ(item->data().toInt(), 1) << c.name;
        if (c.visible) {
            item->trigger();
            EXPECT_EQ(renamed, 1);
            // The handler gets the menu item as its sender, not the tree list.
            EXPECT_EQ(sender, item);
        }

        // On a column header the item is hidden and tagged -1.
        TdxTreeListHitInfo column;
        column.hitType = htColumn;
        column.column = 0;
        // The item found after the first press is used again here, so the menu must be updated in
        // place and not rebuilt.
        ASSERT_TRUE(f.tree.HeaderMenuPress(column, {10, 30}));
        EXPECT_FALSE(item->isVisible()) << c.name;
        EXPECT_EQ(item->data().toInt(), -1) << c.name;
    }
}

TEST(QelTreeListHeaderMenu, ItemsAndTheCountFollowTheCurrentLanguage)
{
    // The first line names the languages, starting with their numbers, and each further line gives
    // a text in both, separated by a tab. The texts serve as keys, so the space after "Count:" is
    // part of one.
    Dictionary().LoadFromData("9;English;English;en-US\t7;German;Deutsch;de-DE\n"
                              "Customize Layout\tLayout anpassen\nChange Band Name\tBandname ändern\n"
                              "Count: \tAnzahl: \n");
    // The dictionary is shared with the other tests. The guard clears it on each way out, a failed
    // ASSERT included.
    const auto restore = qScopeGuard([] { Dictionary().Clear(); });
    BandedTree f;
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));
    // The menu is built on this first press, after the language was chosen, so its items start out
    // translated.
    ASSERT_TRUE(f.tree.HeaderMenuPress(f.bandHit(0), {10, 5}));
    ASSERT_NE(menuItem(f.tree, "Contmenu"), nullptr);
    EXPECT_EQ(menuItem(f.tree, "Contmenu")->text(), QString::fromUtf8("Layout anpassen"));
    EXPECT_EQ(menuItem(f.tree, "QVNChangeBandName")->text(), QString::fromUtf8("Bandname ändern"));
    f.tree.ShowQelRowCount = true;
    f.tree.ShowIndicator = true;
    EXPECT_TRUE(f.tree.StatusPanelText().contains(QStringLiteral("[Anzahl: 1]")))
        << f.tree.StatusPanelText().toStdString();
}

TEST(QelTreeListHeaderMenu, HiddenCustomizeBoxKeepsTheMenuClosedExceptAtDesignTime)
{
    BandedTree f;
    f.tree.HideQelCustomizeBox = true;
    EXPECT_FALSE(f.tree.HeaderMenuPress(f.bandHit(0), {5, 5}));
    // A refused press does not even build the menu.
    EXPECT_EQ(f.tree.HeaderMenu(), nullptr);
    f.tree.DesignTime = true;
    EXPECT_TRUE(f.tree.HeaderMenuPress(f.bandHit(0), {5, 5}));
    ASSERT_NE(f.tree.HeaderMenu(), nullptr);
    EXPECT_TRUE(f.tree.HeaderMenu()->isVisible());
}

TEST(QelTreeListHeaderMenu, RowPressOpensTheMenuOnlyWhenNoBandIsVisible)
{
    BandedTree f;
    TdxTreeListHitInfo row;
    row.hitType = htLabel;
    row.node = f.tree.Items(0);
    EXPECT_FALSE(f.tree.HeaderMenuPress(row, {20, 60}));
    // One visible band is enough to keep the menu from opening on a row; it opens when the second
    // is hidden too.
    f.tree.Bands(0)->SetVisible(false);
    EXPECT_FALSE(f.tree.HeaderMenuPress(row, {20, 60}));
    f.tree.Bands(1)->SetVisible(false);
    EXPECT_TRUE(f.tree.HeaderMenuPress(row, {20, 60}));
    // A hit with its default values, neither on a row nor on a header, is treated like the row
    // while no band is visible.
    TdxTreeListHitInfo nowhere;
    EXPECT_TRUE(f.tree.HeaderMenuPress(nowhere, {1, 1}));
}

TEST(QelTreeListHeaderMenu, ItemsFollowTheSwitchesInOrder)
{
    struct Case {
        const char *name;
        bool calculated;
        bool excel;
        bool layoutFilter;
        QStringList items;
    };
    // The lists name hidden items too: QVNChangeBandName is in the menu without a handler and
    // merely not visible. The position of an item counts as well as its presence.
    const Case cases[] = {
        {"defaults", false, true, false, {"Contmenu", "QVNChangeBandName", "Excelmenu"}},
        {"no export", false, false, false, {"Contmenu", "QVNChangeBandName"}},
        {"all",
         true,
         true,
         true,
         {"Contmenu", "QVNChangeBandName", "QelContmenu", "Excelmenu", "mnuLSSep", "mnuShareItem",
          "mnuShareAllItems", "mnuImportItems"}},
    };
    for (const Case &c : cases) {
        // A new tree for each case, with the switches set before the first press, because that
        // press builds the menu.
        BandedTree f;
        f.tree.QelCalculatedColumns = c.calculated;
        f.tree.ShowSaveToExcel = c.excel;
        f.tree.ShowLayoutFilter = c.layoutFilter;
        ASSERT_TRUE(f.tree.HeaderMenuPress(f.bandHit(0), {5, 5}));
        EXPECT_EQ(f.tree.HeaderMenu()->objectName(), "TreeConMenu");
        QStringList names;
        for (QAction *a : f.tree.HeaderMenu()->actions())
            names << a->objectName();
        EXPECT_EQ(names, c.items) << c.name;
        EXPECT_EQ(f.tree.HeaderMenu()->actions().first()->text(), "Customize Layout");
    }
}

TEST(QelTreeListHeaderMenu, ShowsNoItemThatDoesNothingWhenClicked)
{
    // Every switch on, the design-information switch included.
    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    ASSERT_TRUE(IsTextInfoOptionEnabled());
    testsupport::ScratchDir settings;
    const TApplicationFormX saved = AppFormX;
    AppFormX.SettingsDir = settings.path();
    // Declared before the tree, so the tree is destroyed while the scratch folder is still in
    // force, and the saved settings come back after that.
    const auto restore = qScopeGuard([&] { AppFormX = saved; });
    BandedTree f;
    f.tree.QelCalculatedColumns = true;
    // Gives the calculated columns a definition file; without a layout file name their item would
    // be hidden.
    f.tree.LayoutFileName = "view.ini";
    f.tree.ShowLayoutFilter = true;
    f.tree.Bands(1)->QVNCanCustomizeCaption = true;
    int renamed = -1;
    f.tree.OnChangeBandName = [&](QObject *, int band) { renamed = band; };
    ASSERT_TRUE(f.tree.HeaderMenuPress(f.bandHit(1), {5, 5}));
    // The registry can go back as soon as the menu is built, since the items depending on it stay
    // in place.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    ASSERT_NE(menuItem(f.tree, "Excelmenu"), nullptr);
    ASSERT_NE(menuItem(f.tree, "GetAllBandColInfo"), nullptr);

    QStringList shown;
    for (QAction *a : f.tree.HeaderMenu()->actions())
        if (a->isVisible())
            shown << a->objectName();
    EXPECT_EQ(shown, (QStringList{"Contmenu", "QVNChangeBandName", "QelContmenu", "Excelmenu", "mnuLSSep",
                                  "mnuShareItem", "mnuShareAllItems", "mnuImportItems", "GetBandColInfo",
                                  "GetAllBandColInfo"}));
    f.tree.HeaderMenu()->close();

    // Each shown item does its work.
    menuItem(f.tree, "QVNChangeBandName")->trigger();
    EXPECT_EQ(renamed, 1);
    menuItem(f.tree, "Contmenu")->trigger();
    EXPECT_NE(f.tree.CustomizeForm(), nullptr);
    {
        // Answers the file dialog with Cancel, so the test sees that the item reached its work but
        // no file is written.
        TDialogScript script;
        script.Press("Cancel");
        menuItem(f.tree, "Excelmenu")->trigger();
        ASSERT_EQ(script.Shown().size(), 1); // the export asks for its file
        EXPECT_EQ(script.Shown()[0].Message, "*.csv|*.csv");
    }
    for (const char *sharing : {"mnuShareItem", "mnuShareAllItems", "mnuImportItems"}) {
        TDialogScript script;
        script.Press("Cancel");
        menuItem(f.tree, sharing)->trigger();
        ASSERT_EQ(script.Shown().size(), 1) << sharing; // each asks for its package file
        EXPECT_EQ(script.Shown()[0].Message, "QVN Layout Package (*.qvl)|*.qvl;*.QVL") << sharing;
    }
    TDialogScript script;
    script.Press("btnCancel");
    menuItem(f.tree, "QelContmenu")->trigger();
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown().first().Title, "Custom Columns");
}

// The switch alone adds the item to the menu, but it stays hidden as long as there is no file to
// keep the definitions in.
TEST(QelTreeListHeaderMenu, CalculatedColumnsHideWithoutADefinitionFile)
{
    BandedTree f;
    f.tree.QelCalculatedColumns = true;
    ASSERT_TRUE(f.tree.GetCalculatedColumnsFile().isEmpty()); // no layout file name
    ASSERT_TRUE(f.tree.HeaderMenuPress(f.bandHit(0), {5, 5}));
    EXPECT_FALSE(menuItem(f.tree, "QelContmenu")->isVisible());
}

TEST(QelTreeListHeaderMenu, RightPressOnTheColumnHeaderOpensIt)
{
    BandedTree f;
    QHeaderView *header = f.tree.Header();
    // Five pixels into the first section, away from its edge, where a header takes presses for
    // resizing.
    const int x = header->sectionViewportPosition(0) + 5;
    // In Qt a header and a tree view receive the mouse through their viewport, so clicks are sent
    // there and given in its coordinates.
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, QPoint(x, header->height() / 2));
    ASSERT_NE(f.tree.HeaderMenu(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.tree.HeaderMenu()->isVisible(); }));
    f.tree.HeaderMenu()->close();

    // A right press on a row with visible bands opens nothing new.
    f.tree.HeaderMenu()->hide();
    const QRect rowRect = f.tree.View()->visualRect(f.tree.Model()->index(0, 0));
    QTest::mouseClick(f.tree.View()->viewport(), Qt::RightButton, {}, rowRect.center());
    EXPECT_FALSE(f.tree.HeaderMenu()->isVisible());
}

TEST(QelTreeList, LoadedNamesThePreferenceFileInTheSettingsFolder)
{
    testsupport::ScratchDir dir;
    // The application's settings are global, so they are copied here and put back at the end for
    // the tests that follow.
    const TApplicationFormX saved = AppFormX;
    AppFormX.DataDir = dir.path() + "/data/";
    AppFormX.SettingsDir = dir.path() + "/settings/";
    {
        TQelTreeList tree;
        // Loaded also creates the "Settings" folder that the file name points into, so a later
        // save finds it.
        tree.Loaded();
        EXPECT_EQ(tree.IniFileName, dir.path() + "/settings/Settings/TreePreferences.ini");
        EXPECT_TRUE(QFileInfo(dir.path() + "/settings/Settings").isDir());
        EXPECT_EQ(tree.font().family(), TGUISettings::FontName);
        EXPECT_EQ(tree.HighlightColor, tree.palette().color(QPalette::Highlight));
    }
    // Without a data folder, Loaded leaves a preference file name that was set before as it is.
    AppFormX.DataDir.clear();
    {
        TQelTreeList tree;
        tree.IniFileName = "kept.ini";
        tree.Loaded();
        EXPECT_EQ(tree.IniFileName, "kept.ini");
    }
    AppFormX = saved;
}

TEST(QelTreeList, DestructionSavesTheLayoutIntoAReadOnlyPreferenceFile)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("TreePreferences.ini");
    dir.write("TreePreferences.ini", "[Other]\nKey=1\n");
    // A save has to lift this protection first; the check after the block shows that the file ends
    // up writable.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    {
        TQelTreeList tree;
        tree.AddBand()->SetName("SavedBand");
        tree.IniFileName = file;
        // Nothing is saved yet: the destructor does it at the closing brace, so name, switch and
        // bands must be set before that.
        tree.SaveSetting = true;
    }
    EXPECT_TRUE(QFileInfo(file).isWritable());
    const QByteArray text = dir.read("TreePreferences.ini");
    // The save adds to the file and keeps sections that belong to others.
    EXPECT_TRUE(text.contains("[Other]"));
    EXPECT_TRUE(text.contains("Name=SavedBand")) << text.constData();

    // Without SaveSetting the file is not touched.
    dir.write("TreePreferences.ini", "[Other]\nKey=1\n");
    {
        TQelTreeList tree;
        tree.AddBand()->SetName("NotSaved");
        tree.IniFileName = file;
    }
    EXPECT_EQ(dir.read("TreePreferences.ini"), "[Other]\nKey=1\n");
}

TEST(QelTreeList, ModelStaysConsistentThroughNodeDataChurn)
{
    TQelTreeList tree;
    tree.CreateColumn();
    // Checks the model's rules while rows come and go, and in fatal mode ends the program at the
    // first breach. Declared after the tree, it is destroyed before the model it watches.
    QAbstractItemModelTester tester(tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        TdxTreeListNode *top = tree.Add();
        GetNodeData(top)->Uid = QString::number(i);
        for (int j = 0; j < 3; ++j)
            GetNodeData(tree.AddChild(top))->Uid = QString::number(i) + "." + QString::number(j);
    }
    tree.EndUpdate();
    // 50 tops and 50 * 3 children make 200 nodes.
    EXPECT_EQ(tree.AbsoluteCount(), 200);
    // Takes a top and its three children, four nodes; the next line takes a single child, which
    // leaves 200 - 4 - 1 = 195.
    tree.DeleteNode(tree.Items(10));
    tree.DeleteNode(tree.Items(0)->Items(1));
    EXPECT_EQ(tree.AbsoluteCount(), 195);
    tree.ClearNodes();
    EXPECT_EQ(tree.AbsoluteCount(), 0);
}
