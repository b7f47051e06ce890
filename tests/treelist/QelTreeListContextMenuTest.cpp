// Where the rows' context menu opens, left to right and right to left.
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/QelTreeList.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

// Each row switches the application's layout direction before it builds its tree, then sends one
// context-menu event straight to the view's viewport and compares the opened menu's top-left
// corner with a global point.
TEST(QelTreeListContextMenu, AKeyboardRequestRightToLeftOpensAtTheClientsLeadingCorner)
{
    enum Place { AtPoint, AtClientOrigin, AtLeadingCorner };
    struct Case {
        Qt::LayoutDirection direction;
        QContextMenuEvent::Reason reason;
        Place place;
    };
    const Case cases[] = {
        {Qt::LeftToRight, QContextMenuEvent::Keyboard, AtClientOrigin},
        {Qt::LeftToRight, QContextMenuEvent::Mouse, AtPoint},
        {Qt::RightToLeft, QContextMenuEvent::Keyboard, AtLeadingCorner},
        {Qt::RightToLeft, QContextMenuEvent::Mouse, AtPoint},
    };
    for (const Case &c : cases) {
        QApplication::setLayoutDirection(c.direction);
        TQelTreeList tree;
        tree.CreateColumn();
        tree.Add()->SetStrings(0, "Row");
        tree.resize(300, 200);
        tree.move(100, 100);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QMenu menu;
        menu.addAction("Open");
        tree.SetPopupMenu(&menu);
        QWidget *viewport = tree.View()->viewport();
        const QPoint at(40, 30);
        QContextMenuEvent request(c.reason, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        // sendEvent returns after the handler has finished, so the menu has to be open without
        // blocking. A handler that waited for the menu to close would never reach this check.
        ASSERT_TRUE(menu.isVisible()) << int(c.direction) << " " << int(c.reason);
        // A keyboard request ignores the point in the event. Right to left it opens at the tree's
        // top right pixel, x = 299 for the 300 wide tree; left to right at 0,0.
        const QPoint expected = c.place == AtLeadingCorner  ? tree.mapToGlobal(QPoint(tree.width() - 1, 0))
                                : c.place == AtClientOrigin ? tree.mapToGlobal(QPoint())
                                                            : viewport->mapToGlobal(at);
        EXPECT_EQ(menu.geometry().left(), expected.x()) << int(c.direction) << " " << int(c.reason);
        EXPECT_EQ(menu.geometry().top(), expected.y()) << int(c.direction) << " " << int(c.reason);
        menu.hide();
    }
    // The direction belongs to the application, not to the tree, so it is put back for the tests
    // that run afterwards.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}
