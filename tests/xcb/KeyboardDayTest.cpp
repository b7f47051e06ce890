// Each page's day by the keyboard alone on a real X server: Tab through the focus chain into the tree,
// arrows, the cell editor, the menu key and Shift+F10, the calendar of a date, a refused value and its
// message box, Escape; and the same in the New Repository dialog's fields. The headless platform keeps
// no keyboard focus and no window stacking, so these run on Qt's X11 platform only.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <optional>

#include "app/ComplexWBSTree.h"
#include "app/ProEdit2.h"
#include "app/ProjectCreation.h"
#include "app/pages/ButtonCellColumn.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NabGrid.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/PMSelection.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "app/pages/TimeSheetNoteEditForm.h"
#include "app/pages/XMLMessagePivot.h"
#include "app/startup/ProfileFiles.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "platform/controls/ToolBar.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/inspector/TdxInspectorView.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "tests/xcb/PagesOnScreen.h"
#include "tests/xcb/RealKeys.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPageControls.h"

namespace
{
using realkeys::press;

// Seeds a small store, opens the pages on it, and gives the tests helpers for menus, lists and
// Tab. Dialogs are handled by callbacks handed to script->Interact before the key that opens them.
// An ASSERT inside such a callback or a void helper returns just from there, so the callbacks set
// a flag near their end and the test waits for that flag to know the walk was completed.
class KeyboardDay : public PagesOnScreen
{
protected:
    // The elements go into the store first and the pages open last, so the pages find them when
    // they load. A row added later, as some tests do, shows after a refresh.
    void SetUp() override
    {
        PagesOnScreen::SetUp();
        const QString category = addElement(storekinds::pmeFOLDER, {}, "Category 1");
        // The start date is the one the calendar walk counts from: the Start row shows 2024-01-10
        // and the arrows go to 2024-01-18. A change here has to be carried over to those
        // expectations.
        wbs001 = addElement(storekinds::pmePROJECT, category, "Complex WBS 001",
                            {{"FS_STATE", "0"}, {"START_DT", "2024-01-10 08:00:00"}});
        const QString org = addElement(storekinds::pmeORGANIZATION, {}, "Northwind");
        const QString office = addElement(storekinds::pmeOFFICE, org, "Harbour Office");
        addElement(storekinds::pmeRESOURCE, office, "Ann Smith", {{"FS_CODE", "E100"}});
        // The tests look this row up as "R1" and append to its host name, so "Q.ONE" becomes
        // "Q.ONE.NEW"; a picked repository is stored with an employee as "R1;".
        repository = addElement(storekinds::pmeQUEUE, {}, "R1",
                                {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}, {"WEB_SERVER_PATH", "/one"}});
        openPagesWithScript();
    }
    // The popup the last key opened, or none.
    static QMenu *openedMenu()
    {
        // A menu shown late on a busy machine is waited for; one that never opens fails after 15 s.
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 15000))
            return nullptr;
        // The cast gives null for a popup that is no menu, such as the list of a combo box, so a
        // null result means either that nothing opened or that something else did. Callers compare
        // the result with the menu they expect.
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    // True when the popup is hidden or destroyed in time and no other popup is left active. The
    // second half matters for nested popups: an Escape that closed a submenu and left its parent
    // open gives false.
    static bool closedByEscape(QWidget *popup)
    {
        // A popup may delete itself as it closes, so it is watched through a QPointer, which turns
        // null then; asking a plain pointer for isVisible() could touch freed memory.
        QPointer<QWidget> guard = popup;
        press(Qt::Key_Escape);
        return QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }) &&
               !QApplication::activePopupWidget();
    }
    // The menu key and Shift+F10 each open `menu` at the client origin of `list`; Escape closes it.
    static void menuKeysOpen(QWidget *list, QMenu *menu)
    {
        // Both ways go through the same checks in one loop, so the second also shows that the
        // first left the list ready: same focus, no popup still open.
        const struct {
            const char *name;
            std::function<void()> keys;
        } ways[] = {
            {"menu key", [] { realkeys::menuKey(); }},
            {"Shift+F10", [] { press(Qt::Key_F10, Qt::ShiftModifier); }},
        };
        for (const auto &way : ways) {
            SCOPED_TRACE(way.name);
            // Remembered before the key, because the menu takes the keyboard while it is open;
            // after Escape the focus has to be on this same widget again.
            QWidget *focused = QApplication::focusWidget();
            way.keys();
            QMenu *shown = openedMenu();
            ASSERT_EQ(shown, menu);
            auto *tree = dynamic_cast<TCustomdxTreeList *>(list);
            ASSERT_NE(tree, nullptr);
            // The cell's rectangle is in the list's own coordinates, hence the mapping through the
            // list and not through its view. QRect::bottomLeft() is the last row of pixels inside
            // the cell: for a cell at y 20 with height 18 the menu is expected at y 37 of the
            // list.
            const QRect cell = tree->CellRect(tree->FocusedNode(), tree->FocusedColumn());
            EXPECT_EQ(shown->pos(), list->mapToGlobal(cell.bottomLeft())) << "at the focused cell";
            ASSERT_FALSE(shown->actions().isEmpty());
            EXPECT_EQ(shown->activeAction(), shown->actions().constFirst()) << "the first item highlighted";
            ASSERT_TRUE(closedByEscape(shown));
            EXPECT_EQ(QApplication::focusWidget(), focused);
        }
    }

    // Tab along the focused row until column has the focus; every press keeps the focus in the list
    // and moves it by one cell.
    static void tabToColumn(TCustomdxTreeList *list, int column)
    {
        // Tab past the last cell may go on to another row, where the same column could be reached
        // too; holding on to the starting row makes such a detour fail.
        TdxTreeListNode *row = list->FocusedNode();
        // The walk goes forward, so the column has to be the focused one or lie to its right in
        // display order; callers step back with Shift+Tab first where it may not. With the focus
        // already there no key is pressed. The count of columns bounds the loop, and the check
        // after it catches a walk that ran out.
        for (int i = 0; i < list->ColumnCount() && list->FocusedColumn() != column; ++i) {
            const int was = list->FocusedColumn();
            press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), list->View()) << "Tab stays in the list along the row";
            ASSERT_NE(list->FocusedColumn(), was);
            ASSERT_EQ(list->FocusedNode(), row);
        }
        ASSERT_EQ(list->FocusedColumn(), column);
    }
    // Tab into `list` of the active dialog, then Escape there: the dialog closes.
    static void escapeFromList(QDialog &dialog, TCustomdxTreeList *list)
    {
        ASSERT_TRUE(realkeys::waitActive(&dialog));
        // A tree list without rows is no tab stop, so the rows have to be there before Tab can
        // find the list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(list->TopNode()); }));
        // A focus already on the list is accepted without a key; otherwise tabTo walks there, and
        // its -1 for a widget it did not reach fails the check.
        ASSERT_TRUE(QApplication::focusWidget() == list->View() || realkeys::tabTo(list->View()) > 0)
            << "Tab reaches the list";
        // In an open cell editor Escape would end the edit and leave the dialog up, so the list
        // must not be editing for the next key to mean "close".
        ASSERT_FALSE(list->Editing());
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); })) << "Escape in the list closes it";
    }

    // Uids of the seeded Complex WBS and repository; the tests read the stored values back through
    // them with storedElement, independent of what the pages show.
    QString wbs001, repository;
};

} // namespace

