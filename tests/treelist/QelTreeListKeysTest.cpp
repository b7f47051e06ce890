// Keys, the default popup menu with its "New" items, the context-menu rules, the posting of typed
// names and dates, the search texts and the cell test of the tree list.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "core/Kx7DateUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "treelist/QelTreeList.h"

#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// F (folder, with folder G holding project H, and project P) and K (folder); "Name" and "Value".
struct KeyTree {
    // The catalogue is declared before the tree that keeps a pointer to it. Members are destroyed
    // in reverse order, so the tree goes first and its pointer never outlives the catalogue.
    TQelDDButtons catalogue;
    TQelTreeList tree;
    TdxTreeListNode *f, *g, *h, *p, *k;
    // The window is shown and waited for because the tests need real rows and editors. The check
    // is an EXPECT since gtest's fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    KeyTree()
    {
        // The entries overlap on purpose: pmePROJECT comes twice with different texts and images,
        // Task carries the extra flag that hides it, and the folder may hold pmeRESOURCE, which
        // has no entry at all. The menu tests depend on all three.
        catalogue.LoadButtons({
            {"Folder", pmeFOLDER, 3, true, true, {pmeFOLDER, pmePROJECT, pmeTASK, pmeRESOURCE}},
            {"Project", pmePROJECT, 4, true, false, {}},
            {"Task", pmeTASK, 5, true, false, {}, true},
            {"Project again", pmePROJECT, 6, true, false, {pmeTASK}},
        });
        tree.QelDDButtonComponent = &catalogue;
        tree.Editable = true;
        tree.CreateColumn()->Caption = "Name";
        tree.CreateColumn()->Caption = "Value";
        f = node(nullptr, "F", pmeFOLDER);
        g = node(f, "G", pmeFOLDER);
        h = node(g, "H", pmePROJECT);
        p = node(f, "P", pmePROJECT);
        k = node(nullptr, "K", pmeFOLDER);
        tree.resize(400, 300);
        tree.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Texts and uid all derive from the name: "K" gives the cells "K" and "K-value" and the uid
    // "UK", which is what the delete test expects. A null parent makes a root node.
    TdxTreeListNode *node(TdxTreeListNode *parent, const QString &name, quint16 type)
    {
        TdxTreeListNode *n = tree.AddChild(parent);
        n->SetStrings(0, name);
        n->SetStrings(1, name + "-value");
        TQelNodeData *data = GetNodeData(n);
        data->Uid = "U" + name;
        data->ElementType = type;
        return n;
    }
    // The selection is cleared after the focus moves and then set again, so exactly this one node
    // is selected whatever an earlier step left behind.
    void focus(TdxTreeListNode *n, int column = 0)
    {
        tree.SetFocusedNode(n);
        tree.SetFocusedColumn(column);
        tree.ClearSelection();
        tree.SelectNode(n, true);
    }
    // Calls the key handler directly instead of sending a Qt event. Key code and typed text are
    // separate arguments, so a test of typing has to pass both.
    bool key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = {})
    {
        return tree.KeyPress(k, m, text);
    }
};

// Looks at the top level only. Items of a submenu, such as mnRename under mnEdit, do not appear
// here and have to be found through FindMenuItem.
QStringList visibleItems(QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            names << a->objectName();
    return names;
}

} // namespace

