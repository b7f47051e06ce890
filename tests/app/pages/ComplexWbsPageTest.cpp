// The complex-WBS page after a real log-on to an embedded store made in the test: loading on tab
// selection, creation from the toolbar through the creation dialog, the context menu by state, edit
// properties, "Send to QELR", shared-account association, move by drag, delete, search and a lost
// store. After each flow the store is opened afresh and exactly the expected rows have changed.
#include "tests/app/startup/LogOnFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/AssignFerrowACCFrm.h"
#include "app/ComplexWBSTree.h"
#include "app/MainFrame.h"
#include "app/ProjectCreation.h"
#include "app/tabControlMainForm.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DragManager.h"
#include "tests/support/EditorPaste.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/panels/QelPageControls.h"

namespace
{
// Presses the left button on a node's first cell and moves 10 pixels: a drag starts from there.
void pressAndMove(TQelTreeList *tree, TdxTreeListNode *node)
{
    // Mouse events go to the viewport, which is where the cells lie, so the cell's centre is
    // mapped from the tree's coordinates first.
    QWidget *viewport = tree->View()->viewport();
    const QPoint at = viewport->mapFrom(tree, tree->CellRect(node, 0).center());
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint away = at + QPoint(10, 0);
    // No button caused this event, but the left one is reported as still held down. That held
    // state is what makes it a drag and not mere hovering.
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

using Snapshot = QMap<QString, QString>;

class ComplexWbsPage : public LogOnFixture
{
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        main = std::make_unique<TMain>();
        // The program reaches its main window through the global Main; the fixture keeps the
        // ownership.
        Main = main.get();
        withStore([&](EmbeddedStore &store) {
            // Everything goes in as one transaction, parents before children, because a child
            // needs the id its parent was given.
            store.begin();
            catA = store.insertElement(storekinds::pmeFOLDER, {}, "Cat A");
            catB = store.insertElement(storekinds::pmeFOLDER, {}, "Cat B");
            // The three differ in what decides about editing: One has state 0 and no project ID,
            // Two has state 7 and Three state 1, both with a project ID. Only One can have its
            // properties edited.
            wbs1 = store.insertElement(storekinds::pmePROJECT, catA, "WBS One", {{"FS_STATE", "0"}});
            wbs2 = store.insertElement(storekinds::pmePROJECT, catA, "WBS Two",
                                       {{"FS_STATE", "7"}, {"REFERENCE_NUMBER", "PRJ-2"}});
            wbs3 = store.insertElement(storekinds::pmePROJECT, catB, "WBS Three",
                                       {{"FS_STATE", "1"}, {"REFERENCE_NUMBER", "PRJ-3"}});
            acc1 = store.insertElement(storekinds::pmeSHAREDACCOUNT, {}, "Account One", {{"FS_CODE", "SA1"}});
            store.insertElement(storekinds::pmeWORKITEM, acc1, "Item One", {{"FS_CODE", "WI1"}});
            acc2 = store.insertElement(storekinds::pmeSHAREDACCOUNT, {}, "Account Two", {{"FS_CODE", "SA2"}});
            store.insertElement(storekinds::pmeQUEUE, {}, "QELR-East", {{"FLAG", "0"}});
            store.commitTransaction();
        });
        // Starts from the hooks in force and replaces just the two choices, so a click on the
        // manager or repository row gives an answer at once instead of opening a further dialog.
        TProjectCreationHooks hooks = ProjectCreationHooks();
        hooks.ChooseProjectManager = [this](QWidget *) {
            return std::optional<TProjectCreation::TChosenManager>({adminId, "Admin User"});
        };
        hooks.ChooseRepository = [](QWidget *, const QString &) {
            return std::optional<QString>("QELR-East");
        };
        // Held in an optional so that the replacement begins here and TearDown can end it at a
        // chosen moment, before the base class is torn down.
        pickers.emplace(std::move(hooks));
        writeTestProfile();
        openDialog();
        TDialogScript script;
        ASSERT_TRUE(signIn("admin", AdminPassword));
        host = form->PageHost();
        ASSERT_NE(host, nullptr);
        page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
        ASSERT_NE(page, nullptr);
        tree = page->ComplexWBSTree->ComplexWbsTree;
        // The tests work out their click and drag points from cell and tab positions, so the
        // window has a fixed size and is shown before the first click.
        host->resize(1000, 600);
        host->show();
        QTabBar *bar = host->tabControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TtabControlMain::ComplexWBS)).center());
        ASSERT_EQ(host->ActivePage(), TtabControlMain::ComplexWBS);
        // The flag is static, shared by all trees, so a value left behind by loading or by an
        // earlier test would swallow the first focus change of this one.
        TQelTreeList::SkipNextFocusChange = false;
    }
    void TearDown() override
    {
        // The drag manager outlives the test. One that stopped between press and drop would
        // otherwise leave its drag running for the next.
        if (TDragManager::Instance().Dragging())
            TDragManager::Instance().Cancel();
        pickers.reset();
        // Letting go of the page host destroys it with its page and tree. That happens before the
        // base class is torn down, and the main window goes last.
        if (Main)
            Main->SetPageHost(nullptr);
        LogOnFixture::TearDown();
        main.reset();
    }

    // Every element of the store with its values, and every assignment.
    Snapshot snapshot() const
    {
        Snapshot out;
        withStore([&](EmbeddedStore &store) {
            // A std::function and not a plain auto lambda, because the body calls itself by name
            // for each child.
            std::function<void(const QString &)> walk = [&](const QString &parent) {
                // At the root only the four named kinds are asked for. Below it the list is empty,
                // which sets no limit on the kind: this is how the complex WBS under a category
                // are found.
                const QList<RowPtr> rows = store.children(
                    parent, parent.isEmpty() ? QList<int>{storekinds::pmeFOLDER, storekinds::pmePROJECT,
                                                          storekinds::pmeSHAREDACCOUNT, storekinds::pmeQUEUE}
                                             : QList<int>{});
                for (const RowPtr &r : rows) {
                    QStringList parts;
                    // The child count is left out because it changes on a parent whenever a child
                    // comes or goes. With it, a new complex WBS in Cat A would report Cat A as
                    // changed too.
                    for (const auto &[k, v] : r->cols)
                        if (k != u"CHILD_COUNT")
                            parts << k + u'=' + v;
                    // Sorting makes the text independent of the order of the columns, so equal
                    // rows always give equal text.
                    parts.sort();
                    const QString id = r->value("ELEMENT_ID");
                    out.insert(id, parts.join(u'|'));
                    // An assignment gets an entry of its own, keyed by complex WBS and account.
                    // Associating an account therefore shows up as a new key and not as a change
                    // of the complex WBS itself.
                    if (r->value("TYPE_ID").toInt() == storekinds::pmePROJECT)
                        for (const RowPtr &a : store.assignedAccounts(id))
                            out.insert("assign:" + id + ":" + a->value("ELEMENT_ID"), "assigned");
                    walk(id);
                }
            };
            walk(QString());
        });
        return out;
    }
    // The ids whose rows differ between two snapshots.
    static QStringList changed(const Snapshot &before, const Snapshot &after)
    {
        // Finds changed and deleted rows: a key missing from the later snapshot reads as an empty
        // text, which differs from the stored one. The second loop adds the new rows, and sorting
        // makes the result fit for comparison.
        QStringList ids;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (after.value(it.key()) != it.value())
                ids << it.key();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()))
                ids << it.key();
        ids.sort();
        return ids;
    }
    // The text "(gone)" sets a deleted element apart from one that exists with an empty value.
    QString storedValue(const QString &id, const QString &key) const
    {
        const RowPtr row = storedElement(id);
        return row ? row->value(key) : QString("(gone)");
    }

    // Returns the first node of that name, or null. Complex WBS come into reach once their
    // category is expanded, so tests call expandAll() before looking for them.
    TdxTreeListNode *nodeNamed(const QString &name) const
    {
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext())
            if (n->Strings(0) == name)
                return n;
        return nullptr;
    }
    void expandAll()
    {
        // The next node is asked for after the current one has been expanded, so children that
        // have just appeared are visited and expanded in the same pass.
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext())
            if (n->HasChildren() && !n->Expanded())
                tree->ExpandNode(n);
    }
    void focus(TdxTreeListNode *node)
    {
        // Stops the helper before a null node is used, for instance when the name passed to
        // nodeNamed was not found.
        ASSERT_NE(node, nullptr);
        tree->SetFocusedNode(node);
        // Leaves the node as the one selected row, as a plain click would, so that an action on
        // the selection does not take in rows of an earlier step.
        tree->ClearSelection();
        tree->SelectNode(node, true);
    }
    // The right button on the focused node: whether the page's menu opened.
    bool contextMenuOpens()
    {
        // Works on the focused node, so focus() has to come first.
        QWidget *viewport = tree->View()->viewport();
        const QPoint at = viewport->mapFrom(tree, tree->CellRect(tree->FocusedNode(), 0).center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        // Read before the menu is closed. Closing it here lets each call start with a closed menu,
        // so a menu from an earlier row cannot count for this one.
        const bool open = page->ComplexWBSTree->mnCW->isVisible();
        page->ComplexWBSTree->mnCW->close();
        return open;
    }
    void beginDrag(TdxTreeListNode *n)
    {
        pressAndMove(tree, n);
        ASSERT_TRUE(TDragManager::Instance().Dragging());
    }
    // The toolbar's Complex WBS button dragged onto a node, and the new node named in its editor.
    void dropNewComplexWbs(const QString &onto, const QString &name)
    {
        // The toolbar has two element buttons: index 0 is Category and index 1 is Complex WBS.
        TQelBarButton *button = page->tbComplexWBS->ElementButtons().at(1);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseMove(button, QPoint(30, 10));
        ASSERT_TRUE(TDragManager::Instance().Dragging());
        dropOn(nodeNamed(onto));
        // The drop creates the node and opens its editor, but nothing is posted here. The caller
        // does that with PostEdit, which brings up the creation dialog, so its script must be in
        // place by then.
        ASSERT_TRUE(tree->Editing());
        tree->InplaceEditor()->SetText(name);
    }
    void dropOn(TdxTreeListNode *n)
    {
        const QPoint global = tree->mapToGlobal(tree->CellRect(n, 0).center());
        // The manager learns the target and whether it accepts from the move; the drop then acts
        // on that, so the two calls belong together in this order.
        TDragManager::Instance().DragMoveOver(tree->View()->viewport(), global);
        TDragManager::Instance().DropOn(tree->View()->viewport(), global);
        // Holds for a refused drop too: whether or not anything moved, the drag is over.
        EXPECT_FALSE(TDragManager::Instance().Dragging());
    }

    std::unique_ptr<TMain> main;
    TtabControlMain *host = nullptr;
    TComplexWbsDragFrame *page = nullptr;
    TQelTreeList *tree = nullptr;
    QString catA, catB, wbs1, wbs2, wbs3, acc1, acc2;
    std::optional<TProjectCreationHooksScope> pickers;
};

} // namespace