// One long visit to the properties dialog by keys. The test first sets up the callback that does
// the visit, then opens the menu and presses Return on the edit item; the callback in turn sets up
// a callback for each picker and for the message box just before the key that opens it. Everything
// is left by Escape, so the store must be unchanged at the end.
TEST_F(KeyboardDay, ComplexWbsTreeMenuKeysAndThePropertiesDialog)
{
    selectPageByKeys(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TComplexWBSTree *wbs = page->ComplexWBSTree;
    TQelTreeList *tree = wbs->ComplexWbsTree;
    // The tree is filled some time after its page is chosen, so the row is waited for before keys
    // are sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Category 1")); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0) << "Tab reaches the tree";

    // Arrows: to the first row, open it, down to its element.
    press(Qt::Key_Home);
    ASSERT_EQ(tree->FocusedNode(), nodeNamed(tree, "Category 1"));
    press(Qt::Key_Right);
    ASSERT_TRUE(tree->FocusedNode()->Expanded());
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeNamed(tree, "Complex WBS 001"); }));
    menuKeysOpen(tree, wbs->mnCW);

    // The menu by keys: down to "Edit Complex WBS Properties" and Return opens the dialog.
    const QSet<QString> before = snapshot();
    bool walked = false;
    // The callback has to be in place before the menu's Return opens the dialog; nothing in it
    // runs until then.
    script->Interact([&](QDialog &dialog) {
        auto *properties = dynamic_cast<TProjectCreation *>(&dialog);
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(realkeys::waitActive(properties));
        TQelInspector *inspector = properties->ProJDetailInsp;
        ASSERT_TRUE(QApplication::focusWidget() == inspector->View() ||
                    realkeys::tabTo(inspector->View()) > 0)
            << "Tab reaches the rows";
        // Return edits the first row; Return in its editor posts it and the dialog stays; Tab posts it
        // unchanged.
        press(Qt::Key_Home);
        press(Qt::Key_Return);
        ASSERT_TRUE(inspector->Editing());
        ASSERT_EQ(inspector->FocusedRow(), properties->ProJDetailInspRow1);
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        // A Return passed on from the editor to the dialog could close it a moment later. The
        // pause gives that time to happen, without which the visibility check could succeed too
        // early.
        QTest::qWait(100);
        ASSERT_TRUE(properties->isVisible()) << "Return in a row's editor leaves the dialog open";
        EXPECT_EQ(QApplication::focusWidget(), inspector->View());
        press(Qt::Key_Return);
        ASSERT_TRUE(inspector->Editing());
        press(Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        EXPECT_EQ(QApplication::focusWidget(), inspector->View());

        // The button rows by keys alone: F4 on Project Manager opens its picker, Ctrl+Enter in the
        // Repository row's editor the repository picker; Escape in each picker's list closes it.
        bool pmLeft = false, repositoryLeft = false;
        // This callback is for the next dialog to open, the manager picker that F4 brings up
        // below. It waits here while Down still looks for the row.
        script->Interact([&](QDialog &picker) {
            auto *pm = dynamic_cast<TPMSelection *>(&picker);
            ASSERT_NE(pm, nullptr);
            ASSERT_TRUE(realkeys::waitActive(pm));
            TEmployeeFilteringTree *frame = pm->EmployeeFilteringTree;
            EXPECT_EQ(QApplication::focusWidget(), frame->edtSoundsLike) << "the search field has the focus";
            ASSERT_TRUE(QApplication::focusWidget() == frame->edtSoundsLike ||
                        realkeys::tabTo(frame->edtSoundsLike) > 0);
            // The search finds the seeded "Ann Smith" and gives the tree the rows it needs to be a
            // tab stop.
            realkeys::type("Ann");
            press(Qt::Key_Return);
            // The picker's tree edits nothing: Tab leaves it at once, Shift+Tab comes back.
            TQelTreeList *pmTree = frame->EmployeeFilterTree;
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(pmTree->TopNode()); }));
            ASSERT_GT(realkeys::tabTo(pmTree->View()), 0);
            // One Tab has to be enough. In the lists that edit cells Tab walks along the row
            // first, which tabToColumn relies on, and this tree must not do that.
            press(Qt::Key_Tab);
            EXPECT_FALSE(pmTree->isAncestorOf(QApplication::focusWidget())) << "Tab leaves the picker's tree";
            press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), pmTree->View());
            escapeFromList(picker, pmTree);
            pmLeft = true;
        });
        // The check inside the loop ends it when Down no longer moves the row, so a missing
        // manager row is a failure and not an endless loop.
        while (inspector->FocusedRow() != properties->rowPM) {
            TdxInspectorRow *was = inspector->FocusedRow();
            press(Qt::Key_Down);
            ASSERT_NE(inspector->FocusedRow(), was);
        }
        press(Qt::Key_F4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pmLeft; }));
        // The picker has closed, but the window manager may not have made the dialog active again
        // yet; keys go to the window with the focus, so the next ones have to wait for it.
        ASSERT_TRUE(realkeys::waitActive(properties));
        EXPECT_EQ(properties->rowPM->Text(), "");
        script->Interact([&](QDialog &picker) {
            auto *repositories = dynamic_cast<TSelectRepositoryFrm *>(&picker);
            ASSERT_NE(repositories, nullptr);
            escapeFromList(picker, repositories->RepositoryGridTop->RepositoryGrid);
            repositoryLeft = true;
        });
        // One Down is enough because the Repository row follows Project Manager directly; the next
        // line checks that this order still holds.
        press(Qt::Key_Down);
        ASSERT_EQ(inspector->FocusedRow(), properties->rowRepository);
        // Project Manager was opened from the row itself, while here the editor is opened first,
        // so Ctrl+Enter is tried from inside an editor.
        press(Qt::Key_F2);
        ASSERT_TRUE(inspector->Editing());
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return repositoryLeft; }));
        ASSERT_TRUE(realkeys::waitActive(properties));
        EXPECT_EQ(properties->rowRepository->Text(), "");
        // The picker was called from the row's editor, so one Escape is spent on the editor; after
        // that Down moves between rows again.
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        // Currency's list by Alt+Down from the row; Escape closes it, Escape again the editor.
        press(Qt::Key_Down);
        ASSERT_EQ(inspector->FocusedRow(), properties->rowCurrency);
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << "Alt+Down drops the list down";
        ASSERT_TRUE(inspector->Editing());
        // Two levels are open, the list and the editor under it. The first Escape takes the list,
        // and the one after it ends the edit, while the dialog stays visible.
        ASSERT_TRUE(closedByEscape(QApplication::activePopupWidget()));
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        ASSERT_TRUE(properties->isVisible());
        // Start lies above Currency. At most ten presses are made, and the check after the loop
        // fails if the row was not met by then.
        for (int i = 0; i < 10 && inspector->FocusedRow() != properties->rowStart; ++i)
            press(Qt::Key_Up);
        ASSERT_EQ(inspector->FocusedRow(), properties->rowStart);

        // On Start, F2, F4: the calendar takes the arrows and Return at once.
        press(Qt::Key_F2);
        ASSERT_TRUE(inspector->Editing());
        auto *date = dynamic_cast<TdxQelInspectorDateEdit *>(inspector->InplaceEditor());
        ASSERT_NE(date, nullptr);
        auto *line = qobject_cast<QLineEdit *>(date->Widget());
        EXPECT_EQ(line->text(), "2024-01-10");
        press(Qt::Key_F4);
        // The popup is expected to be destroyed, not just hidden, once a date is taken: the wait
        // further down is for this pointer to become null.
        QPointer<TdxDateCalendarPopup> popup = date->Popup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        auto *calendar = popup->findChild<QCalendarWidget *>();
        // The focus may sit on a part inside the calendar, so any widget within it counts. The
        // arrows have to wait for this, or they would go to the line edit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isAncestorOf(QApplication::focusWidget()); }));
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        // Right goes from the 10th to the 11th and Down a week further, to the 18th. The popup's
        // date has not reached the line edit yet; Return does that.
        EXPECT_EQ(calendar->selectedDate(), QDate(2024, 1, 18));
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup; }));
        EXPECT_EQ(line->text(), "2024-01-18");
        EXPECT_EQ(QApplication::focusWidget(), line);

        // A refused date: one box, owned by the dialog, above it and active; the text stays.
        int boxes = 0;
        // The box is examined while it is open, since after its Return there is nothing left to
        // look at. The counter tells one refusal from a second box raised when the editor loses
        // the focus or the edit is posted twice.
        script->Interact([&](QDialog &box) {
            ++boxes;
            EXPECT_TRUE(realkeys::waitActive(&box)) << "the box is the active window";
            EXPECT_EQ(box.windowHandle()->transientParent(), properties->windowHandle())
                << "owned by the dialog";
            const QRect both = box.frameGeometry() & properties->frameGeometry();
            ASSERT_FALSE(both.isEmpty()) << "the box lies over the dialog";
            // widgetAt gives the topmost of the program's widgets at a screen point. Taken at the
            // centre of the area both windows cover, it belongs to the box if the box is in front
            // and to the dialog if it is behind.
            QWidget *top = QApplication::widgetAt(both.center());
            EXPECT_TRUE(top && top->window() == &box) << "the box is above the dialog";
            press(Qt::Key_Return);
        });
        // Everything in the line is selected first, so the typed date replaces 2024-01-18 and is
        // not added to it.
        press(Qt::Key_A, Qt::ControlModifier);
        // There is no month 13 and no day 45, so this cannot be read as a date in this order.
        realkeys::type("2024-13-45");
        press(Qt::Key_Return);
        // Leaves time for a second box to turn up before the boxes are counted.
        QTest::qWait(200);
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(properties->isVisible());
        ASSERT_TRUE(inspector->Editing());
        EXPECT_EQ(line->text(), "2024-13-45");
        EXPECT_TRUE(realkeys::waitActive(properties));
        EXPECT_EQ(QApplication::focusWidget(), line);

        // Escape drops the edit, Escape again leaves the dialog.
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        // The calendar's 2024-01-18 was in the editor's line and was not posted, so after Escape
        // the row still has the date it was seeded with.
        EXPECT_EQ(properties->rowStart->Text(), "2024-01-10");
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !properties->isVisible(); }));
        walked = true;
    });
    realkeys::menuKey();
    QMenu *menu = openedMenu();
    ASSERT_EQ(menu, wbs->mnCW);
    // Down until the edit item is highlighted. A press that does not move the highlight ends the
    // walk as a failure, which also covers a menu without that item to reach.
    while (menu->activeAction() != wbs->mnEdit) {
        const QAction *was = menu->activeAction();
        press(Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), was);
    }
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return walked; }));
    // The four are the properties dialog, the manager picker, the repository picker and the box
    // for the refused date. The menu, the drop-down list and the calendar are popups and do not
    // count.
    EXPECT_EQ(script->Shown().size(), 4);
    EXPECT_TRUE(changesSince(before).isEmpty()) << "left by Escape, the dialog sends nothing";
}