TEST(TreeKeys, EnterExpandsOnlyANodeWithChildrenOutsideAWritableCell)
{
    KeyTree t;
    // fExpanded and gExpanded are the states after Enter, not before it.
    struct Case {
        const char *name;
        const char *node;
        int column;
        bool columnReadOnly;
        Qt::KeyboardModifiers keys;
        bool fExpanded, gExpanded;
    };
    // Column 1 shows the rule: with the column writable Enter leaves F collapsed, with the same
    // column read-only it expands F. Plain Enter opens one level, so G stays collapsed; with
    // Shift, Alt and Ctrl together G opens too.
    const Case cases[] = {
        {"a leaf", "H", 0, false, {}, true, true},
        {"first column of a parent", "F", 0, false, {}, true, false},
        {"writable second column", "F", 1, false, {}, false, false},
        {"read-only second column", "F", 1, true, {}, true, false},
        {"Shift Alt Ctrl expands everything", "F", 0, false,
         Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one tree, so each starts from the collapsed state; otherwise an F opened
        // by an earlier case would pass for this one's result.
        t.tree.FullCollapse();
        // H lies two levels down, so its parents are opened first. The expected true, true of the
        // leaf case is therefore this preparation left unchanged, not the work of Enter.
        if (QLatin1String(c.node) == "H") {
            t.tree.ExpandNode(t.f);
            t.tree.ExpandNode(t.g);
        }
        TdxTreeListNode *n = QLatin1String(c.node) == "H" ? t.h : t.f;
        // Set in every round, also to false, because the column is shared and the value of the
        // previous case would remain.
        t.tree.Columns(1)->ReadOnly = c.columnReadOnly;
        t.focus(n, c.column);
        EXPECT_TRUE(t.key(Qt::Key_Return, c.keys)) << "Enter is consumed";
        EXPECT_FALSE(t.tree.Editing()) << "Enter opens no editor";
        EXPECT_EQ(t.tree.FocusedNode(), n) << "and moves no focus";
        EXPECT_EQ(t.f->Expanded(), c.fExpanded);
        EXPECT_EQ(t.g->Expanded(), c.gExpanded);
    }
}

TEST(TreeKeys, DelDeletesTheSelectionAndEveryKeyButAltAnnouncesTheSelection)
{
    KeyTree t;
    t.focus(t.k);
    QStringList asked;
    // Refusing the deletion keeps K in the tree, so the following Up key still has a row to start
    // from, while the recorded uid proves that Delete reached the selected node.
    t.tree.OverrideBeforeDelete = [&](QObject *, const QString &uid, bool &canDelete) {
        asked << uid;
        canDelete = false;
    };
    int after = 0;
    t.tree.OnAfterSelection = [&](QObject *) { ++after; };
    // The button press is scripted before the key is sent, because the message comes up while
    // KeyPress is still running.
    TDialogScript script;
    script.Press("OK"); // the refusal's message
    t.key(Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList({"UK"}));
    EXPECT_EQ(after, 1);
    // F is collapsed, so the visible rows are just F and K and one step up from K lands on F.
    t.key(Qt::Key_Up);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(t.tree.FocusedNode(), t.f);
    t.key(Qt::Key_Alt);
    EXPECT_EQ(after, 2);

    // While a drag of the tree list runs, or with no node focused, keys do nothing.
    t.tree.Dragging = true;
    t.key(Qt::Key_Delete);
    t.key(Qt::Key_Down);
    t.tree.Dragging = false;
    // The list still holds only "UK", so Delete did not get as far as the question, and Down,
    // which would have gone from F to K, left the focus alone.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(t.tree.FocusedNode(), t.f);
    EXPECT_EQ(after, 2);
}

TEST(TreeKeys, TypingWithoutImmediateEditOrSearchDoesNothingAndTheOverrideMayDropAKey)
{
    KeyTree t;
    t.focus(t.f, 0);
    // Takes out the one search flag and keeps the other options, so that the later step can switch
    // the search on again by adding the same flag.
    t.tree.SetOptions(t.tree.Options() & ~TdxTreeListOptions(aoAutoSearch));
    // The key counts as handled even though it changes nothing.
    EXPECT_TRUE(t.key(Qt::Key_K, {}, "K"));
    EXPECT_EQ(t.tree.FocusedNode(), t.f) << "no search";
    EXPECT_FALSE(t.tree.Editing());

    t.tree.SetOptions(t.tree.Options() | aoAutoSearch);
    t.key(Qt::Key_K, {}, "K");
    EXPECT_EQ(t.tree.FocusedNode(), t.k) << "the search finds K";

    int seen = 0;
    // Setting go to false drops the key before the search sees it. The handler receives the key
    // code, not the typed text.
    t.tree.OverrideKeyPress = [&](int key, bool &go) {
        seen = key;
        go = false;
    };
    t.focus(t.f, 0);
    // Drops the K typed for the previous search, so the next key would begin a new search text and
    // not extend the old one.
    t.tree.ClearSearchText();
    t.key(Qt::Key_K, {}, "K");
    // Qt's codes for letter keys equal the upper-case Latin characters, so Qt::Key_K compares
    // equal to 'K'.
    EXPECT_EQ(seen, 'K');
    EXPECT_EQ(t.tree.FocusedNode(), t.f);

    // With ImmediateEdit a typed letter in an editable second column opens the editor with it.
    t.tree.OverrideKeyPress = nullptr;
    t.tree.ResetOptions();
    t.tree.ImmediateEdit = true;
    t.focus(t.p, 1);
    // Search and immediate editing both want typed letters; in an editable cell with ImmediateEdit
    // on, the search gives way.
    EXPECT_FALSE(t.tree.AutoSearchApplies());
    t.key(Qt::Key_X, {}, "x");
    ASSERT_TRUE(t.tree.Editing());
    // The editor starts with the typed text, lower-case "x", replacing the cell's "P-value". The
    // key code alone could not tell the case of the letter.
    EXPECT_EQ(t.tree.InplaceEditor()->Text(), "x");
    t.tree.HideEditor();
}

TEST(TreeDefaultMenu, ItemsInOrderAndVisibleByNodeAndProperties)
{
    KeyTree t;
    t.focus(t.f);
    QMenu *menu = t.tree.BuildDefaultPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "DefaultPopupMenu");
    // Being a child of the tree, the menu is destroyed with it at the latest, by Qt's parent
    // ownership.
    EXPECT_EQ(menu->parent(), &t.tree);
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"mnNew", "mnSeperator1", "mnEdit", "mnSeperator2", "mnExpand", "mnCollapse",
                                  "mnSeperator3", "mnRefresh"}));
    // mnRename is missing from the top-level names above, so finding it shows that the lookup goes
    // down into submenus.
    ASSERT_NE(TQelTreeList::FindMenuItem(menu, "mnRename"), nullptr) << "a sub-item of Edit";
    EXPECT_EQ(TQelTreeList::FindMenuItem(menu, "mnRename")->text(), "Rename");
    EXPECT_EQ(TQelTreeList::FindMenuItem(menu, "mnNothing"), nullptr);
    EXPECT_EQ(TQelTreeList::FindMenuItem(nullptr, "mnNew"), nullptr);

    // "visible" lists the top level without separators, "editItems" the visible entries among
    // Delete and Rename. The nodes belong to the tree built above, so the table has to follow it.
    struct Case {
        const char *name;
        TdxTreeListNode *node;
        bool expanded, canDelete, editable;
        QStringList visible;
        QStringList editItems;
    };
    // mnEdit depends on its sub-items: with deleting and editing both off it disappears too. P has
    // no children, hence neither Expand nor Collapse, and its catalogue entries allow nothing or
    // just the hidden Task, hence no New.
    const Case cases[] = {
        {"collapsed folder",
         t.f,
         false,
         true,
         true,
         {"mnNew", "mnEdit", "mnExpand", "mnRefresh"},
         {"mnDelete", "mnRename"}},
        {"expanded folder",
         t.f,
         true,
         true,
         true,
         {"mnNew", "mnEdit", "mnCollapse", "mnRefresh"},
         {"mnDelete", "mnRename"}},
        {"not deletable",
         t.f,
         true,
         false,
         true,
         {"mnNew", "mnEdit", "mnCollapse", "mnRefresh"},
         {"mnRename"}},
        {"neither deletable nor editable", t.f, false, false, false, {"mnNew", "mnExpand", "mnRefresh"}, {}},
        {"a project without drop items",
         t.p,
         false,
         true,
         true,
         {"mnEdit", "mnRefresh"},
         {"mnDelete", "mnRename"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expanded)
            t.tree.ExpandNode(c.node);
        else
            t.tree.CollapseNode(c.node);
        t.focus(c.node);
        t.tree.CanDeleteNode = c.canDelete;
        t.tree.Editable = c.editable;
        // The menu is built anew for each case, after expansion, focus and both properties are
        // set, since the visibility is read from a freshly built menu.
        QMenu *m = t.tree.BuildDefaultPopupMenu();
        EXPECT_EQ(visibleItems(m), c.visible);
        QStringList edit;
        for (const char *n : {"mnDelete", "mnRename"})
            if (TQelTreeList::FindMenuItem(m, n)->isVisible())
                edit << n;
        EXPECT_EQ(edit, c.editItems);
    }
}