TEST_F(ComplexWbsPage, SelectingTheTabLoadsCategoriesAndComplexWbsWithTheirStates)
{
    ASSERT_NE(nodeNamed("Cat A"), nullptr);
    ASSERT_NE(nodeNamed("Cat B"), nullptr);
    // The toolbar offers Find, Delete and Refresh All beside its two element buttons.
    for (int menu = mbFind; menu <= mbRefreshAll; ++menu) {
        QWidget *button = page->tbComplexWBS->GetMenuButton(menu);
        const bool offered = menu == mbFind || menu == mbDelete || menu == mbRefreshAll;
        // A button may exist and still be hidden, have no width or lie outside the bar. It counts
        // as offered only if it is visible and its left edge falls within the toolbar.
        EXPECT_EQ(button && button->isVisible() && button->width() > 0 && button->x() >= 0 &&
                      button->x() < page->tbComplexWBS->width(),
                  offered)
            << menu << " " << (button ? button->x() : -1) << " " << (button ? button->isVisible() : false);
    }
    // The tree starts with the categories closed, and the complex WBS looked up below lie inside
    // them.
    expandAll();
    TdxTreeListNode *two = nodeNamed("WBS Two");
    ASSERT_NE(two, nullptr);
    const int state = page->ComplexWBSTree->colFS_STATE->Index();
    EXPECT_EQ(two->Strings(state), "Do Not Synchronize");
    EXPECT_EQ(page->ComplexWBSTree->NodeStateIndex(two), 7) << "by value, not by the first matching text";
    EXPECT_EQ(nodeNamed("WBS Three")->Strings(state), "Synchronize Required");

    // A category's state cell shows no text.
    QString text = "Synchronizable";
    QPainter *painter = nullptr;
    // The image is declared before its painter, so at the end of the test the painter is destroyed
    // first, as Qt requires.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter p(&image);
    painter = &p;
    QColor colour;
    QFont font;
    Qt::Alignment alignment;
    bool done = false;
    // The handler is called directly, without a repaint. It receives the text by reference and may
    // change it, so the variable afterwards holds what would be drawn.
    tree->OnCustomDrawCell(tree, *painter, QRect(), nodeNamed("Cat A"), state, false, false, text, colour,
                           font, alignment, done);
    EXPECT_TRUE(text.isEmpty());
    // The first call has emptied the variable. Without the reset the second check could not tell
    // text that was left alone from text that was cleared.
    text = "Synchronizable";
    tree->OnCustomDrawCell(tree, *painter, QRect(), nodeNamed("WBS One"), state, false, false, text, colour,
                           font, alignment, done);
    EXPECT_EQ(text, "Synchronizable");
}