// Recreates on purpose what otherwise depends on timing: the drop-down list is open, but the
// Escape is delivered to the dialog's window. Three Escapes then have to undo one level each: the
// list, the edit, the dialog.
TEST_F(KeyboardDay, AnEscapeThatReachesAPickRowBeforeItsOpenListClosesOnlyTheList)
{
    selectPageByKeys(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TComplexWBSTree *wbs = page->ComplexWBSTree;
    TQelTreeList *tree = wbs->ComplexWbsTree;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Category 1")); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0) << "Tab reaches the tree";
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeNamed(tree, "Complex WBS 001"); }));

    const QSet<QString> before = snapshot();
    bool walked = false;
    script->Interact([&](QDialog &dialog) {
        auto *properties = dynamic_cast<TProjectCreation *>(&dialog);
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(realkeys::waitActive(properties));
        TQelInspector *inspector = properties->ProJDetailInsp;
        ASSERT_TRUE(QApplication::focusWidget() == inspector->View() ||
                    realkeys::tabTo(inspector->View()) > 0);
        press(Qt::Key_Home);
        while (inspector->FocusedRow() != properties->rowCurrency) {
            TdxInspectorRow *was = inspector->FocusedRow();
            press(Qt::Key_Down);
            ASSERT_NE(inspector->FocusedRow(), was);
        }
        // Kept to show after the cancelled edit that opening the list and leaving it did not
        // change the row's value.
        const QString currency = properties->rowCurrency->Text();
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        // Held in guarded pointers, this one and the editor's below, since the list may be
        // destroyed by closing and a wrong reaction to the Escape would destroy the editor as
        // well.
        QPointer<QWidget> list = QApplication::activePopupWidget();
        ASSERT_TRUE(inspector->Editing());
        QPointer<QWidget> editor = inspector->InplaceEditor()->Widget();

        // Escape pressed before the list has the keyboard: the window system hands it to the dialog.
        QTest::keyClick(properties->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list || !list->isVisible(); })) << "the list closes";
        // Both parts are needed: an editor that was closed and made anew would leave the guarded
        // pointer null and fail here, even if a similar editor had the focus.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor && QApplication::focusWidget() == editor; }))
            << "the focus is back in the row's editor";
        ASSERT_TRUE(inspector->Editing()) << "the edit goes on";
        ASSERT_TRUE(properties->isVisible());

        // Escape again ends the edit and keeps the value; the next one leaves the dialog.
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        EXPECT_TRUE(properties->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), inspector->View());
        EXPECT_EQ(properties->rowCurrency->Text(), currency);
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !properties->isVisible(); }));
        walked = true;
    });
    realkeys::menuKey();
    QMenu *menu = openedMenu();
    ASSERT_EQ(menu, wbs->mnCW);
    while (menu->activeAction() != wbs->mnEdit) {
        const QAction *was = menu->activeAction();
        press(Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), was);
    }
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return walked; }));
    EXPECT_TRUE(changesSince(before).isEmpty()) << "left by Escape, the dialog sends nothing";
}