TEST(TreeDefaultMenu, NewItemsComeFromTheCatalogueWithTheLastEntrysLook)
{
    KeyTree t;
    t.focus(t.f);
    QMenu *menu = t.tree.BuildDefaultPopupMenu();
    QAction *newItem = TQelTreeList::FindMenuItem(menu, "mnNew");
    ASSERT_TRUE(newItem && newItem->menu());
    // The order follows the folder's drop list: folder, project, task, resource. The two project
    // entries give one item with the look of the later one, "Project again" and image 6; the
    // resource stays as an item with empty text and image 0.
    QStringList items;
    for (QAction *a : newItem->menu()->actions())
        items << a->objectName() + "=" + a->text() + "/" +
                     QString::number(static_cast<TMenuItem *>(a)->ImageIndex());
    // Task is hidden, a resource has no entry (and no root rule: the folder's drop rule allows it).
    EXPECT_EQ(items, QStringList({"pmeFOLDER=Folder/3", "pmePROJECT=Project again/6", "pmeRESOURCE=/0"}));

    // At the deepest level the drop rule offers nothing and the item hides.
    t.tree.MaxLevels = 1;
    menu = t.tree.BuildDefaultPopupMenu();
    EXPECT_TRUE(TQelTreeList::FindMenuItem(menu, "mnNew")->menu()->actions().isEmpty());
    EXPECT_FALSE(TQelTreeList::FindMenuItem(menu, "mnNew")->isVisible());

    // A click creates a node of the type under the focused node, named with the untranslated text.
    t.tree.MaxLevels = 31;
    // The menu has to be rebuilt, as the one at hand was made under the limit of one level and its
    // New submenu is empty.
    menu = t.tree.BuildDefaultPopupMenu();
    QVariant createdType;
    TdxTreeListNode *under = nullptr;
    // The handler notes which parent and type the click passes on and reports the add as handled,
    // so the test needs no store behind the tree.
    t.tree.OverrideBeforeAdd = [&](QObject *, TdxTreeListNode *parent, const Variant &type, bool &handled) {
        under = parent;
        createdType = type.toInt();
        handled = true;
    };
    TQelTreeList::FindMenuItem(menu, "pmePROJECT")->trigger();
    EXPECT_EQ(under, t.f);
    EXPECT_EQ(createdType.toInt(), pmePROJECT);
}