TEST_F(ComplexWbsPage, AComplexWbsDroppedFromTheToolbarIsCreatedThroughTheCreationDialog)
{
    // Fixes the current time so the stored start date can be compared exactly, as 2026-05-04
    // 09:30.
    testsupport::ScopedClock clock(QDate(2026, 5, 4), QTime(9, 30));
    const Snapshot before = snapshot();
    ASSERT_EQ(page->tbComplexWBS->ElementButtons().size(), 2u) << "Category and Complex WBS";
    TQelBarButton *button = page->tbComplexWBS->ElementButtons().at(1);
    EXPECT_EQ(button->Caption, "Complex WBS");
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(button, QPoint(30, 10));
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    dropOn(nodeNamed("Cat A"));
    ASSERT_TRUE(tree->Editing()) << "the new node is named first";
    tree->InplaceEditor()->SetText("Harbour");

    TDialogScript script;
    QString currencyShown, startShown;
    script.Interact([&](QDialog &dialog) {
        // A cast to a reference throws when the dialog is of another type, so a wrong dialog
        // cannot pass unnoticed.
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        currencyShown = creation.rowCurrency->Text();
        startShown = creation.rowStart->Text();
        // OK stays disabled until a manager and a repository have been chosen. The two calls below
        // fetch both from the pickers set up by the fixture.
        EXPECT_FALSE(creation.cmdOk->isEnabled());
        creation.rowPMEditButtonClick();
        creation.rowRepositoryEditButtonClick();
        EXPECT_TRUE(creation.cmdOk->isEnabled());
        creation.cmdOk->click();
    });
    // Posting the name is what opens the creation dialog, so the script above has to be ready. The
    // call returns once the dialog has closed.
    tree->PostEdit();
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(currencyShown, "USD");
    EXPECT_FALSE(startShown.isEmpty());

    const Snapshot after = snapshot();
    // Exactly one id also means that neither the category nor a neighbour was written to.
    const QStringList ids = changed(before, after);
    ASSERT_EQ(ids.size(), 1) << ids.join(' ').toStdString();
    const QString id = ids.first();
    EXPECT_EQ(storedValue(id, "ELEMENT_NAME"), "Harbour");
    // Dropped on the middle of a category's cell, the new node becomes a child of that category.
    EXPECT_EQ(storedValue(id, "PARENT_ID"), catA);
    EXPECT_EQ(storedValue(id, "TYPE_ID"), "1");
    EXPECT_EQ(storedValue(id, "CURRENCY_ID"), "1001");
    EXPECT_EQ(storedValue(id, "START_DT"), "2026-05-04 09:30:00.000000") << "the form the store holds";
    EXPECT_EQ(storedValue(id, "FULL_NAME"), "Admin User");
    EXPECT_EQ(storedValue(id, "TARGET_REPOSITORY"), "QELR-East");
    EXPECT_EQ(storedValue(id, "FS_STATE"), "0");
    ASSERT_NE(nodeNamed("Harbour"), nullptr);
    // The row shows names, while the store keeps the currency as an id.
    EXPECT_EQ(nodeNamed("Harbour")->Strings(page->ComplexWBSTree->colCurrency->Index()), "USD");
    EXPECT_EQ(nodeNamed("Harbour")->Strings(page->ComplexWBSTree->colPM->Index()), "Admin User");
}

TEST_F(ComplexWbsPage, AnEditorOpenedWhileTheCreationDialogIsUpPostsTheNewComplexWbsOnce)
{
    const Snapshot before = snapshot();
    // An ASSERT in the helper ends only the helper. The wrapper passes the failure on, so the test
    // stops here too.
    ASSERT_NO_FATAL_FAILURE(dropNewComplexWbs("Cat A", "Harbour"));
    TDialogScript script;
    bool reopened = false;
    script.Interact([&](QDialog &dialog) {
        // As a click on the new row does once its timer fires in the dialog's event loop.
        reopened = tree->ShowEditor();
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        creation.rowPMEditButtonClick();
        creation.rowRepositoryEditButtonClick();
        creation.cmdOk->click();
    });
    tree->PostEdit();
    // Makes sure the editor really opened while the dialog was up; if it had not, the checks below
    // would pass without having tested anything.
    EXPECT_TRUE(reopened);
    EXPECT_EQ(script.Shown().size(), 1) << "one creation dialog";
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join('\n').toStdString();
    const QStringList ids = changed(before, snapshot());
    ASSERT_EQ(ids.size(), 1) << ids.join(' ').toStdString();
    EXPECT_EQ(storedValue(ids.first(), "ELEMENT_NAME"), "Harbour");
    ASSERT_NE(nodeNamed("Harbour"), nullptr);
    // The visible row carries the id of the stored element, so the tree and the store speak of the
    // same single complex WBS.
    EXPECT_EQ(GetNodeData(nodeNamed("Harbour"))->Uid, ids.first());
}

TEST_F(ComplexWbsPage, CancellingTheCreationDialogStoresNothing)
{
    const Snapshot before = snapshot();
    focus(nodeNamed("Cat B"));
    TDialogScript script;
    script.Interact([](QDialog &dialog) { dynamic_cast<TProjectCreation &>(dialog).cmdClose->click(); });
    // The insert returns null when the creation dialog is closed without OK, so the caller can
    // tell that no node came of it.
    EXPECT_EQ(tree->InsertNewNode(nodeNamed("Cat B"), Variant("Complex WBS"), Variant(int(pmePROJECT)), false,
                                  nullptr),
              nullptr);
    EXPECT_EQ(changed(before, snapshot()), QStringList());
    // A category asks nothing.
    ASSERT_NE(
        tree->InsertNewNode(nodeNamed("Cat B"), Variant("Sub"), Variant(int(pmeFOLDER)), false, nullptr),
        nullptr);
    // The script has been counting since the cancelled attempt. Still one dialog means that the
    // category was inserted without asking.
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(changed(before, snapshot()).size(), 1);
}