// Walks one grid row cell by cell and reads each typed value back from the store, then opens two
// dialogs from the page. The parts build on each other: each leaves the focus where the next one
// starts, from Host through User Note back to Description.
TEST_F(KeyboardDay, AddressBookGridCellEditAndTheNewRepositoryFields)
{
    selectPageByKeys(TtabControlMain::CorvexAddressBook);
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R1")); }));
    ASSERT_GT(realkeys::tabTo(grid->View()), 0) << "Tab reaches the grid";
    press(Qt::Key_Home);
    ASSERT_EQ(grid->FocusedNode(), nodeNamed(grid, "R1"));
    // A flat grid: Right and Left move the focused column, at the row's ends it stays.
    const std::vector<int> order = grid->VisibleColumnOrder();
    // As many presses as there are visible columns reach the first one from anywhere in the row;
    // the surplus ones do nothing, since Left stays at the row's start.
    for (size_t i = 0; i < order.size(); ++i)
        press(Qt::Key_Left);
    ASSERT_EQ(grid->FocusedColumn(), order.front());
    press(Qt::Key_Left);
    EXPECT_EQ(grid->FocusedColumn(), order.front());
    // Index() identifies a column and is not its place on the screen, so the loop compares the
    // focused column with it and does not count steps. If Host is not met within the count of
    // columns, the next check fails.
    for (int i = 0; i < grid->ColumnCount() && grid->FocusedColumn() != page->NabGrid->colHost->Index(); ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(grid->FocusedColumn(), page->NabGrid->colHost->Index());
    EXPECT_EQ(grid->FocusedNode(), nodeNamed(grid, "R1"));

    // F2, typing and Escape send nothing; F2, typing and Return store what was typed.
    const QSet<QString> before = snapshot();
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->Editing());
    // End puts the caret behind the present text, so what is typed is appended. The same keys with
    // ".NEW" and Return below turn "Q.ONE" into "Q.ONE.NEW".
    press(Qt::Key_End);
    realkeys::type(".X");
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
    EXPECT_TRUE(changesSince(before).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), grid->View());
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->Editing());
    press(Qt::Key_End);
    realkeys::type(".NEW");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
    EXPECT_EQ(storedElement(repository)->value("HOST_NAME"), "Q.ONE.NEW");

    // Every other text column of the row by Tab alone, in display order: F2, type, and Tab posts the
    // cell and moves on to the next one; Type's list on the way by F4, left by Escape twice. The
    // last cell of the last row: Tab posts it and leaves the grid.
    TNabGrid *nab = page->NabGrid;
    // The rows stand in display order because tabToColumn goes forward only. A null key marks the
    // column with a drop-down list, where nothing is typed; for the others the key is the name of
    // the stored value.
    const struct {
        TdxTreeListColumn *column;
        const char *key, *typed;
    } cells[] = {
        {nab->colContact, "ADMIN_NAME", "Dana Reyes"},     {nab->colContactPhone, "ADMIN_PHONE", "555-0100"},
        {nab->colContactEmail, "ADMIN_E_MAIL", "d@r.org"}, {nab->colFlag, nullptr, nullptr},
        {nab->colWebserverPath, "WEB_SERVER_PATH", "/r1"}, {nab->colUserNote, "USER_NOTES", "by keys"},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.column->Name().toStdString());
        tabToColumn(grid, c.column->Index());
        if (!c.key) {
            // A snapshot of its own, because the cells before this one have already changed the
            // store.
            const QSet<QString> beforeType = snapshot();
            press(Qt::Key_F4);
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                << "F4 drops the list down";
            ASSERT_TRUE(grid->Editing());
            ASSERT_TRUE(closedByEscape(QApplication::activePopupWidget()));
            press(Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            EXPECT_TRUE(changesSince(beforeType).isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), grid->View());
            continue;
        }
        press(Qt::Key_F2);
        ASSERT_TRUE(grid->Editing());
        // Selecting everything makes the result independent of what the cell held before: the
        // stored value has to equal the typed text exactly.
        press(Qt::Key_A, Qt::ControlModifier);
        realkeys::type(QString::fromLatin1(c.typed));
        press(Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
        EXPECT_EQ(storedElement(repository)->value(QString::fromLatin1(c.key)), c.typed);
        // Tab posts the cell in both cases, but where the focus goes depends on the column: out of
        // the grid after the last one, otherwise to another cell of the grid.
        if (c.column->Index() == order.back()) {
            EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget())) << "past the last cell Tab leaves";
        } else {
            EXPECT_EQ(QApplication::focusWidget(), grid->View());
            EXPECT_NE(grid->FocusedColumn(), c.column->Index()) << "Tab moved on";
        }
    }
    // The table above has to end with the row's last column, since otherwise the loop would not
    // have left the grid and Shift+Tab would step to a neighbour cell and not come back in.
    ASSERT_EQ(order.back(), nab->colUserNote->Index());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), grid->View()) << "Shift+Tab comes back to the last cell";
    EXPECT_EQ(grid->FocusedColumn(), nab->colUserNote->Index());

    // Description's button by F4 from the cell: its note dialog; Escape leaves it with nothing stored.
    for (int i = 0;
         i < grid->ColumnCount() && grid->FocusedColumn() != page->NabGrid->colDescription->Index(); ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    // Description is reached backwards from User Note, at most one step for each column; this
    // check catches a walk that did not meet it.
    ASSERT_EQ(grid->FocusedColumn(), page->NabGrid->colDescription->Index());
    ASSERT_EQ(QApplication::focusWidget(), grid->View());
    const QSet<QString> beforeNote = snapshot();
    bool noteLeft = false;
    // Set up before F4, which opens the note dialog. The flag is set after the dialog is seen to
    // be closed, so the test does not go on while it is still up.
    script->Interact([&](QDialog &dialog) {
        auto *note = dynamic_cast<TTimeSheetNoteEditForm *>(&dialog);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(realkeys::waitActive(note));
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }));
        noteLeft = true;
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteLeft; }));
    EXPECT_TRUE(changesSince(beforeNote).isEmpty()) << "the note left by Escape stores nothing";

    // New Repository by keys: Tab walks every field, a memo included, and Return stores what was typed.
    bool filled = false;
    script->Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(realkeys::waitActive(d));
        ASSERT_GT(realkeys::tabTo(d->edtName), 0);
        // The field already holds the start of a name and the 9 goes behind it: the new row is
        // looked up below as "QELR9".
        press(Qt::Key_End);
        realkeys::type("9");
        // The fields stand in the dialog's tab order, and one Tab is pressed before each. The
        // empty text of the queue type leaves its choice as the dialog set it.
        const struct {
            QWidget *field;
            const char *typed;
        } fields[] = {
            {d->edtHost, "FIN.Q9"},       {d->memoDescriptioon, "Ledger"}, {d->cboQueueType, ""},
            {d->edtContactName, "Dana"},  {d->edtContactEmail, "d@x.org"}, {d->edtContactPhone, "555"},
            {d->edtWebserverPath, "/q9"}, {d->memoUserNote, "note"},
        };
        for (const auto &f : fields) {
            SCOPED_TRACE(f.field->objectName().toStdString());
            press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.field) << "Tab moves on from every field";
            realkeys::type(QString::fromLatin1(f.typed));
        }
        // Leaves the last memo before Return is pressed, since Return in a memo belongs to the
        // text. The two memo checks after it show that Tab moved the focus and put no tab
        // character into either text.
        press(Qt::Key_Tab);
        EXPECT_EQ(d->memoUserNote->Text(), "note") << "Tab typed nothing into the memo";
        EXPECT_EQ(d->memoDescriptioon->Text(), "Ledger");
        // Set before Return, so it says that the fields were filled and not that the dialog stored
        // them; the new row awaited below shows that.
        filled = true;
        press(Qt::Key_Return);
    });
    page->cmdAdd->click(); // a tool bar button, no tab stop

    ASSERT_TRUE(QTest::qWaitFor([&] { return filled; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "QELR9")); }));
    // The new element's uid is not known here, so it is found by name among the repositories at
    // the top of the store. It stays null if there is none, which the check after the loop
    // reports.
    RowPtr added;
    for (const RowPtr &r :
         withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
        if (r->value("ELEMENT_NAME") == "QELR9")
            added = r;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value("DESCRIPTION"), "Ledger");
    EXPECT_EQ(added->value("USER_NOTES"), "note");
    EXPECT_EQ(added->value("HOST_NAME"), "FIN.Q9");
}

// Two lists that take no edits are checked for how Tab enters and leaves them. The employee tree
// turns into a tab stop once a search has given it rows, and the message grid is left by a single
// Tab from its first column.
TEST_F(KeyboardDay, EmployeeTreeAndXmlGridAreReachedByTabAndTheXmlMenuOpensByKeys)
{
    selectPageByKeys(TtabControlMain::EmployeesFiltering);
    auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    ASSERT_NE(employees, nullptr);
    TQelTreeList *tree = employees->EmployeeFilteringTree->EmployeeFilterTree;
    // -1 says that the walk did not meet the tree. The same tree is reached further down after the
    // search, so the difference is in its rows alone.
    EXPECT_EQ(realkeys::tabTo(tree->View(), 20), -1) << "a tree list without rows is no tab stop";
    ASSERT_GT(realkeys::tabTo(employees->EmployeeFilteringTree->edtSoundsLike), 0);
    realkeys::type("Ann");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tree->TopNode()); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0) << "Tab reaches the tree once it shows a row";
    press(Qt::Key_Home);
    EXPECT_EQ(tree->FocusedNode(), tree->TopNode());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), tree->View()) << "Shift+Tab leaves it";
    // The list is made of an outer widget and the view inside it. Just the view may take the
    // focus; if both did, leaving the list would need two presses of Shift+Tab.
    EXPECT_NE(QApplication::focusWidget(), tree) << "the frame is no stop of its own";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tree->View());

    selectPageByKeys(TtabControlMain::XMLMessageHandler);
    auto *xml = dynamic_cast<TXMLMessagePivot *>(host->XMLMessagePivot);
    ASSERT_NE(xml, nullptr);
    TXMLMessageGrid *grid = xml->XMLMessagePivot;
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->Count() > 0; }));
    ASSERT_GT(realkeys::tabTo(grid->View()), 0) << "Tab reaches the grid";
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    // Home goes to row 0 and Down to row 1, so the grid needs at least two messages. Being off the
    // first row, the menu position check also shows that the menu follows the focused cell.
    ASSERT_EQ(grid->FocusedNode(), grid->Items(1));
    menuKeysOpen(grid, xml->menuXMLMesssageHandler);

    // The message grid selects whole rows and edits nothing: Right and Left move its column, and Tab
    // leaves it for the next control although it tabs through (there is no cell of its own to visit).
    ASSERT_TRUE(grid->Options().testFlag(aoRowSelect) && grid->Options().testFlag(aoTabThrough));
    ASSERT_FALSE(grid->Options().testFlag(aoEditing));
    const std::vector<int> order = grid->VisibleColumnOrder();
    // At least three visible columns, so that order[1] lies between the two ends: Right from the
    // first must stop there and not run on to the last.
    ASSERT_GT(order.size(), 2u);
    for (size_t i = 0; i < order.size(); ++i)
        press(Qt::Key_Left);
    ASSERT_EQ(grid->FocusedColumn(), order.front());
    press(Qt::Key_Right);
    EXPECT_EQ(grid->FocusedColumn(), order[1]);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->FocusedColumn(), order.front());
    // Pressed on the first column, with others still to its right, so leaving the grid here proves
    // that Tab does not walk along the row.
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid->View());
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
}