// One default menu exists for all tree lists at a time. Opening it on another tree list replaces
// it, and the former tree list must lose its pointer before the old menu is freed.
TEST(TreeDefaultMenu, ANewerDefaultMenuTakesTheOldOneFromItsTreeList)
{
    KeyTree a;
    KeyTree b;
    a.tree.UseDefaultContextMenu = true;
    b.tree.UseDefaultContextMenu = true;
    a.focus(a.f);
    b.focus(b.k);
    bool handled = false;
    a.tree.DoContextPopup(QPoint(5, 5), handled);
    // A QPointer turns null when its object is destroyed, which lets the test ask later whether
    // the old menu is gone without touching freed memory.
    QPointer<QMenu> first = a.tree.PopupMenu();
    ASSERT_TRUE(first);
    EXPECT_TRUE(handled);
    first->hide();
    EXPECT_EQ(TQelTreeList::DefaultPopupMenu(), first.data());

    b.tree.DoContextPopup(QPoint(5, 5), handled);
    ASSERT_TRUE(b.tree.PopupMenu());
    b.tree.PopupMenu()->hide();
    EXPECT_EQ(a.tree.PopupMenu(), nullptr) << "the replaced menu is no longer the first tree list's";
    QTest::qWait(0);
    // Objects released with deleteLater are destroyed when their DeferredDelete event is
    // delivered. Ordinary event processing may hold that event back, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "and it is freed";

    a.tree.DoContextPopup(QPoint(5, 5), handled);
    ASSERT_TRUE(a.tree.PopupMenu());
    EXPECT_EQ(a.tree.PopupMenu()->parent(), &a.tree) << "a fresh default menu for the first tree list";
    a.tree.PopupMenu()->hide();
    EXPECT_EQ(b.tree.PopupMenu(), nullptr);
}