// A paste into the name or the project ID drops the line end after the text and refuses an inner one
// with a beep, the editor open with its text. Each cell is reached by a click (F2 opens it when the
// click did not), Ctrl+A and Ctrl+V replace its text and Return posts it.
TEST_F(ComplexWbsPage, APastedLineEndNeverReachesTheStoreFromANameOrAProjectId)
{
    expandAll();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    // Two columns by four pastes make eight cases, all on the same complex WBS, so the value left
    // by one case is the starting point of the next.
    const struct {
        TdxTreeListColumn *column;
        const char *key;
    } columns[] = {
        {page->ComplexWBSTree->colName, "ELEMENT_NAME"},
        {page->ComplexWBSTree->colProjectID, "REFERENCE_NUMBER"},
    };
    const struct {
        QString pasted;
        QString stored; // null: refused
    } pastes[] = {{"X1\r\n", "X1"}, {"X2\n", "X2"}, {"two\r\nlines", QString()}, {"X3\r", "X3"}};
    QWidget *viewport = tree->View()->viewport();
    // Finds the row by name at each click, because the cases for the name column rename the very
    // row they work on.
    const auto click = [&](const QString &row, TdxTreeListColumn *column) {
        TdxTreeListNode *node = nodeNamed(row);
        ASSERT_NE(node, nullptr) << row.toStdString();
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          viewport->mapFrom(tree, tree->CellRect(node, column->Index()).center()));
    };
    for (const auto &col : columns)
        for (const auto &p : pastes) {
            SCOPED_TRACE((col.column->Caption + " " + p.pasted).toStdString());
            // Read from the store for each case. In the name column the first two pastes leave
            // "X1" and then "X2", the refused third must keep that "X2", and the fourth stores
            // "X3".
            const QString before = storedValue(wbs1, col.key);
            const QString name = storedValue(wbs1, "ELEMENT_NAME");
            click("WBS Three", page->ComplexWBSTree->colName); // another row first: the next click focuses
            // Waits longer than the double-click time, so the two clicks count as separate ones.
            // With Qt's usual 400 ms the wait is 450 ms.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            click(name, col.column);
            ASSERT_EQ(tree->FocusedColumn(), col.column->Index());
            // F2 is sent only when the click has not opened the editor already.
            if (!tree->Editing())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            ASSERT_TRUE(tree->Editing());
            ASSERT_NO_FATAL_FAILURE(testsupport::pasteOverAndEnd(*tree, p.pasted, p.stored.isNull(), before));
            EXPECT_EQ(storedValue(wbs1, col.key), p.stored.isNull() ? before : p.stored);
        }
}