// Tab along a row of a tree that can be edited, with its three borders: a read-only cell on the
// way, the last cell of the last row, and the first cell, from which Shift+Tab goes to the row
// above. The keys start on a leaf, since on a row with children Right opens the row.
TEST_F(KeyboardDay, ComplexWbsRowIsWalkedByTabToItsLastColumn)
{
    selectPageByKeys(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TComplexWBSTree *wbs = page->ComplexWBSTree;
    TQelTreeList *tree = wbs->ComplexWbsTree;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Category 1")); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0) << "Tab reaches the tree";
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    ASSERT_TRUE(tree->FocusedNode()->Expanded());
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeNamed(tree, "Complex WBS 001"); }));
    const std::vector<int> order = tree->VisibleColumnOrder();
    // The rest depends on this order: Project ID has to be the last cell for Tab to leave the tree
    // from it and for the count of steps back to be right.
    ASSERT_EQ(order.back(), wbs->colProjectID->Index()) << "Project ID is the row's last cell";

    // Right on a leaf moves the column, Left back; then Tab along the row, past State, to Project ID.
    const int first = tree->FocusedColumn();
    press(Qt::Key_Right);
    EXPECT_NE(tree->FocusedColumn(), first);
    press(Qt::Key_Left);
    EXPECT_EQ(tree->FocusedColumn(), first);
    // State is read-only here: F4 on it opens neither an editor nor its list.
    tabToColumn(tree, wbs->colFS_STATE->Index());
    ASSERT_TRUE(wbs->colFS_STATE->ReadOnly);
    press(Qt::Key_F4);
    // There is no event to wait for when nothing should happen, so an editor or list that wrongly
    // opens is given 100 ms to show itself.
    QTest::qWait(100);
    EXPECT_FALSE(tree->Editing());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tree->View());

    tabToColumn(tree, wbs->colProjectID->Index());
    const QSet<QString> before = snapshot();
    press(Qt::Key_F2);
    ASSERT_TRUE(tree->Editing());
    // The seeded element has no reference number, so the editor starts empty and the stored value
    // is just what is typed.
    realkeys::type("P-77");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->Editing(); }));
    EXPECT_EQ(storedElement(wbs001)->value("REFERENCE_NUMBER"), "P-77");
    EXPECT_FALSE(changesSince(before).isEmpty());

    // The last row's last cell: Tab leaves the tree, Shift+Tab comes back to that cell.
    ASSERT_EQ(tree->FocusedNode()->GetNextVisible(), nullptr) << "the last row";
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), tree->View());
    EXPECT_FALSE(tree->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tree->View());
    EXPECT_EQ(tree->FocusedNode(), nodeNamed(tree, "Complex WBS 001"));
    EXPECT_EQ(tree->FocusedColumn(), wbs->colProjectID->Index());

    // Back along the row by Shift+Tab: over the row's start to the previous row's last cell.
    for (size_t i = 1; i < order.size(); ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(tree->FocusedColumn(), order.front());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(tree->FocusedNode(), nodeNamed(tree, "Category 1"));
    EXPECT_EQ(tree->FocusedColumn(), order.back());
    EXPECT_EQ(QApplication::focusWidget(), tree->View());
}

// Works on one employee row in two parts that both end in the store: the repository cell through
// its picker, once cancelled and once accepted, then a check cell through its editor.
TEST_F(KeyboardDay, EmployeeRowToItsRepositoryCellAndThePickerByKeys)
{
    TEmployeeFilteringTree *frame = nullptr;
    TQelTreeList *tree = nullptr;
    // The helper fills frame and tree. A fatal failure in it ends just the helper, so it is passed
    // on here; going on would use pointers that are still null.
    ASSERT_NO_FATAL_FAILURE(focusEmployeeByKeys("Ann Smith", frame, tree));
    TdxTreeListNode *ann = tree->FocusedNode();
    const QString annUid = GetNodeData(ann)->Uid;

    // Shift+Tab to the row's first cell, then Tab along it to the repository cell.
    for (int i = 0; i < tree->ColumnCount() && tree->FocusedColumn() != tree->VisibleColumnOrder().front();
         ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    // The search may leave the focus on any cell, and tabToColumn goes forward only, so the loop
    // above starts from the row's first cell. This check shows that the way back did not leave the
    // tree.
    ASSERT_EQ(QApplication::focusWidget(), tree->View());
    tabToColumn(tree, frame->colQelRepository->Index());

    // F4 opens the picker; Escape in its list closes it and nothing is stored.
    const QSet<QString> before = snapshot();
    bool left = false;
    script->Interact([&](QDialog &dialog) {
        auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
        ASSERT_NE(picker, nullptr);
        escapeFromList(dialog, picker->RepositoryGridTop->RepositoryGrid);
        left = true;
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return left; }));
    ASSERT_TRUE(realkeys::waitActive(host));
    // The snapshot was taken before F4, so this covers opening the picker, walking into its list
    // and leaving it.
    EXPECT_TRUE(changesSince(before).isEmpty()) << "a picker left by Escape stores nothing";
    EXPECT_EQ(QApplication::focusWidget(), tree->View());

    // Ctrl+Enter opens it again: R1 focused in the upper list, Tab to Add, Space, Tab to OK, Return.
    bool picked = false;
    script->Interact([&](QDialog &dialog) {
        auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(realkeys::waitActive(picker));
        TQelGrid *top = picker->RepositoryGridTop->RepositoryGrid;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(top, "R1")); }));
        ASSERT_TRUE(QApplication::focusWidget() == top->View() || realkeys::tabTo(top->View()) > 0);
        press(Qt::Key_Home);
        ASSERT_EQ(top->FocusedNode(), nodeNamed(top, "R1"));
        ASSERT_GT(realkeys::tabTo(picker->btnAdd), 0) << "Tab reaches Add";
        press(Qt::Key_Space);
        // Add has to put R1 into the lower list before OK is pressed, since that list is what gets
        // stored; with exactly one entry the result is "R1;".
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return picker->RepositoryGridBottom->RepositoryGrid->Count() == 1; }));
        ASSERT_GT(realkeys::tabTo(picker->cmdOk), 0) << "Tab reaches OK";
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }));
        picked = true;
    });
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }));
    // Waited for in the store first, and the cell is read after it. Each name in the text is
    // followed by a semicolon, even when there is just one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedElement(annUid)->value("DESCRIPTION") == "R1;"; }));
    EXPECT_EQ(tree->FocusedNode()->Strings(frame->colQelRepository->Index()), "R1;");

    // The Access to Complex WBS bit by keys: Tab to it, F2, Space ticks it, Return stores it.
    ASSERT_TRUE(realkeys::waitActive(host));
    ASSERT_EQ(QApplication::focusWidget(), tree->View());
    const int bit = frame->colCL6->Index();
    // Place of a column in display order, which its index does not tell. With the order {3, 0, 2},
    // column 0 is at place 1. A column that is not visible gives the size of the order, a place
    // behind all others.
    const auto at = [&](int column) {
        const std::vector<int> order = tree->VisibleColumnOrder();
        return std::find(order.begin(), order.end(), column) - order.begin();
    };
    // Steps back only while the focus is to the right of the bit's column; from the left of it the
    // loop does nothing, and tabToColumn covers the rest of the way.
    while (tree->FocusedColumn() != bit && at(tree->FocusedColumn()) > at(bit)) {
        const int was = tree->FocusedColumn();
        press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_NE(tree->FocusedColumn(), was);
    }
    tabToColumn(tree, bit);
    // The stored form of the bit is not assumed: the cell shows N and Y, while the store is just
    // expected to hold another value than before.
    const QString was = storedElement(annUid)->value("CLEARANCE_LEVEL_6");
    ASSERT_EQ(tree->FocusedNode()->Strings(bit), "N");
    press(Qt::Key_F2);
    ASSERT_TRUE(tree->Editing());
    // Inside the editor Space changes the box, and Return is needed to store it. Space on the cell
    // without an editor is another path, covered by the test for check cells.
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->Editing(); }));
    EXPECT_EQ(tree->FocusedNode()->Strings(bit), "Y");
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedElement(annUid)->value("CLEARANCE_LEVEL_6") != was; }))
        << "the ticked bit is stored";
}

// Escape has two meanings in turn here: in a cell's editor it drops the edit, in the grid it
// closes the dialog. The file is compared byte for byte, so even a rewrite with other formatting
// would fail.
TEST_F(KeyboardDay, EscapeInTheProfileGridClosesTheDialogAndKeepsTheFile)
{
    const QString file = ProfileFileName();
    QFile before(file);
    // Read before the dialog is made. A file that cannot be opened counts as empty both times, so
    // the comparison also holds for a user who has no profile file yet.
    const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    TProfileConfig dialog(host);
    bool left = false;
    script->Interact([&](QDialog &shown) {
        ASSERT_TRUE(realkeys::waitActive(&shown));
        TQelGrid *grid = dialog.ProfileGrid;
        ASSERT_TRUE(QApplication::focusWidget() == grid->View() || realkeys::tabTo(grid->View()) > 0);
        // A cell typed into and Escape: the edit is dropped, the dialog stays; Escape again closes it.
        press(Qt::Key_Home);
        press(Qt::Key_F2);
        ASSERT_TRUE(grid->Editing());
        realkeys::type("x");
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
        // If the Escape also reached the dialog it would close shortly after the edit ended, so
        // the check waits a little before it looks.
        QTest::qWait(100);
        ASSERT_TRUE(shown.isVisible()) << "the first Escape ends only the edit";
        escapeFromList(shown, grid);
        left = true;
    });
    // ShowModal returns once the callback has closed the dialog, which is why the callback is set
    // up before it and the flag is checked after it.
    EXPECT_NE(dialog.ShowModal(), QDialog::Accepted);
    EXPECT_TRUE(left);
    QFile after(file);
    EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), bytes);
}

