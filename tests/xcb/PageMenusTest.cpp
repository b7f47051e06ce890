// The row and header menus of the pages on a real X server: each opened, closed and opened again with
// the mouse, as a user does, and a menu pick followed by the next menu. The headless platform delivers
// no event to a freed popup or editor, so these run on Qt's X11 platform only.
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "app/AssignFerrowACCFrm.h"
#include "app/ComplexWBSTree.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/XMLMessagePivot.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/xcb/PagesOnScreen.h"
#include "tests/xcb/RealMouse.h"
#include "treelist/QelTreeList.h"
#include "ui/panels/QelPageControls.h"

namespace
{
// Works on the real pages, filled with one category holding two elements. The helpers turn a tab,
// a row or a header into a mouse click and wait for the popup to appear or go, so the tests can
// repeat the same open and close cycle.
class PageMenus : public PagesOnScreen
{
protected:
    void SetUp() override
    {
        // The elements are added before openPages(), so the pages find them when they load. The
        // uid of the first is kept for checks against the store.
        PagesOnScreen::SetUp();
        const QString category = addElement(storekinds::pmeFOLDER, {}, "Category 1");
        wbs001 = addElement(storekinds::pmePROJECT, category, "Complex WBS 001", {{"FS_STATE", "0"}});
        addElement(storekinds::pmePROJECT, category, "Complex WBS 002", {{"FS_STATE", "1"}});
        openPages();
    }
    void selectPage(TtabControlMain::TPage page)
    {
        QTabBar *bar = host->tabControl->tabBar();
        // The enum value serves as the tab index, so the order of TPage must match the order of
        // the tabs. The ASSERT that follows catches a mismatch.
        realmouse::click(bar, bar->tabRect(int(page)).center());
        ASSERT_EQ(host->ActivePage(), page);
    }
    static QPoint cellCentre(TCustomdxTreeList *tree, TdxTreeListNode *node)
    {
        // CellRect() answers in tree coordinates while clicks go to the viewport, hence the
        // mapping. The node must not be null.
        return tree->View()->viewport()->mapFrom(tree, tree->CellRect(node, 0).center());
    }
    // The right button on a point of the widget: the popup that opened, or none.
    static QWidget *rightClick(QWidget *widget, const QPoint &at)
    {
        // The popup is returned still open, and the caller has to close it. Null means none
        // appeared before the wait ran out, which the callers' comparison with the expected menu
        // reports.
        realmouse::click(widget, at, Qt::RightButton);
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            return nullptr;
        return QApplication::activePopupWidget();
    }
    static bool closedByEscape(QWidget *popup)
    {
        // The popup may be deleted as it closes, so it is watched through a QPointer: gone or
        // hidden both count as closed, provided no other popup is left open.
        QPointer<QWidget> guard = popup;
        realmouse::escapePopup();
        return QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }) &&
               !QApplication::activePopupWidget();
    }

    QString wbs001;
};

} // namespace

TEST_F(PageMenus, TheComplexWbsRowMenuOpensAgainAfterEscapeAndAfterAPick)
{
    selectPage(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TQelTreeList *tree = page->ComplexWBSTree->ComplexWbsTree;
    QWidget *viewport = tree->View()->viewport();
    TdxTreeListNode *category = nodeNamed(tree, "Category 1");
    ASSERT_NE(category, nullptr);
    // The rows under the category are looked up only after it has been expanded.
    tree->ExpandNode(category);
    ASSERT_NE(nodeNamed(tree, "Complex WBS 001"), nullptr);

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // The row and its position are looked up anew in each round, so nothing is carried over
        // from before the last menu.
        const QPoint at = cellCentre(tree, nodeNamed(tree, "Complex WBS 001"));
        realmouse::click(viewport, at);
        // Lets whatever the single click starts with a delay, such as an editor, happen before the
        // right click. The later rounds leave this wait out, so there the right click follows the
        // left one directly.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QWidget *menu = rightClick(viewport, at);
        ASSERT_EQ(menu, page->ComplexWBSTree->mnCW);
        ASSERT_TRUE(closedByEscape(menu));
    }

    // A pick from the menu, the dialog closed, and the next menu.
    int shown = 0;
    TDialogScript script;
    script.OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    // The handler runs for a dialog while it is open and clicks its button with the real mouse, so
    // it waits until the dialog is exposed. Its ASSERTs leave only the handler, and `shown` counts
    // the calls.
    script.Interact([&shown](QDialog &dialog) {
        ++shown;
        auto *accounts = dynamic_cast<TAssignFerrowACCFrm *>(&dialog);
        ASSERT_NE(accounts, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(accounts));
        QPushButton *close = accounts->cmdOk; // "Close"
        ASSERT_TRUE(close->isVisible());
        realmouse::click(close, close->rect().center());
    });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QPoint at = cellCentre(tree, nodeNamed(tree, "Complex WBS 001"));
        realmouse::click(viewport, at);
        QWidget *menu = rightClick(viewport, at);
        ASSERT_EQ(menu, page->ComplexWBSTree->mnCW);
        auto *mnu = static_cast<QMenu *>(menu);
        const QRect item = mnu->actionGeometry(page->ComplexWBSTree->AssociateAccount1);
        // The first round picks the item and so opens the dialog; the second only proves that the
        // menu opens again and closes it with Escape. That is why `shown` ends at 1.
        if (round == 1)
            realmouse::click(mnu, item.center());
        else
            ASSERT_TRUE(closedByEscape(menu));
        QTest::qWait(50);
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(PageMenus, TheXmlRowMenuAndTheTreeHeaderMenusOpenAgainAfterEscape)
{
    selectPage(TtabControlMain::XMLMessageHandler);
    auto *xml = dynamic_cast<TXMLMessagePivot *>(host->XMLMessagePivot);
    ASSERT_NE(xml, nullptr);
    TXMLMessageGrid *grid = xml->XMLMessagePivot;
    // Items(0) below needs at least one row.
    ASSERT_GT(grid->Count(), 0);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QPoint at = cellCentre(grid, grid->Items(0));
        realmouse::click(grid->View()->viewport(), at);
        QWidget *menu = rightClick(grid->View()->viewport(), at);
        ASSERT_EQ(menu, xml->menuXMLMesssageHandler);
        ASSERT_TRUE(closedByEscape(menu));
    }

    selectPage(TtabControlMain::EmployeesFiltering);
    auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    ASSERT_NE(employees, nullptr);
    TQelTreeList *tree = employees->EmployeeFilteringTree->EmployeeFilterTree;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        QWidget *header = tree->View()->header();
        // A point near the left end of the header, at half its height.
        QWidget *menu = rightClick(header, QPoint(20, header->height() / 2));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, tree->HeaderMenu());
        ASSERT_TRUE(closedByEscape(menu));
    }
}