TEST_F(ComplexWbsPage, AnEditPendingAfterASecondClickGoesWithThePageHostTheWindowLetsGoOf)
{
    expandAll();
    QWidget *viewport = tree->View()->viewport();
    const QPoint at = viewport->mapFrom(tree, tree->CellRect(nodeNamed("WBS One"), 0).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // The first click only focuses the row. The second finds it focused and starts the timer that
    // will open the editor.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // A QPointer turns null when its object is destroyed, so the test can see after the release
    // that the timer is gone, without touching freed memory.
    QPointer<QTimer> pending = tree->ClickEditTimer();
    ASSERT_TRUE(pending->isActive()) << "a second click on the focused row opens its editor a moment later";
    QStringList calls;
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    QPointer<TtabControlMain> released = host;
    // Letting go of the host deletes it together with its tree, and the tree's pending timer goes
    // with it. The calls recorded from just before show that the release itself asks nothing of
    // the store.
    Main->SetPageHost(nullptr);
    EXPECT_TRUE(released.isNull());
    EXPECT_TRUE(pending.isNull()) << "no editor opens later against whatever session then stands";
    EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
}

TEST_F(ComplexWbsPage, TheMenuFollowsTheStateAndEditPropertiesCancelDropsItsUpdates)
{
    expandAll();
    focus(nodeNamed("Cat A"));
    EXPECT_FALSE(contextMenuOpens()) << "no menu on a category";
    // The menu opens on each of the three; only the edit item depends on the state.
    const struct {
        const char *name;
        bool edit;
    } cases[] = {{"WBS One", true}, {"WBS Two", false}, {"WBS Three", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        focus(nodeNamed(c.name));
        EXPECT_TRUE(contextMenuOpens());
        // isVisible() on an action is the action's own setting, so it can still be read after
        // contextMenuOpens() has closed the menu.
        EXPECT_EQ(page->ComplexWBSTree->mnEdit->isVisible(), c.edit);
    }
    // Both conditions count. State 1 without a project ID can be edited, state 1 with one cannot,
    // and neither can state 2. WBS Three, in state 1 with PRJ-3, is the second case.
    EXPECT_TRUE(TComplexWBSTree::CanEditProperties(1, ""));
    EXPECT_FALSE(TComplexWBSTree::CanEditProperties(1, "PRJ-1"));
    EXPECT_FALSE(TComplexWBSTree::CanEditProperties(2, ""));

    // Edit, then Cancel: nothing the dialog queued reaches the store, not even with the next submit.
    const Snapshot before = snapshot();
    focus(nodeNamed("WBS One"));
    TDialogScript script;
    script.Interact([](QDialog &dialog) {
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        EXPECT_EQ(creation.ProJDetailInspRow1->Text(), "WBS One");
        // Changes something before closing, so that there is an update for the cancel to drop.
        creation.rowRepositoryEditButtonClick();
        creation.cmdClose->click();
    });
    page->ComplexWBSTree->mnEdit->trigger();
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, "Edit Complex WBS Properties");
    EXPECT_EQ(changed(before, snapshot()), QStringList());
    // Sending makes a submit of its own. If the cancelled repository choice were still queued, it
    // would be written along with the new state.
    page->ComplexWBSTree->SenttoQELR1->trigger();
    EXPECT_EQ(changed(before, snapshot()), QStringList{wbs1});
    EXPECT_EQ(storedValue(wbs1, "TARGET_REPOSITORY"), "");
    EXPECT_EQ(storedValue(wbs1, "FS_STATE"), "2");
    EXPECT_EQ(nodeNamed("WBS One")->Strings(page->ComplexWBSTree->colFS_STATE->Index()), "Pending");

    // Edit and OK: the choice is stored.
    script.Interact([](QDialog &dialog) {
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        creation.rowPMEditButtonClick();
        creation.rowRepositoryEditButtonClick();
        creation.cmdOk->click();
    });
    // Triggers the action directly, without opening the menu that decides by state whether to
    // offer it.
    page->ComplexWBSTree->mnEdit->trigger();
    EXPECT_EQ(storedValue(wbs1, "TARGET_REPOSITORY"), "QELR-East");
    EXPECT_EQ(nodeNamed("WBS One")->Strings(page->ComplexWBSTree->colRepository->Index()), "QELR-East");

    // Cells of a complex WBS past the first state cannot be edited.
    bool handled = false, editable = true;
    tree->OverrideCellEditing(tree, nodeNamed("WBS Two"), wbs2, pmePROJECT, "ELEMENT_NAME", 0, handled,
                              editable);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(editable);
}

TEST_F(ComplexWbsPage, SharedAccountsAreAssociatedAndRemovedAtOnce)
{
    expandAll();
    focus(nodeNamed("WBS One"));
    const Snapshot before = snapshot();
    TDialogScript script;
    script.Interact([&](QDialog &dialog) {
        auto &assign = dynamic_cast<TAssignFerrowACCFrm &>(dialog);
        // The upper tree lists the accounts there are to choose from, the lower one those assigned
        // to the focused complex WBS.
        TQelTreeList *upper = assign.SharedFerrowAccTree1->SharedFerrowAccTree;
        TQelTreeList *lower = assign.SharedFerrowAccTree2->SharedFerrowAccTree;
        ASSERT_EQ(upper->Count(), 2);
        EXPECT_EQ(lower->Count(), 0);
        upper->SetFocusedNode(upper->Items(0));
        assign.btnAdd->click();
        ASSERT_EQ(lower->Count(), 1);
        EXPECT_EQ(lower->Items(0)->Strings(0), "Account One");
        // The same account again: 300015, nothing added.
        assign.btnAdd->click();
        EXPECT_EQ(lower->Count(), 1);
        // Remove without a focused node: 300008.
        lower->SetFocusedNode(nullptr);
        assign.btnRemove->click();
        upper->SetFocusedNode(upper->Items(1));
        // Adds the second account so that there is one to take away again below, while the first
        // stays assigned.
        assign.btnAdd->click();
        EXPECT_EQ(lower->Count(), 2);
        // Removing a work item below removes its whole account.
        TdxTreeListNode *second = lower->Items(1);
        lower->ExpandNode(second);
        // With a work item present, the focus goes to the child, to show that Remove acts on the
        // account above it. An account without items is focused itself.
        lower->SetFocusedNode(second->Count() > 0 ? second->Items(0) : second);
        assign.btnRemove->click();
        EXPECT_EQ(lower->Count(), 1);
        assign.cmdOk->click();
    });
    // One answer for each of the two messages, 300015 for the repeated account and 300008 for the
    // missing focus, in the order the steps cause them.
    script.Press("OK").Press("OK");
    page->ComplexWBSTree->AssociateAccount1->trigger();
    QStringList codes;
    for (const TDialogRequest &r : script.Shown())
        codes << r.Title;
    EXPECT_EQ(codes, (QStringList{"Select Shared Ferrow Account", "300015", "300008"}));
    // The second account was added and removed again, so it leaves no difference. What remains is
    // the one assignment of Account One, and the row of the complex WBS is untouched.
    EXPECT_EQ(changed(before, snapshot()), QStringList{"assign:" + wbs1 + ":" + acc1});
}

TEST_F(ComplexWbsPage, AComplexWbsDraggedOntoAnotherCategoryMovesThereAndDeleteRemovesIt)
{
    expandAll();
    Snapshot before = snapshot();
    beginDrag(nodeNamed("WBS One"));
    dropOn(nodeNamed("Cat B"));
    // Only the moved row changes. The two categories do not appear because the snapshot leaves out
    // their child counts.
    EXPECT_EQ(changed(before, snapshot()), QStringList{wbs1});
    EXPECT_EQ(storedValue(wbs1, "PARENT_ID"), catB);
    ASSERT_NE(nodeNamed("WBS One"), nullptr);
    EXPECT_EQ(nodeNamed("WBS One")->Parent(), nodeNamed("Cat B"));

    // A complex WBS is no place for a category.
    before = snapshot();
    beginDrag(nodeNamed("Cat A"));
    dropOn(nodeNamed("WBS Three"));
    EXPECT_EQ(changed(before, snapshot()), QStringList());

    // Delete from the toolbar after the question.
    focus(nodeNamed("WBS Two"));
    TDialogScript script;
    script.Press("Yes");
    // Delete works on the focused node and asks first; the "Yes" is waiting in the script.
    page->tbComplexWBS->GetMenuButton(mbDelete)->click();
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(changed(before, snapshot()), QStringList{wbs2});
    EXPECT_EQ(storedValue(wbs2, "ELEMENT_NAME"), "(gone)");
    EXPECT_EQ(nodeNamed("WBS Two"), nullptr);
}

TEST_F(ComplexWbsPage, TheToolbarSearchLoadsTheMatchesOnceAndRefreshShowsAllAgain)
{
    focus(nodeNamed("Cat A"));
    page->tbComplexWBS->GetMenuButton(mbFind)->click();
    TQelQuickEdit *search = page->tbComplexWBS->QuickEditWindow();
    ASSERT_NE(search, nullptr);
    search->KeywordSearch()->setCurrentIndex(2);
    search->NameBox()->setText("WBS Three");
    search->OkButton()->click();
    QStringList top;
    for (int i = 0; i < tree->Count(); ++i)
        top << tree->Items(i)->Strings(0);
    // The match stands at the top level by itself, without the category it belongs to.
    EXPECT_EQ(top, QStringList{"WBS Three"});
    // The search text is used for one load and then cleared, so the reload below lists the
    // categories again instead of repeating the search.
    EXPECT_TRUE(page->ComplexWBSTree->SearchName.isEmpty());
    page->ReloadTree();
    top.clear();
    for (int i = 0; i < tree->Count(); ++i)
        top << tree->Items(i)->Strings(0);
    EXPECT_EQ(top, (QStringList{"Cat A", "Cat B"}));
}

TEST_F(ComplexWbsPage, ALostStoreDuringSendToQelrShowsItsMessageAndChangesNothing)
{
    expandAll();
    focus(nodeNamed("WBS One"));
    const Snapshot before = snapshot();
    TDialogScript script;
    script.Press("OK");
    // Armed last, after the snapshot has read the store, so that the failure meets the first
    // request of the action.
    BrokerTestHooks::FailNextRequest();
    page->ComplexWBSTree->SenttoQELR1->trigger();
    ASSERT_EQ(script.Shown().size(), 1);
    const QString title = script.Shown().first().Title;
    // Either of the two numbers will do; what matters is that one message appears and the store
    // stays as it was.
    EXPECT_TRUE(title == "300074" || title == "100012") << title.toStdString();
    EXPECT_EQ(changed(before, snapshot()), QStringList());
    EXPECT_EQ(storedValue(wbs1, "FS_STATE"), "0");
}

TEST_F(ComplexWbsPage, TheAccountDialogSearchesOnceByKeywordAndTakesAccountsDroppedBelow)
{
    expandAll();
    focus(nodeNamed("WBS Three"));
    TDialogScript script;
    QStringList afterSearch, afterReload, below;
    script.Interact([&](QDialog &dialog) {
        auto &assign = dynamic_cast<TAssignFerrowACCFrm &>(dialog);
        TQelTreeList *upper = assign.SharedFerrowAccTree1->SharedFerrowAccTree;
        TQelTreeList *lower = assign.SharedFerrowAccTree2->SharedFerrowAccTree;
        // Lists the top-level rows only, so work items below an account do not appear.
        const auto names = [](TQelTreeList *t) {
            QStringList out;
            for (int i = 0; i < t->Count(); ++i)
                out << t->Items(i)->Strings(0);
            return out;
        };
        // "Words must start with the following" and "Tw" find Account Two only; the reload finds both.
        assign.cboKeywordSearch->setCurrentIndex(5);
        assign.edSearchString->setText("Tw");
        assign.QelButton2->click();
        afterSearch = names(upper);
        assign.QelSpeedButton1->click();
        afterReload = names(upper);

        // Account One by Add, then Account Two dragged onto the lower tree.
        upper->SetFocusedNode(upper->Items(0));
        assign.btnAdd->click();
        ASSERT_EQ(lower->Count(), 1);
        pressAndMove(upper, upper->Items(1));
        EXPECT_TRUE(TDragManager::Instance().Dragging());
        // Aims at a row that is already there, so this is a drop onto an assigned account. The
        // drop onto an empty tree has a test of its own.
        const QPoint target = lower->mapToGlobal(lower->CellRect(lower->Items(0), 0).center());
        TDragManager::Instance().DragMoveOver(lower->View()->viewport(), target);
        TDragManager::Instance().DropOn(lower->View()->viewport(), target);
        // Copied out while the dialog is open, as its trees are there to be read only until it
        // closes.
        below = names(lower);
        assign.cmdOk->click();
    });
    page->ComplexWBSTree->AssociateAccount1->trigger();
    EXPECT_EQ(afterSearch, QStringList{"Account Two"});
    EXPECT_EQ(afterReload, (QStringList{"Account One", "Account Two"}));
    EXPECT_EQ(below, (QStringList{"Account One", "Account Two"}));
    QStringList assigned;
    for (const RowPtr &r : withStore([&](EmbeddedStore &store) { return store.assignedAccounts(wbs3); }))
        assigned << r->value("ELEMENT_NAME");
    // Only which accounts are assigned matters here, so sorting takes the store's order out of the
    // comparison.
    assigned.sort();
    EXPECT_EQ(assigned, (QStringList{"Account One", "Account Two"}));
}

TEST_F(ComplexWbsPage, ALostStoreWhileAnAccountIsAddedAssignsNothingAndTheDialogGoesOn)
{
    expandAll();
    focus(nodeNamed("WBS One"));
    const Snapshot before = snapshot();
    TDialogScript script;
    int lowerAfter = -1;
    script.Interact([&](QDialog &dialog) {
        auto &assign = dynamic_cast<TAssignFerrowACCFrm &>(dialog);
        TQelTreeList *upper = assign.SharedFerrowAccTree1->SharedFerrowAccTree;
        upper->SetFocusedNode(upper->Items(0));
        // Armed after the upper tree has been filled and focused, so the failure meets the adding
        // and not the opening of the dialog.
        BrokerTestHooks::FailNextRequest();
        assign.btnAdd->click();
        // Read straight after the failed Add: the account must not show as assigned when the store
        // did not take it.
        lowerAfter = assign.SharedFerrowAccTree2->SharedFerrowAccTree->Count();
        EXPECT_TRUE(assign.isEnabled()) << "the dialog is usable again";
        assign.cmdOk->click();
    });
    script.Press("OK").Press("OK");
    page->ComplexWBSTree->AssociateAccount1->trigger();
    QStringList codes;
    for (const TDialogRequest &r : script.Shown())
        codes << r.Title;
    // At least the dialog itself and one message. The message is then looked for at any position
    // in the list.
    ASSERT_GE(codes.size(), 2);
    EXPECT_TRUE(codes.contains("100012") || codes.contains("300074")) << codes.join(' ').toStdString();
    EXPECT_EQ(lowerAfter, 0);
    EXPECT_EQ(changed(before, snapshot()), QStringList());
}

TEST_F(ComplexWbsPage, ANameOfTheCreationDialogIsStoredWholeUpTo240BytesAndRefusedPastThem)
{
    const QString atLimit = QString(120, QChar(0xE9)); // 240 bytes in UTF-8
    const QString pastLimit = atLimit + u'a';          // 241 bytes
    // The name past the limit goes first. Each pass takes its own snapshot, so the result of one
    // does not count in the other.
    for (const QString &name : {pastLimit, atLimit}) {
        SCOPED_TRACE(name.size());
        const Snapshot before = snapshot();
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            auto &creation = dynamic_cast<TProjectCreation &>(dialog);
            creation.ProJDetailInspRow1->SetText(name);
            // Reports the row as edited, as the end of a user's edit would, since the text was set
            // by code. The qualified name picks the member of the base class.
            creation.ProJDetailInsp->TCustomdxInspector::OnEdited(
                creation.ProJDetailInsp, creation.ProJDetailInspRow1->Node(), creation.ProJDetailInspRow1);
            creation.rowPMEditButtonClick();
            creation.rowRepositoryEditButtonClick();
            creation.cmdOk->click();
        });
        // Only the name that is too long brings up a message, so only that pass needs an answer
        // for one.
        if (name == pastLimit)
            script.Press("OK");
        tree->InsertNewNode(nodeNamed("Cat B"), Variant("Complex WBS"), Variant(int(pmePROJECT)), false,
                            nullptr);
        const QStringList ids = changed(before, snapshot());
        if (name == pastLimit) {
            // The creation dialog and the message. The accepted name of 120 characters is then
            // stored whole, which shows that the limit counts bytes and includes 240 itself.
            ASSERT_EQ(script.Shown().size(), 2);
            EXPECT_EQ(script.Shown().last().Title, "100011");
            EXPECT_EQ(ids, QStringList()) << "nothing stored, not even a cut name";
        } else {
            ASSERT_EQ(ids.size(), 1);
            EXPECT_EQ(storedValue(ids.first(), "ELEMENT_NAME"), atLimit);
        }
    }
}