namespace
{
// Whether the cell of the focused row in column shows inside the rows' view: its left edge, and its
// right edge unless the cell is wider than the view.
bool cellInView(TCustomdxTreeList *list, int column)
{
    QWidget *rows = list->View()->viewport();
    // The viewport's rectangle is moved into the list's coordinates, the ones CellRect uses;
    // compared without this, headers and borders would shift the two against each other.
    const QRect view(rows->mapTo(list, QPoint()), rows->size());
    const QRect cell = list->CellRect(list->FocusedNode(), column);
    // In a view from 0 to 299, a cell from 250 to 349 is not in view, because its right edge is
    // cut off although it would fit. A cell of 400 pixels starting at 0 is, since no scrolling
    // could show more of it at once.
    return cell.left() >= view.left() && cell.left() < view.right() &&
           (cell.right() <= view.right() || cell.width() > view.width());
}
} // namespace

// Follows the focus through opening, Add, a refused OK and Remove. The dialog is built twice, so
// the second round shows that the first left nothing behind, neither in the file nor in the focus.
// Each round removes the row it added and ends with Escape.
TEST_F(KeyboardDay, TheProfileDialogHasTheFocusInItsGridAfterEveryOpenAddAndRefusal)
{
    const QString file = ProfileFileName();
    QFile before(file);
    const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        TProfileConfig dialog(host);
        TQelGrid *grid = dialog.ProfileGrid;
        bool left = false;
        script->Interact([&](QDialog &shown) {
            ASSERT_TRUE(realkeys::waitActive(&shown));
            ASSERT_GE(dialog.RowCount(), 1);
            EXPECT_EQ(QApplication::focusWidget(), grid->View()) << "the grid has the focus as it opens";
            EXPECT_EQ(grid->FocusedNode(), grid->Items(0));
            // The count before Add is also the index of the row that Add appends: with one profile
            // the new row is number 1. The later checks use it in that sense.
            const int rows = dialog.RowCount();
            // Kept to show after Remove that the added row went and the first one stayed; the
            // count alone would not tell them apart.
            const QString first = dialog.Cell(0, TProfileConfig::colProfileNameIndex);

            // Back to Add by keys: Ctrl+Shift+Tab leaves the grid for Remove, Shift+Tab reaches Add.
            press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), dialog.cmdRemove);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), dialog.cmdAdd);
            press(Qt::Key_Space);
            ASSERT_EQ(dialog.RowCount(), rows + 1);
            EXPECT_EQ(QApplication::focusWidget(), grid->View()) << "after Add the grid has the focus";
            EXPECT_EQ(grid->FocusedNode(), grid->Items(rows));
            EXPECT_EQ(grid->FocusedColumn(), int(TProfileConfig::colProfileNameIndex));
            press(Qt::Key_F2);
            ASSERT_TRUE(grid->Editing());
            realkeys::type("Second");
            press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            EXPECT_EQ(dialog.Cell(rows, TProfileConfig::colProfileNameIndex), "Second");

            // OK by Ctrl+Tab and Space: the empty server is refused, and the grid has the focus on it.
            press(Qt::Key_Tab, Qt::ControlModifier);
            ASSERT_EQ(QApplication::focusWidget(), dialog.cmdOK);
            bool refused = false;
            // Set up before Space on OK, which raises the box. Its Return closes just the box; the
            // dialog stays open for the corrections.
            script->Interact([&](QDialog &box) {
                EXPECT_TRUE(realkeys::waitActive(&box));
                refused = true;
                press(Qt::Key_Return);
            });
            press(Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return refused; }));
            ASSERT_TRUE(realkeys::waitActive(&shown));
            EXPECT_EQ(script->Shown().constLast().Message.contains("Empty values not allowed for Profile"),
                      true)
                << script->Shown().constLast().Message.toStdString();
            // The box gives the keyboard back to the dialog first and the grid gets the focus
            // after that, so it is waited for. The focused cell then has to be the one that was
            // refused, the server of the new row.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid->View(); }))
                << "after the refusal the grid has the focus";
            EXPECT_EQ(grid->FocusedNode(), grid->Items(rows));
            EXPECT_EQ(grid->FocusedColumn(), int(TProfileConfig::colServerNameIndex));

            // Remove by keys takes the focused row.
            press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), dialog.cmdRemove);
            // Remove works on the focused row, and the focus is on the button by now, so the grid
            // has to remember the row while it is left.
            EXPECT_EQ(grid->FocusedNode(), grid->Items(rows)) << "leaving the grid keeps its row";
            press(Qt::Key_Space);
            ASSERT_EQ(dialog.RowCount(), rows);
            EXPECT_EQ(dialog.Cell(0, TProfileConfig::colProfileNameIndex), first);
            press(Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isVisible(); }));
            left = true;
        });
        dialog.ShowModal();
        EXPECT_TRUE(left);
        EXPECT_TRUE(realkeys::waitActive(host)) << "the opener is active again";
    }
    QFile after(file);
    EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), bytes);
}

// The first dialog serves to find out where the grid keeps its layout, and its folder is then
// deleted. The second dialog has to save its layout all the same.
TEST_F(KeyboardDay, TheProfileGridsLayoutFolderIsMadeAtItsFirstSave)
{
    QString folder;
    {
        TProfileConfig dialog(host);
        script->Interact([&](QDialog &shown) {
            ASSERT_TRUE(realkeys::waitActive(&shown));
            // The path is read while the dialog is shown and kept outside it, as the dialog is
            // gone at the end of the block.
            folder = QFileInfo(dialog.ProfileGrid->IniFileName).absolutePath();
            press(Qt::Key_Escape);
        });
        dialog.ShowModal();
        ASSERT_FALSE(folder.isEmpty());
        // A new user's first log-on: the folder of the layout is not there yet.
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    TProfileConfig dialog(host);
    QString layout;
    script->Interact([&](QDialog &shown) {
        ASSERT_TRUE(realkeys::waitActive(&shown));
        layout = dialog.ProfileGrid->IniFileName;
        press(Qt::Key_Escape);
    });
    dialog.ShowModal();
    // Saving is asked for directly, so the result does not depend on whether closing the dialog
    // saves. The layout file can exist afterwards only if its folder was made.
    dialog.ProfileGrid->StoreSettings();
    EXPECT_TRUE(QFileInfo::exists(layout)) << layout.toStdString();
}

// The address book with columns wider than its view: every cell that Tab, Shift+Tab, Left and Right reach is
// scrolled into view sideways, with its editor; Ctrl+Tab leaves the grid from a cell and its editor.
static void walkTheAddressBookNarrow(TtabControlMain *host)
{
    // Expects the address book to be the chosen page, its rows loaded and the focus in the grid.
    // The focus ends on User Note with no editor open, and the columns keep their new widths; the
    // test that goes on from here starts there.
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    TNabGrid *nab = page->NabGrid;
    // Columns wider than the view, as on a small screen.
    const std::vector<int> order = grid->VisibleColumnOrder();
    // Each column gets at least a third of the view and wider ones stay as they are. In a view of
    // 900 pixels that is 300 or more, so a fourth column already begins outside it.
    for (int c : order)
        grid->Columns(c)->SetWidth(
            std::max(grid->Columns(c)->Width(), grid->View()->viewport()->width() / 3));
    // The scroll bar's range grows once the new widths are laid out. Without a range there would
    // be nothing to scroll and the checks below would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->View()->horizontalScrollBar()->maximum() > 0; }));
    press(Qt::Key_Home);
    for (size_t i = 0; i < order.size(); ++i)
        press(Qt::Key_Left);
    ASSERT_EQ(grid->FocusedColumn(), order.front());
    // The targets alternate between the two ends, so each walk starts where the one before it
    // stopped and crosses the whole row. Two walks in a row to the same end would leave the second
    // without a press.
    const struct {
        const char *way;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;
    } walks[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, order.back()},
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, order.front()},
        {"Right", Qt::Key_Right, Qt::NoModifier, order.back()},
        {"Left", Qt::Key_Left, Qt::NoModifier, order.front()},
    };
    for (const auto &walk : walks) {
        SCOPED_TRACE(walk.way);
        // The check is made after each press and not just at the end, so a cell that is skipped by
        // the scrolling on the way is found and named by its column.
        for (size_t i = 0; i < order.size() && grid->FocusedColumn() != walk.to; ++i) {
            press(walk.key, walk.modifiers);
            ASSERT_EQ(QApplication::focusWidget(), grid->View());
            EXPECT_TRUE(cellInView(grid, grid->FocusedColumn())) << grid->FocusedColumn();
        }
        ASSERT_EQ(grid->FocusedColumn(), walk.to);
    }
    // User Note's editor shows inside the view.
    for (size_t i = 0; i < order.size() && grid->FocusedColumn() != nab->colUserNote->Index(); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(grid->FocusedColumn(), nab->colUserNote->Index());
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->Editing());
    QWidget *editor = grid->InplaceEditor()->Widget();
    // The part of the editor that can be seen: its rectangle in the view's coordinates, cut to the
    // view.
    const QRect shown = QRect(editor->mapTo(grid->View()->viewport(), QPoint()), editor->size()) &
                        grid->View()->viewport()->rect();
    // With a view of 300 pixels, an editor of 200 must show all 200, and one of 400 at least 298;
    // the two pixels leave room for edges.
    EXPECT_GE(shown.width(), std::min(editor->width(), grid->View()->viewport()->width() - 2))
        << "the editor shows whole, or as wide as the view";
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
}

