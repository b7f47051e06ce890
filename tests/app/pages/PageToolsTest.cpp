// What each page offers besides its own commands: the tree header menu's CSV export where the page
// shows that menu, and the column filter of the complex-WBS tree.
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ComplexWBSTree.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NabGrid.h"
#include "app/pages/NameAndAddressBook.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/app/pages/PageFixture.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Signs in to a store with one folder and one queue, goes to a page by clicking its tab, and asks
// its tree what the column header offers. The menu checks run in two steps: headerMenu sends a
// right press to the header and returns the menu if it opened, and offersExport looks for the
// export item in it. The filter test asks the tree directly and needs no menu.
class PageTools : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Both rows are stored before the sign-in, so they are there whenever a page first reads
        // the store.
        addElement(storekinds::pmeFOLDER, {}, "Cat A");
        addElement(storekinds::pmeQUEUE, {}, "R1", {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}});
        host = signInAdmin();
        ASSERT_NE(host, nullptr);
        host->resize(1000, 600);
        host->show();
    }
    // The enum value serves as the tab index, so the order of TPage has to match the order of the
    // tabs.
    void select(TtabControlMain::TPage tab)
    {
        QTabBar *bar = host->tabControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
    }
    // The right button on the first column's header: the menu that opened, or none.
    static QMenu *headerMenu(TQelTreeList *tree)
    {
        // The point is in the tree's coordinates. The widget lying there receives the event, so
        // the point is mapped to that widget below.
        const QPoint at = tree->ColumnHeaderRect(tree->VisibleColumnOrder().front()).center();
        QWidget *header = tree->childAt(at);
        if (!header)
            return nullptr;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(header->mapFrom(tree, at)),
                          QPointF(tree->mapToGlobal(at)), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        // sendEvent returns after the handlers have run, so the menu can be looked up at once.
        QApplication::sendEvent(header, &press);
        // A menu object may exist without being open, so finding it by name is not enough and its
        // visibility is checked too.
        auto *menu = tree->findChild<QMenu *>(QStringLiteral("TreeConMenu"));
        return menu && menu->isVisible() ? menu : nullptr;
    }
    static bool offersExport(QMenu *menu)
    {
        // A null menu counts as no export, which lets callers pass the result of headerMenu on
        // unchecked.
        auto *item = menu ? menu->findChild<QAction *>(QStringLiteral("Excelmenu")) : nullptr;
        return item && item->isVisible();
    }

    TtabControlMain *host = nullptr;
};

} // namespace

TEST_F(PageTools, TheTreePagesOfferTheirCsvExportInTheHeaderMenu)
{
    select(TtabControlMain::ComplexWBS);
    TQelTreeList *wbs =
        dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame)->ComplexWBSTree->ComplexWbsTree;
    QMenu *menu = headerMenu(wbs);
    EXPECT_TRUE(offersExport(menu)) << "complex WBS";
    // The menu is closed before the next tab is clicked, so no popup stays open over the next
    // page.
    if (menu)
        menu->hide();

    select(TtabControlMain::EmployeesFiltering);
    auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    // Refresh is clicked before the header is tried, so the tree has had its load by then.
    employees->EmployeeFilteringTree->btnRefresh->click();
    menu = headerMenu(employees->EmployeeFilteringTree->EmployeeFilterTree);
    EXPECT_TRUE(offersExport(menu)) << "employee filter";
    if (menu)
        menu->hide();

    // The address book hides the header menu, its export with it.
    select(TtabControlMain::CorvexAddressBook);
    auto *book = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    EXPECT_EQ(headerMenu(book->NabGrid->NabGrid), nullptr);
}

TEST_F(PageTools, TheComplexWbsColumnsOfferTheirFilter)
{
    select(TtabControlMain::ComplexWBS);
    TQelTreeList *wbs =
        dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame)->ComplexWBSTree->ComplexWbsTree;
    EXPECT_TRUE(wbs->Filter.Active());
    int offered = 0;
    // Each column adds 1 for a nonzero button state and 0 otherwise: states 0, 2 and 1 would give
    // 2, not 3.
    for (int column : wbs->VisibleColumnOrder())
        offered += wbs->GetFilterButtonState(column) != 0;
    EXPECT_GT(offered, 0) << "a filter button on the complex-WBS columns";
}