TEST_F(ComplexWbsPage, ARowMenuPickAfterCreatingEditingMovingAndAssociatingReachesTheStore)
{
    testsupport::ScopedClock clock(QDate(2026, 5, 4), QTime(9, 30));
    // A new complex WBS from the toolbar, named and created through its dialog.
    ASSERT_NO_FATAL_FAILURE(dropNewComplexWbs("Cat A", "Harbour"));
    TDialogScript script;
    // Serves both for creating and for editing, because the same form class is used for the two;
    // only the title tells them apart.
    const auto fillAndOk = [](QDialog &dialog) {
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        creation.rowPMEditButtonClick();
        creation.rowRepositoryEditButtonClick();
        QTest::mouseClick(creation.cmdOk, Qt::LeftButton);
    };
    script.Interact(fillAndOk);
    tree->PostEdit();
    ASSERT_NE(nodeNamed("Harbour"), nullptr);

    QWidget *viewport = tree->View()->viewport();
    const auto rowPoint = [&](const QString &name) {
        return viewport->mapFrom(tree, tree->CellRect(nodeNamed(name), 0).center());
    };
    // The row menu, opened by the right button, and one of its items clicked with the mouse.
    const auto pick = [&](const QString &row, QAction *item) {
        const QPoint at = rowPoint(row);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        // A right click sent to a widget by QTest brings no context menu event with it, so the
        // event is sent separately at the same point.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &menuEvent);
        QMenu *menu = page->ComplexWBSTree->mnCW;
        ASSERT_TRUE(menu->isVisible());
        // Clicks the place in the menu where the item is drawn, so an item that is not shown
        // cannot be picked.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    };
    script.Interact(fillAndOk);
    pick("Harbour", page->ComplexWBSTree->mnEdit);

    // Moved onto the other category.
    beginDrag(nodeNamed("Harbour"));
    dropOn(nodeNamed("Cat B"));
    // The moved node may lie in a closed category after the drop, where it would not be found.
    expandAll();
    ASSERT_NE(nodeNamed("Harbour"), nullptr);
    // The store gave out this id at creation. It is read from the node so that the later checks do
    // not depend on the name.
    const QString harbour = GetNodeData(nodeNamed("Harbour"))->Uid;
    EXPECT_EQ(storedValue(harbour, "PARENT_ID"), catB);

    // Associate: search, Add, Add again (300015), Remove, Add the same again, Close.
    script.Interact([&](QDialog &dialog) {
        auto &assign = dynamic_cast<TAssignFerrowACCFrm &>(dialog);
        TQelTreeList *upper = assign.SharedFerrowAccTree1->SharedFerrowAccTree;
        TQelTreeList *lower = assign.SharedFerrowAccTree2->SharedFerrowAccTree;
        QTest::keyClicks(assign.edSearchString, "Account");
        QTest::keyClick(assign.edSearchString, Qt::Key_Return);
        ASSERT_GE(upper->Count(), 1);
        QWidget *upperView = upper->View()->viewport();
        QTest::mouseClick(upperView, Qt::LeftButton, {},
                          upperView->mapFrom(upper, upper->CellRect(upper->Items(0), 0).center()));
        QTest::mouseClick(assign.btnAdd, Qt::LeftButton);
        // The second click repeats the Add for the account that is still focused; the message it
        // causes is answered by the "OK" queued below.
        QTest::mouseClick(assign.btnAdd, Qt::LeftButton);
        ASSERT_EQ(lower->Count(), 1);
        QWidget *lowerView = lower->View()->viewport();
        QTest::mouseClick(lowerView, Qt::LeftButton, {},
                          lowerView->mapFrom(lower, lower->CellRect(lower->Items(0), 0).center()));
        QTest::mouseClick(assign.btnRemove, Qt::LeftButton);
        EXPECT_EQ(lower->Count(), 0);
        // Adding works again after the Remove, which shows that the refusal depends on what is
        // assigned now and not on what was added before.
        QTest::mouseClick(assign.btnAdd, Qt::LeftButton);
        EXPECT_EQ(lower->Count(), 1);
        QTest::mouseClick(assign.cmdOk, Qt::LeftButton);
    });
    script.Press("OK"); // 300015
    pick("Harbour", page->ComplexWBSTree->AssociateAccount1);
    // Three Adds went through or were tried and one Remove came between them; exactly one
    // assignment is left.
    ASSERT_EQ(withStore([&](EmbeddedStore &store) { return store.assignedAccounts(harbour); }).size(), 1);

    pick("Harbour", page->ComplexWBSTree->SenttoQELR1);
    EXPECT_EQ(storedValue(harbour, "FS_STATE"), "2");
    ASSERT_NE(nodeNamed("Harbour"), nullptr);
    EXPECT_EQ(nodeNamed("Harbour")->Strings(page->ComplexWBSTree->colFS_STATE->Index()), "Pending");
    QStringList codes;
    for (const TDialogRequest &r : script.Shown())
        codes << r.Title;
    // The titles of the whole run in order. Sending adds none, so it went through without a
    // question or a message.
    EXPECT_EQ(codes, (QStringList{"ComplexWBS Creation Form", "Edit Complex WBS Properties",
                                  "Select Shared Ferrow Account", "300015"}));
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join('\n').toStdString();
}

TEST_F(ComplexWbsPage, AnAccountDroppedOnTheEmptyAssignedTreeIsAssigned)
{
    expandAll();
    focus(nodeNamed("WBS Three"));
    TDialogScript script;
    QStringList below;
    script.Interact([&](QDialog &dialog) {
        auto &assign = dynamic_cast<TAssignFerrowACCFrm &>(dialog);
        TQelTreeList *upper = assign.SharedFerrowAccTree1->SharedFerrowAccTree;
        TQelTreeList *lower = assign.SharedFerrowAccTree2->SharedFerrowAccTree;
        // The empty tree is the point of the test: there is no row to drop on.
        ASSERT_EQ(lower->Count(), 0);
        pressAndMove(upper, upper->Items(1));
        ASSERT_TRUE(TDragManager::Instance().Dragging());
        // With no cell to aim at, the middle of the widget is used.
        const QPoint target = lower->mapToGlobal(QPoint(lower->width() / 2, lower->height() / 2));
        TDragManager::Instance().DragMoveOver(lower->View()->viewport(), target);
        // Whether the target takes the drop is settled by the move, so it can be checked before
        // the drop is made.
        EXPECT_TRUE(TDragManager::Instance().Accepted());
        TDragManager::Instance().DropOn(lower->View()->viewport(), target);
        for (int i = 0; i < lower->Count(); ++i)
            below << lower->Items(i)->Strings(0);
        assign.cmdOk->click();
    });
    page->ComplexWBSTree->AssociateAccount1->trigger();
    EXPECT_EQ(below, QStringList{"Account Two"});
    QStringList assigned;
    for (const RowPtr &r : withStore([&](EmbeddedStore &store) { return store.assignedAccounts(wbs3); }))
        assigned << r->value("ELEMENT_NAME");
    EXPECT_EQ(assigned, QStringList{"Account Two"});
}

TEST_F(ComplexWbsPage, TheFindBarTakesItsOwnLineAboveTheTree)
{
    // Lets pending layout work finish, so the position noted next is a settled one and a later
    // difference comes from the find bar.
    QApplication::processEvents();
    const QRect before = page->ComplexWBSTree->geometry();
    page->tbComplexWBS->GetMenuButton(mbFind)->click();
    TQelQuickEdit *search = page->tbComplexWBS->QuickEditWindow();
    ASSERT_NE(search, nullptr);
    // The layout follows the click with a delay, so the test waits for the tree to move instead of
    // reading its position at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(page->ComplexWBSTree->geometry() != before); }));
    const QRect bar = search->geometry();
    const QRect treeArea = page->ComplexWBSTree->geometry();
    EXPECT_GT(bar.height(), 10);
    // QRect::bottom() is the last line inside the rectangle. A toolbar 30 pixels high at the top
    // ends at 29, and a bar starting at 30 lies directly under it.
    EXPECT_GE(bar.top(), page->tbComplexWBS->geometry().bottom()) << "under the toolbar";
    EXPECT_LE(bar.bottom(), treeArea.top()) << "the tree's header and first row stay uncovered";
    // A hidden bar gives the tree its room back.
    search->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page->ComplexWBSTree->geometry()) == (before); }));
}