TEST_F(KeyboardDay, ACellReachedByKeysIsScrolledIntoViewAndCtrlTabLeavesTheList)
{
    selectPageByKeys(TtabControlMain::CorvexAddressBook);
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R1")); }));
    ASSERT_GT(realkeys::tabTo(grid->View()), 0);
    walkTheAddressBookNarrow(host);

    // Ctrl+Tab out of the grid and Ctrl+Shift+Tab back into it; from an editor Ctrl+Tab stores it.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget())) << "Ctrl+Tab leaves the grid";
    // The control after the grid is remembered so that leaving backwards can be told from leaving
    // forwards: both end outside the grid, but not on the same control.
    QWidget *after = QApplication::focusWidget();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), grid->View()) << "Shift+Tab from the next control comes back";
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget())) << "Ctrl+Shift+Tab leaves backwards";
    EXPECT_NE(QApplication::focusWidget(), after);
    ASSERT_GT(realkeys::tabTo(grid->View()), 0);
    TNabGrid *nab = page->NabGrid;
    for (int i = 0; i < grid->ColumnCount() && grid->FocusedColumn() != nab->colContact->Index(); ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    // The focus comes back on a cell to the right of Contact, so the loop above goes backwards;
    // this check makes sure it got there before anything is typed.
    ASSERT_EQ(grid->FocusedColumn(), nab->colContact->Index());
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->Editing());
    press(Qt::Key_A, Qt::ControlModifier);
    realkeys::type("Lee");
    // Has to do two things at once: post the cell as a plain Tab does, and leave the grid where a
    // plain Tab would go on to the next cell.
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(storedElement(repository)->value("ADMIN_NAME"), "Lee");
}

TEST_F(KeyboardDay, ACellReachedByKeysIsScrolledIntoViewAtScaleTwo)
{
    // Qt reads the scale factor when the program starts, so it cannot be changed here. The program
    // starts itself again for this one test with the variable set; that process finds "2" and goes
    // on to the walk below, so it starts no further one.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != "2") {
        // The same walk in a process of its own at scale 2.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's name and has to be changed along with it.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KeyboardDay.ACellReachedByKeysIsScrolledIntoViewAtScaleTwo"});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough, since a run whose filter matches no test can end with
        // 0 too. The line in the output shows that one test really ran and passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    selectPageByKeys(TtabControlMain::CorvexAddressBook);
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R1")); }));
    ASSERT_GT(realkeys::tabTo(grid->View()), 0);
    walkTheAddressBookNarrow(host);
}

// A check cell can be changed by Space on the cell itself or in its editor. The first half shows
// that Space stores at once without opening an editor, the second compares pictures of the box
// with and without the editor.
TEST_F(KeyboardDay, SpaceTicksAndClearsACheckCellAndItsEditorShowsOneBox)
{
    TEmployeeFilteringTree *frame = nullptr;
    TQelTreeList *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(focusEmployeeByKeys("Ann Smith", frame, tree));
    TdxTreeListNode *ann = tree->FocusedNode();
    const QString annUid = GetNodeData(ann)->Uid;
    const int bit = frame->colCL6->Index();
    for (int i = 0; i < tree->ColumnCount() && tree->FocusedColumn() != tree->VisibleColumnOrder().front();
         ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    tabToColumn(tree, bit);

    // Space ticks, Space clears, each stored at once as a click on the box is.
    ASSERT_EQ(ann->Strings(bit), "N");
    const QString was = storedElement(annUid)->value("CLEARANCE_LEVEL_6");
    press(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedElement(annUid)->value("CLEARANCE_LEVEL_6") != was; }))
        << "the ticked bit is stored";
    // The value as stored for a ticked box, so that the second Space is compared with this one and
    // not with the value from before the test.
    const QString ticked = storedElement(annUid)->value("CLEARANCE_LEVEL_6");
    EXPECT_EQ(tree->FocusedNode()->Strings(bit), "Y");
    EXPECT_FALSE(tree->Editing());
    press(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedElement(annUid)->value("CLEARANCE_LEVEL_6") != ticked; }))
        << "the cleared bit is stored";
    EXPECT_EQ(tree->FocusedNode()->Strings(bit), "N");

    // In the editor one box shows, where the cell draws its own: ticked in the editor, the cell's clear
    // box does not show through.
    QWidget *rows = tree->View()->viewport();
    // Takes a picture of the box's inside from the rows' view, child widgets included, so an
    // editor lying over the cell is in it. The rectangle is computed anew for each picture, in the
    // list's coordinates, and mapped to the view.
    const auto boxImage = [&] {
        const QRect cell = tree->CellRect(tree->FocusedNode(), bit);
        // Inside the box's edge, where the row's colours do not show.
        const QRect box = TdxTreeListCheckColumn::CheckBoxRect(cell, tree).adjusted(2, 2, -2, -2);
        return rows->grab(QRect(rows->mapFrom(tree, box.topLeft()), box.size())).toImage();
    };
    // The cell is clear again after the two presses of Space, and no editor is open: this is the
    // picture the ticked editor must differ from.
    const QImage clear = boxImage();
    press(Qt::Key_F2);
    ASSERT_TRUE(tree->Editing());
    auto *box = qobject_cast<QCheckBox *>(tree->InplaceEditor()->Widget());
    ASSERT_NE(box, nullptr);
    // The box is ticked directly, not by a key, because the subject here is how the editor is
    // drawn. Return below posts it as it would any edit.
    box->setChecked(true);
    QTest::qWait(50);
    const QImage editing = boxImage();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->Editing(); }));
    ASSERT_EQ(tree->FocusedNode()->Strings(bit), "Y");
    EXPECT_NE(editing, clear) << "where the cell draws its box the edited, ticked one shows";
}