TEST(TreeContextMenu, NoMenuWhileEditingOrForSeveralRowsUnlessAsked)
{
    KeyTree t;
    t.tree.UseDefaultContextMenu = true;
    t.tree.ResetOptions();
    // A marker that is neither null nor a real menu and is never dereferenced. The later
    // comparison with null then proves that the callback ran and passed null, not that it was
    // skipped.
    QMenu *finished = reinterpret_cast<QMenu *>(1);
    t.tree.OnFinishDoContextPopup = [&](QObject *, QMenu *m) { finished = m; };
    t.focus(t.f);
    t.tree.SelectNode(t.k, true);
    // Starts as true so that the false afterwards shows that DoContextPopup itself resets it.
    bool handled = true;
    t.tree.DoContextPopup(QPoint(5, 5), handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(t.tree.PopupMenu(), nullptr);
    EXPECT_EQ(finished, nullptr);
    EXPECT_EQ(t.tree.GetPopupMenu(), nullptr);

    t.tree.ShowContextMenuOnMultiSelect = true;
    t.tree.DoContextPopup(QPoint(5, 5), handled);
    EXPECT_TRUE(handled);
    ASSERT_NE(t.tree.PopupMenu(), nullptr);
    EXPECT_EQ(finished, t.tree.PopupMenu());
    EXPECT_EQ(t.tree.GetPopupMenu(), t.tree.PopupMenu());
    t.tree.PopupMenu()->hide();

    // A page's own menu stays.
    QMenu own;
    // UseDefaultContextMenu is still on here; a menu that was assigned from outside takes
    // precedence over it.
    t.tree.SetPopupMenu(&own);
    t.tree.DoContextPopup(QPoint(5, 5), handled);
    EXPECT_EQ(t.tree.PopupMenu(), &own);
    own.hide();

    t.focus(t.f, 1);
    ASSERT_TRUE(t.tree.ShowEditor());
    // The tree has a menu of its own and just one selected row, so the open editor is the only
    // reason left for getting none.
    EXPECT_EQ(t.tree.GetPopupMenu(), nullptr);
    t.tree.HideEditor();
}

TEST(TreePosting, AClearedNameComesBackAndLocalDatesAreStoredInServerForm)
{
    TQelTreeList tree;
    auto *name = new QelTreelistColumn(&tree);
    name->QelKey = "ELEMENT_NAME";
    auto *date = new QelTreeListDateColumn(&tree);
    TdxTreeListNode *n = tree.Add();
    GetNodeData(n)->Name = "Old";
    // The value the edit started with is what a blank entry falls back to, so it has to be set
    // before posting.
    tree.EditStartValue = Variant(QString("Old"));
    // The text is passed by reference and serves as input and output: three blanks go in, "Old"
    // comes back, and the node keeps its name.
    QString text = "   ";
    tree.PostEditText(n, name->Index(), text);
    EXPECT_EQ(text, "Old");
    EXPECT_EQ(GetNodeData(n)->Name, "Old");
    text = "New";
    tree.PostEditText(n, name->Index(), text);
    EXPECT_EQ(GetNodeData(n)->Name, "New");

    // The input is written in the local date format, whatever that is on the machine, while the
    // result has the fixed form year-month-day.
    text = DateToStr(EncodeDateTime(QDate(2024, 10, 2)));
    tree.PostEditText(n, date->Index(), text);
    EXPECT_EQ(text, "2024-10-02");
    // Text that cannot be read as a date is handed back as it came, not emptied.
    text = "not a date";
    tree.PostEditText(n, date->Index(), text);
    EXPECT_EQ(text, "not a date");
}

TEST(TreeSearchText, TypedColumnsGiveTheTextTheSearchCompares)
{
    TQelTreeList tree;
    auto *date = new QelTreeListDateColumn(&tree);
    auto *currency = new QelTreeListCurrencyColumn(&tree);
    auto *plain = new QelTreelistColumn(&tree);
    TdxTreeListNode *n = tree.Add();
    n->SetStrings(date->Index(), "2024-10-02 08:30:00.000000");
    // The separator comes from the system settings, so the cell suits the machine's locale: with a
    // comma it reads "1,234.5".
    n->SetStrings(currency->Index(), QString("1") + SystemFormatSettings().ThousandSeparator + "234.5");
    n->SetStrings(plain->Index(), "a,b");
    QString text;
    tree.GetNodeSearchText(n, date->Index(), text);
    // Ten characters are a date alone, so the time part of the stored value is not searched. The
    // length is tested because the format may vary with the locale.
    EXPECT_EQ(text.size(), 10);
    currency->SetThousands(true);
    tree.GetNodeSearchText(n, currency->Index(), text);
    EXPECT_TRUE(text.contains(SystemFormatSettings().ThousandSeparator)) << "with Thousands the text stays";
    currency->SetThousands(false);
    tree.GetNodeSearchText(n, currency->Index(), text);
    EXPECT_EQ(text, "1234.5");
    // The comma in a plain column is ordinary text and stays, even where it is also the thousands
    // separator.
    tree.GetNodeSearchText(n, plain->Index(), text);
    EXPECT_EQ(text, "a,b");
}

TEST(TreeCellTest, CanEditCellByTreeColumnPageAndRights)
{
    struct Case {
        const char *name;
        bool editable;
        bool readOnly;
        int column;
        bool nullNode;
        int handler; // 0 none, 1 handled and refuses, 2 handled and allows, 3 not handled, refuses
        bool useSecurity;
        int rights; // 0 none, 1 without the write bit, 2 with it
        bool expected;
    };
    // The order of the tests shows in the handler cases: a page that handles the question decides
    // alone, even against missing rights, and a page that sets editable to false refuses even
    // without handling it. A missing rights object does not forbid editing.
    const Case cases[] = {
        {"plain", true, false, 1, false, 0, false, 0, true},
        {"tree not editable", false, false, 1, false, 0, false, 0, false},
        {"read-only column", true, true, 1, false, 0, false, 0, false},
        {"no column", true, false, -1, false, 0, false, 0, false},
        {"no node", true, false, 1, true, 0, false, 0, false},
        {"page refuses", true, false, 1, false, 1, false, 0, false},
        {"page refuses without handling", true, false, 1, false, 3, false, 0, false},
        {"rights lack the bit", true, false, 1, false, 0, true, 1, false},
        {"rights hold the bit", true, false, 1, false, 0, true, 2, true},
        {"no rights object", true, false, 1, false, 0, true, 0, true},
        {"page handles: no rights test", true, false, 1, false, 2, true, 1, true},
        {"rights ignored without UseSecurity", true, false, 1, false, 0, false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQelTreeList tree;
        // A filler at index 0, so that the column under test gets index 1, the one used in the
        // table and expected by the handler.
        tree.CreateColumn();
        auto *column = new QelTreelistColumn(&tree);
        column->QelKey = "VALUE";
        column->SetSecureWriteByte3(5);
        column->SetSecureWriteByte4(31);
        column->ReadOnly = c.readOnly;
        tree.Editable = c.editable;
        tree.UseSecurity = c.useSecurity;
        TdxTreeListNode *n = tree.Add();
        TQelNodeData *data = GetNodeData(n);
        data->Uid = "U1";
        data->ElementType = pmeFOLDER;
        if (c.rights) {
            // The column names bit 5 for word 3 and bit 31 for word 4. Rights value 2 sets word 3
            // to 1 << 5 = 32 and leaves word 4 at zero, so the bit in one word is enough; value 1
            // leaves both at zero and is refused.
            data->Security = TSecurityObject::Create();
            data->Security->SetWord(4, 0);
            data->Security->SetWord(3, c.rights == 2 ? 1u << 5 : 0);
        }
        int asked = 0;
        if (c.handler)
            tree.OverrideCellEditing = [&](QObject *, TdxTreeListNode *node, const QString &uid, int type,
                                           const QString &key, int col, bool &handled, bool &editable) {
                ++asked;
                EXPECT_EQ(node, n);
                EXPECT_EQ(uid, "U1");
                EXPECT_EQ(type, pmeFOLDER);
                EXPECT_EQ(key, "VALUE");
                EXPECT_EQ(col, 1);
                // The flag arrives as true, so a handler that leaves it alone does not forbid the
                // edit.
                EXPECT_TRUE(editable);
                handled = c.handler != 3;
                editable = c.handler == 2;
            };
        EXPECT_EQ(tree.CanEditCell(c.nullNode ? nullptr : n, c.column), c.expected);
    }
}

// ---------------------------------------------------------------- against the store

namespace
{
// Every test starts logged on, with one submitted root folder A that is loaded into the tree and
// focused. The element is inserted before LoadTree, and the broker, column and catalogue are set
// before it too, since loading uses what is in place by then.
class TreeKeysStore : public BrokerFixture
{
public:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        a = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "A", pmeFOLDER);
        catalogue.LoadButtons({
            {"Folder", pmeFOLDER, 0, true, true, {pmeFOLDER, pmePROJECT}},
            {"Project", pmePROJECT, 0, true, false, {}},
        });
        tree.SetQelBroker(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        tree.QelDDButtonComponent = &catalogue;
        tree.AutoSubmit = true;
        tree.Editable = true;
        tree.LoadTree(nullptr, true);
        // Ends the setup if the store holds anything but A, because the tests take the top node to
        // be A.
        ASSERT_EQ(tree.Count(), 1);
        tree.SetFocusedNode(tree.TopNode());
    }
    QStringList rootNames() const
    {
        QStringList names;
        for (int i = 0; i < tree.Count(); ++i)
            names << tree.Items(i)->Strings(0);
        return names;
    }
    // The uid of folder A, used as the key for the update and as the parent when its children are
    // read.
    QString a;
    TQelDDButtons catalogue;
    TQelTreeList tree;
};
} // namespace

TEST_F(TreeKeysStore, F5RefreshesTheFocusedNodeAndCtrlF5TheTreeOnlyWhenThePageAllows)
{
    // Renames A and adds Z through a separate broker, so that the store is ahead of the tree and a
    // refresh has something to show.
    Variant b = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
    b.call("update", {a, "ELEMENT_NAME", "A renamed", storekinds::pebFINSYS_COMPLEXWBS});
    b.call("submit", {ByRef(b)});
    insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Z", pmeFOLDER);

    tree.KeyPress(Qt::Key_F5, Qt::NoModifier, {});
    tree.KeyPress(Qt::Key_F5, Qt::ControlModifier, {});
    EXPECT_EQ(rootNames(), QStringList({"A"})) << "without handlers nothing is read";

    bool allow = false;
    int asked = 0;
    // The flag comes in as false, so a handler that does nothing refuses the refresh. The lambda
    // holds "allow" by reference, and switching it later changes the answer without a new handler.
    tree.OnBeforeContextRefresh = [&](bool &allowRefresh) {
        ++asked;
        EXPECT_FALSE(allowRefresh);
        allowRefresh = allow;
    };
    // The copy refers to the same variables, so both kinds of refresh share the answer and the
    // counter.
    tree.OnBeforeFullRefresh = tree.OnBeforeContextRefresh;
    tree.KeyPress(Qt::Key_F5, Qt::NoModifier, {});
    EXPECT_EQ(rootNames(), QStringList({"A"}));
    allow = true;
    tree.KeyPress(Qt::Key_F5, Qt::NoModifier, {});
    // F5 reads the focused node again and nothing around it: the new name appears, but Z stays
    // away until Ctrl+F5 reloads the tree.
    EXPECT_EQ(rootNames(), QStringList({"A renamed"}));
    tree.KeyPress(Qt::Key_F5, Qt::ControlModifier, {});
    EXPECT_EQ(rootNames(), QStringList({"A renamed", "Z"}));
    // One refused F5, one allowed F5 and one Ctrl+F5; the first two key presses came before any
    // handler was set.
    EXPECT_EQ(asked, 3);
}

TEST_F(TreeKeysStore, ANewItemOfTheMenuCreatesTheElementInTheStore)
{
    // Keeps the name editor from opening on the new node, so the element retains the catalogue
    // text "Project" and the test need not finish an edit.
    tree.OverrideDropEditing = [](QObject *, int, QString &, bool &showEditor) { showEditor = false; };
    QMenu *menu = tree.BuildDefaultPopupMenu();
    QAction *project = TQelTreeList::FindMenuItem(menu, "pmePROJECT");
    ASSERT_NE(project, nullptr);
    project->trigger();
    // Asks the store through a broker of its own, so the result shows what was really submitted
    // and not just what the tree displays. AutoSubmit, set in SetUp, makes a separate submit
    // unnecessary.
    const QStringList stored =
        childNames(brokerOf(storekinds::pebFINSYS_COMPLEXWBS).call("select2", {a, 1, 0, true}));
    EXPECT_EQ(stored, QStringList({"Project"}));
    ASSERT_EQ(tree.TopNode()->Count(), 1);
    EXPECT_EQ(tree.TopNode()->Items(0)->Strings(0), "Project");
}

TEST(TreeContextMenu, ARightClickOnTheRowsOpensTheDefaultMenu)
{
    KeyTree t;
    t.tree.UseDefaultContextMenu = true;
    t.focus(t.f);
    QWidget *viewport = t.tree.View()->viewport();
    // CellRect is in the tree's coordinates, but the event goes to the viewport and needs a
    // position in the viewport's own.
    const QPoint at = viewport->mapFrom(&t.tree, t.tree.CellRect(t.f, 0).center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    // sendEvent delivers at once, so the menu is already there when the call returns.
    QApplication::sendEvent(viewport, &event);
    ASSERT_NE(t.tree.PopupMenu(), nullptr);
    EXPECT_EQ(t.tree.PopupMenu()->objectName(), "DefaultPopupMenu");
    EXPECT_TRUE(t.tree.PopupMenu()->isVisible());
    t.tree.PopupMenu()->hide();
}