TEST_F(ComplexWbsPage, AComplexWbsDroppedBesideAnotherIsMovedBeforeIt)
{
    expandAll();
    QStringList calls;
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    // The observer writes into calls, so it must be removed before that list is destroyed.
    // Declared after it, the guard runs first, also when an ASSERT ends the test.
    const auto stopObserving = qScopeGuard([] { BrokerTestHooks::ObserveCalls({}); });
    TQelBarButton *button = page->tbComplexWBS->ElementButtons().at(1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(button, QPoint(30, 10));
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    // Onto the icon of "WBS One": a sibling drop.
    TdxTreeListNode *target = nodeNamed("WBS One");
    const QRect cell = tree->CellRect(target, 0);
    // Three pixels from the cell's left edge is on the icon. The place within the cell decides:
    // dropOn() uses the middle and makes a child, this point makes a sibling.
    const QPoint onIcon = tree->mapToGlobal(QPoint(cell.left() + 3, cell.center().y()));
    TDragManager::Instance().DragMoveOver(tree->View()->viewport(), onIcon);
    TDragManager::Instance().DropOn(tree->View()->viewport(), onIcon);
    ASSERT_TRUE(tree->Editing()) << "the new node is named first";
    tree->InplaceEditor()->SetText("Pier");
    TDialogScript script;
    script.Interact([&](QDialog &dialog) {
        auto &creation = dynamic_cast<TProjectCreation &>(dialog);
        creation.rowPMEditButtonClick();
        creation.rowRepositoryEditButtonClick();
        creation.cmdOk->click();
    });
    // Forgets the calls made so far, so that the "Move" looked for below comes from storing the
    // new node.
    calls.clear();
    tree->PostEdit();
    // The new element takes its place before its sibling through a move in the store, so the order
    // is stored and not just shown on the screen.
    EXPECT_TRUE(calls.contains("Move")) << calls.join(' ').toStdString();
    TdxTreeListNode *pier = nodeNamed("Pier");
    ASSERT_NE(pier, nullptr);
    EXPECT_EQ(pier->GetNextSibling(), nodeNamed("WBS One")) << "before the node it was dropped on";
    const RowPtr stored = storedElement(GetNodeData(pier)->Uid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("PARENT_ID"), catA) << "beside the target, under its parent";
    EXPECT_EQ(storedValue(wbs1, "PARENT_ID"), catA);
}

TEST_F(ComplexWbsPage, TheFindBarMarksTheBestMatchAndClosingItShowsTheWholeTreeAgain)
{
    const auto topNames = [this] {
        QStringList top;
        for (int i = 0; i < tree->Count(); ++i)
            top << tree->Items(i)->Strings(0);
        return top;
    };
    // Both ways of closing must have the same effect: the bar goes, the Find button comes up again
    // and the whole tree returns.
    const struct {
        const char *name;
        bool byEscape;
    } closings[] = {{"Escape in the name box", true}, {"the Find button", false}};
    for (const auto &c : closings) {
        SCOPED_TRACE(c.name);
        focus(nodeNamed("Cat A"));
        TQelBarMenuButton *find = page->tbComplexWBS->GetMenuButton(mbFind);
        find->click();
        TQelQuickEdit *search = page->tbComplexWBS->QuickEditWindow();
        ASSERT_NE(search, nullptr);
        // Checked and not set: the expected list below depends on the bar starting with this
        // choice.
        ASSERT_EQ(search->KeywordSearch()->currentIndex(), 1) << "\"With some of the search strings\"";
        // Typed in lower case while the names are in upper and mixed case, so the matches also
        // show that case does not count.
        QTest::keyClicks(search->NameBox(), "wbs three");
        QTest::keyClick(search->NameBox(), Qt::Key_Return);
        // Every name with one of the words is listed; the one with all of them is marked.
        EXPECT_EQ(topNames(), (QStringList{"WBS One", "WBS Two", "WBS Three"}));
        ASSERT_NE(tree->FocusedNode(), nullptr);
        EXPECT_EQ(tree->FocusedNode()->Strings(0), "WBS Three");
        EXPECT_TRUE(tree->FocusedNode()->Selected());

        // Watches the bar itself. The toolbar forgets it at once, while the object may be deleted
        // a little later, hence the wait below.
        QPointer<TQelQuickEdit> bar = search;
        if (c.byEscape)
            QTest::keyClick(search->NameBox(), Qt::Key_Escape);
        else
            find->click();
        EXPECT_EQ(page->tbComplexWBS->QuickEditWindow(), nullptr);
        EXPECT_FALSE(find->Down());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(bar.isNull()); }));
        EXPECT_EQ(topNames(), (QStringList{"Cat A", "Cat B"})) << "the whole tree again";
    }
    // Closing a bar that searched nothing leaves the tree as it is: no reload.
    expandAll();
    focus(nodeNamed("WBS Two"));
    page->tbComplexWBS->GetMenuButton(mbFind)->click();
    ASSERT_NE(page->tbComplexWBS->QuickEditWindow(), nullptr);
    QStringList calls;
    // Starts after the bar has been opened, so only calls made by closing it are recorded.
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    QTest::keyClick(page->tbComplexWBS->QuickEditWindow()->NameBox(), Qt::Key_Escape);
    EXPECT_EQ(page->tbComplexWBS->QuickEditWindow(), nullptr);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
    // A reload would have built the tree anew; the focus still being on the same row is a second
    // sign that none took place.
    EXPECT_EQ(tree->FocusedNode(), nodeNamed("WBS Two"));
}

TEST_F(ComplexWbsPage, TheBestMatchIsTheWholeNameThenTheMostWordsThenTheFirst)
{
    // The complex WBS have to be in the tree to be compared, so the categories are opened first.
    expandAll();
    // Extra blanks, case and the order of words do not matter. "x wbs three" finds two of its
    // words in WBS Three and one in the others, so the most words win. "WBS" finds one word in all
    // three, and the first, WBS One, is taken.
    const struct {
        const char *text;
        const char *best; // nullptr: none
    } cases[] = {
        {"WBS Two", "WBS Two"},       {"  wbs   two ", "WBS Two"},
        {"two wbs", "WBS Two"},       {"WBS", "WBS One"},
        {"x wbs three", "WBS Three"}, {"Cat", "Cat A"},
        {"nothing here", nullptr},    {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TdxTreeListNode *best = page->BestMatch(c.text);
        // With no match the node is null and so is the expected name; both sides then become a
        // null string and compare equal.
        EXPECT_EQ(best ? best->Strings(0) : QString(), c.best ? QString(c.best) : QString());
    }
}