// The shortcuts of the page and of its tool bar, used from the tree. The row stored for the
// refresh also serves the search, which needs a second row to move on to.
TEST_F(KeyboardDay, TheComplexWbsPagesFindRefreshAndHeaderMenuByKeys)
{
    selectPageByKeys(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TQelTreeList *tree = page->ComplexWBSTree->ComplexWbsTree;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Category 1")); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0);
    press(Qt::Key_Home);

    // Ctrl+R: Refresh All shows an element stored since the page loaded.
    const QString category = GetNodeData(nodeNamed(tree, "Category 1"))->Uid;
    // Goes straight into the store, past the page, so the tree cannot show it until it is
    // refreshed.
    addElement(storekinds::pmePROJECT, category, "Complex WBS 002", {{"FS_STATE", "0"}});
    press(Qt::Key_R, Qt::ControlModifier);
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Complex WBS 002")); }))
        << "Ctrl+R refreshes the whole tree";

    // Ctrl+F: the find bar with the focus in its name box; Return searches, F3 goes to the next match.
    press(Qt::Key_F, Qt::ControlModifier);
    TQelQuickEdit *bar = page->tbComplexWBS->QuickEditWindow();
    ASSERT_NE(bar, nullptr) << "Ctrl+F opens Find";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == bar->NameBox(); }));
    realkeys::type("Complex WBS 001");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeNamed(tree, "Complex WBS 001"); }));
    // The search goes by words, so "Complex WBS 002", added above, matches too and gives F3 a
    // place to go.
    press(Qt::Key_F3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() != nodeNamed(tree, "Complex WBS 001"); }))
        << "F3 moves to the next row holding a searched word";
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == bar->NameBox(); }));
    press(Qt::Key_Escape);
    // The tool bar gives no find window once it is closed. This is waited for before the focus is
    // checked, since the tree gets it back as a result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->tbComplexWBS->QuickEditWindow(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tree->View(); }))
        << "the tree has the focus once the find bar closes";

    // The header menu by Ctrl with Shift+F10 or the menu key, under the focused column's header, its
    // first item highlighted; Return on Customize opens the form active, Escape closes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tree->TopNode()); }));
    press(Qt::Key_Home);
    const struct {
        const char *name;
        std::function<void()> keys;
    } ways[] = {
        {"Ctrl+Shift+F10", [] { press(Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); }},
        {"Ctrl+menu key",
         [] {
             QWindow *window = realkeys::focusWindow();
             // The request carries the mouse position, as one from the keyboard does. The menu
             // still has to open under the header, which the position check below tells apart from
             // a menu opened at the mouse.
             const QPoint global = QCursor::pos();
             QTest::keyPress(window, Qt::Key_Menu, Qt::ControlModifier);
             // The test's key press sends the key alone, so the menu request is sent by hand
             // between press and release, with Ctrl in it: that is what asks for the header's menu
             // and not the row's.
             QContextMenuEvent request(QContextMenuEvent::Keyboard, window->mapFromGlobal(global), global,
                                       Qt::ControlModifier);
             QGuiApplication::sendEvent(window, &request);
             QTest::keyRelease(window, Qt::Key_Menu, Qt::ControlModifier);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The keys go to the window that has the focus: the list's, once the window manager gave it back.
        ASSERT_TRUE(realkeys::waitActive(host));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tree->View(); }));
        way.keys();
        QMenu *menu = openedMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu, tree->HeaderMenu());
        EXPECT_EQ(menu->activeAction(), menu->findChild<QAction *>("Contmenu"));
        EXPECT_TRUE(menu->findChild<QAction *>("Excelmenu")) << "Export To CSV is on it";
        QWidget *header = tree->View()->header();
        // The first pixel row below the header: for a header that starts at 200 on the screen and
        // is 24 high, the menu's top is at 224. The horizontal place is not compared.
        EXPECT_EQ(menu->pos().y(), header->mapToGlobal(QPoint(0, header->height())).y())
            << "under the header";
        press(Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return tree->CustomizeForm() && tree->CustomizeForm()->isVisible(); }));
        ASSERT_TRUE(realkeys::waitActive(tree->CustomizeForm())) << "Customize opens active";
        press(Qt::Key_Escape);
        // Closing may hide the form or destroy it, so either counts. The form is asked for anew
        // each time and no pointer to it is kept.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !tree->CustomizeForm() || !tree->CustomizeForm()->isVisible();
        })) << "Escape closes Customize";
        ASSERT_TRUE(realkeys::waitActive(host));
        EXPECT_EQ(QApplication::focusWidget(), tree->View());
    }
}

TEST_F(KeyboardDay, TheAddressBooksDeleteQuestionDefaultsToNoAndNewRepositorysCancelKeepsTheFocus)
{
    selectPageByKeys(TtabControlMain::CorvexAddressBook);
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R1")); }));
    // A second repository, so that the focus has another row it could wrongly move to when a
    // dialog closes.
    addElement(storekinds::pmeQUEUE, {}, "R2", {{"FLAG", "0"}, {"HOST_NAME", "Q.TWO"}});
    page->btnRefreshClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R2")); }));
    ASSERT_GT(realkeys::tabTo(grid->View()), 0);
    press(Qt::Key_Home);
    TdxTreeListNode *first = grid->FocusedNode();
    ASSERT_NE(first, nullptr);
    // Moves the focus to another column, so that keeping the cell after the dialogs can be told
    // from starting over at the row's first one.
    press(Qt::Key_Right);
    const int column = grid->FocusedColumn();

    // Delete asks; Return takes the default, No, and nothing goes.
    const QSet<QString> before = snapshot();
    bool asked = false;
    // The focus is checked inside the box, where Return will act on it. The default recorded by
    // the script is compared after it, so the mark and the focus are known to agree.
    script->Interact([&](QDialog &box) {
        ASSERT_TRUE(realkeys::waitActive(&box));
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), "No") << "No holds the focus";
        asked = true;
        press(Qt::Key_Return);
    });
    press(Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }));
    EXPECT_EQ(script->Shown().constLast().DefaultButton, "No");
    ASSERT_TRUE(realkeys::waitActive(host));
    EXPECT_EQ(QApplication::focusWidget(), grid->View()) << "the focus is back where it was";
    EXPECT_TRUE(changesSince(before).isEmpty()) << "Return on the question deletes nothing";
    EXPECT_EQ(grid->FocusedNode(), first);

    // New Repository left by Cancel: the focus stays on the row and cell it was on.
    bool cancelled = false;
    script->Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(realkeys::waitActive(d));
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }));
        cancelled = true;
    });
    page->cmdAdd->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled; }));
    ASSERT_TRUE(realkeys::waitActive(host));
    EXPECT_EQ(grid->FocusedNode(), first) << "the row that had the focus keeps it";
    EXPECT_EQ(grid->FocusedColumn(), column);
    // Still compared with the snapshot from before the Delete key, so it covers the question and
    // the cancelled dialog together.
    EXPECT_TRUE(changesSince(before).isEmpty());
}

TEST_F(KeyboardDay, TheXmlGridsStateColumnHasItsCaptionAndTheEmployeeExportLeavesCellsWithoutBoxEmpty)
{
    selectPageByKeys(TtabControlMain::XMLMessageHandler);
    auto *xml = dynamic_cast<TXMLMessagePivot *>(host->XMLMessagePivot);
    ASSERT_NE(xml, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return xml->XMLMessagePivot->Count() > 0; }));
    EXPECT_EQ(xml->XMLMessagePivot->GetHeaderCaption(xml->colState->Index()), "State");

    TEmployeeFilteringTree *frame = nullptr;
    TQelTreeList *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(focusEmployeeByKeys("Ann Smith", frame, tree));

    // Export To CSV from the header menu by keys.
    // Into the documents folder, where the next Save As starts as it would without this export.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString csv = QDir(documents).filePath(QStringLiteral("employees.csv"));
    // A file left by an earlier run would otherwise pass for the result of this export.
    QFile::remove(csv);
    // The answers are used in the order they are given: the path for the file dialog, then Cancel
    // for the question that follows. Both have to be queued before the menu item starts the
    // export.
    script->Enter(csv).Press("Cancel"); // the file's name; then no launch
    press(Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    QMenu *menu = openedMenu();
    ASSERT_EQ(menu, tree->HeaderMenu());
    QAction *excel = menu->findChild<QAction *>("Excelmenu");
    ASSERT_NE(excel, nullptr);
    for (int i = 0; i < 10 && menu->activeAction() != excel; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), excel);
    press(Qt::Key_Return);
    // No answers left means that both dialogs have come and been answered, so the file can be read
    // after this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->PendingAnswers() == 0; }));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    file.close();
    QFile::remove(csv);
    // The least that makes the checks below meaningful: the header, the employee's row and one row
    // without a box.
    ASSERT_GE(lines.size(), 3) << lines.join("\n").toStdString();
    const QStringList header = lines[0].split(',');
    // The cells are cut at commas and keep their quotation marks, so the caption is looked up with
    // them. Its place in the header is then used for all rows, which relies on no cell before it
    // holding a comma of its own.
    const qsizetype access = header.indexOf("\"Access to Financial Client\"");
    ASSERT_GE(access, 0) << lines[0].toStdString();
    int withBox = 0, withoutBox = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(',');
        ASSERT_GT(cells.size(), access) << lines[i].toStdString();
        if (lines[i].contains("Ann Smith")) {
            ++withBox;
            EXPECT_NE(cells[access], "") << lines[i].toStdString();
        } else {
            ++withoutBox;
            // An empty cell may be written as nothing or as a pair of quotation marks; both count
            // as empty.
            EXPECT_TRUE(cells[access].isEmpty() || cells[access] == "\"\"") << lines[i].toStdString();
        }
    }
    EXPECT_EQ(withBox, 1);
    // Without at least one such row the loop would have checked nothing about cells that have no
    // box.
    EXPECT_GE(withoutBox, 1) << lines.join("\n").toStdString();
}