TEST_F(PageMenus, AHeaderDraggedToTheXmlGroupPanelIsShownUnderThePointerAndGroups)
{
    selectPage(TtabControlMain::XMLMessageHandler);
    auto *xml = dynamic_cast<TXMLMessagePivot *>(host->XMLMessagePivot);
    ASSERT_NE(xml, nullptr);
    TXMLMessageGrid *grid = xml->XMLMessagePivot;
    QWidget *panel = grid->GroupPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(grid->GroupColumns().empty());
    TdxTreeListHeader *header = grid->Header();
    QWidget *viewport = header->viewport();
    // Takes the leftmost visible column, whose index is also what the grouping must hold at the
    // end.
    const int column = grid->VisibleColumnOrder().front();
    const QRect own = grid->ColumnHeaderRect(column);
    const QPoint pressed = viewport->mapFrom(grid, own.center());

    realmouse::press(viewport, pressed);
    // Twelve pixels sideways are enough to start the drag but stay in the header row, where no
    // separate drag image is expected yet.
    realmouse::move(viewport, pressed + QPoint(12, 0));
    ASSERT_TRUE(header->Dragging());
    EXPECT_EQ(header->findChild<QWidget *>("HeaderDragImage"), nullptr) << "on its row the header shows it";
    const QPoint overPanel = panel->rect().center();
    const QPoint global = panel->mapToGlobal(overPanel);
    // The pointer is over the panel, but the move is still sent to the header's viewport, as the
    // widget that took the press keeps the mouse until the release. The point is therefore
    // converted from the panel through global coordinates.
    realmouse::move(viewport, viewport->mapFromGlobal(global));
    auto *image = header->findChild<QWidget *>("HeaderDragImage");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    // The geometry is compared with global points, which works because the image is a window of
    // its own. It must have followed the pointer and no longer cover the place of the press.
    EXPECT_TRUE(image->geometry().contains(global)) << "under the pointer";
    EXPECT_FALSE(image->geometry().contains(viewport->mapToGlobal(pressed)));
    realmouse::release(viewport, viewport->mapFromGlobal(global));
    EXPECT_EQ(grid->GroupColumns(), std::vector<int>{column});
    EXPECT_EQ(header->findChild<QWidget *>("HeaderDragImage"), nullptr);
}

TEST_F(PageMenus, TheFirstDeleteAfterSendToQelrFromTheMenuAsksAndRemovesTheRow)
{
    selectPage(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TQelTreeList *tree = page->ComplexWBSTree->ComplexWbsTree;
    QWidget *viewport = tree->View()->viewport();
    tree->ExpandNode(nodeNamed(tree, "Category 1"));
    const QPoint at = cellCentre(tree, nodeNamed(tree, "Complex WBS 001"));
    realmouse::click(viewport, at);
    // With no popup the cast gives null, and the ASSERT below stops the test before the menu is
    // used.
    auto *menu = qobject_cast<QMenu *>(rightClick(viewport, at));
    ASSERT_EQ(menu, page->ComplexWBSTree->mnCW);
    realmouse::click(menu, menu->actionGeometry(page->ComplexWBSTree->SenttoQELR1).center());
    // The pick is complete only once the menu has gone; the stored state must then have moved from
    // "0" to "2".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    ASSERT_EQ(storedElement(wbs001)->value("FS_STATE"), "2");

    TDialogScript script;
    script.OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    // The answer is queued first because the question comes up while the Delete key is being
    // handled. The checks after it need no wait: the element must already be gone from both the
    // store and the tree.
    script.Press("Yes");
    QTest::keyClick(realmouse::windowOf(tree), Qt::Key_Delete);
    EXPECT_EQ(script.Shown().size(), 1) << "the first Delete asks";
    EXPECT_EQ(storedElement(wbs001), nullptr);
    EXPECT_EQ(nodeNamed(tree, "Complex WBS 001"), nullptr);
}
