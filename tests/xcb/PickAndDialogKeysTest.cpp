// Picks and dialogs by the keyboard on a real X server: one Return picks a type in the address book
// and the focus stays on its row, New Repository's OK leaves the focus on the new row, the repository
// picker takes a resource's repository back by Delete or a double click, and a dialog taller than
// the screen opens inside it and scrolls to the button Tab reaches.
#include <QComboBox>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>

#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NabGrid.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/xcb/PagesOnScreen.h"
#include "tests/xcb/RealKeys.h"
#include "tests/xcb/RealMouse.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/panels/QelPageControls.h"

namespace
{
using realkeys::press;

// Walks through picks and dialogs mostly by keyboard, with the pointer for cells and tool bar
// buttons, and checks where the focus ends and what the store holds. Set-up adds a resource that
// lists both repositories and the two repositories themselves, then opens the pages with the
// dialog script, which fails a test on an unexpected dialog. Dialog handlers are queued before the
// click that opens the dialog, and a local set near their end tells the test that they got that
// far.
class PickAndDialogKeys : public PagesOnScreen
{
protected:
    void SetUp() override
    {
        PagesOnScreen::SetUp();
        const QString office = addElement(storekinds::pmeOFFICE, {}, "Harbour Office");
        ann = addElement(storekinds::pmeRESOURCE, office, "Ann Smith",
                         {{"FS_CODE", "E100"}, {"DESCRIPTION", "R1;R2;"}});
        addElement(storekinds::pmeQUEUE, {}, "R1",
                   {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}, {"WEB_SERVER_PATH", "/one"}});
        r2 = addElement(storekinds::pmeQUEUE, {}, "R2",
                        {{"FLAG", "0"}, {"HOST_NAME", "Q.TWO"}, {"WEB_SERVER_PATH", "/two"}});
        openPagesWithScript();
    }
    // ASSERT cannot be used in a function that returns a value, so a failed cast is recorded here
    // and null handed back; each caller stops on the null itself.
    TNameAndAddressBook *addressBook()
    {
        selectPageByKeys(TtabControlMain::CorvexAddressBook);
        auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
        EXPECT_NE(page, nullptr);
        return page;
    }
    // New Repository filled by keys from its name field on, its name ending in suffix.
    static void fillNewRepository(TNewRepositoryFrm *d, const QString &suffix)
    {
        ASSERT_GT(realkeys::tabTo(d->edtName), 0);
        // Puts the caret behind the name already there, so that the suffix is added to it: QELR
        // and 9 give QELR9.
        press(Qt::Key_End);
        realkeys::type(suffix);
        // One Tab goes before each entry, so the list must follow the dialog's tab order from the
        // name on. The empty third entry passes its stop without typing, and the focus is left
        // where the note was typed.
        for (const char *typed : {"FIN.Q9", "Ledger", "", "Dana", "d@x.org", "555", "/q9", "note"}) {
            press(Qt::Key_Tab);
            realkeys::type(QString::fromLatin1(typed));
        }
    }
    QString stored(const QString &id, const char *key) const
    {
        return storedElement(id)->value(QString::fromLatin1(key));
    }

    QString ann, r2;
};

} // namespace

TEST_F(PickAndDialogKeys, OneReturnInTheOpenListPicksTheTypeAndTheFocusStaysOnItsRow)
{
    TNameAndAddressBook *page = addressBook();
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R2")); }));
    const int type = page->NabGrid->colFlag->Index();
    // The two ways depend on their order: R2 starts with FLAG 0, Down in the first list stores 1,
    // and Up in the second brings back 0.
    const struct {
        const char *name;
        Qt::Key open;
        Qt::KeyboardModifiers modifiers;
        Qt::Key move;
        const char *stored;
    } ways[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier, Qt::Key_Down, "1"},
                {"F4", Qt::Key_F4, Qt::NoModifier, Qt::Key_Up, "0"}};
    for (const auto &w : ways) {
        SCOPED_TRACE(w.name);
        TdxTreeListNode *row = nodeNamed(grid, "R2");
        ASSERT_NE(row, nullptr);
        QWidget *viewport = grid->View()->viewport();
        // The first round should leave the focus on this cell, so the second can open the editor
        // straight away, without the click and its pause.
        if (grid->FocusedNode() != row || grid->FocusedColumn() != type) {
            realmouse::click(viewport, viewport->mapFrom(grid, grid->CellRect(row, type).center()));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return grid->FocusedNode() == row && grid->FocusedColumn() == type; }));
            QTest::qWait(700); // past the click-to-edit pause: F2 opens the editor
        }
        if (!grid->Editing())
            press(Qt::Key_F2);
        ASSERT_TRUE(grid->Editing());
        auto *combo = qobject_cast<QComboBox *>(grid->InplaceEditor()->Widget());
        ASSERT_NE(combo, nullptr);
        press(w.open, w.modifiers);
        // Waits for the list, so that the move key and Return act in it and not on the closed
        // combo box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
        press(w.move);
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); })) << "one Return picks and posts";
        EXPECT_EQ(stored(r2, "FLAG"), w.stored);
        ASSERT_NE(grid->FocusedNode(), nullptr);
        EXPECT_EQ(grid->FocusedNode()->Strings(0), "R2") << "the focus stays on the row";
        EXPECT_EQ(grid->FocusedColumn(), type);
        EXPECT_EQ(QApplication::focusWidget(), grid->View());
    }
}

TEST_F(PickAndDialogKeys, NewRepositorysOkLeavesTheFocusOnTheNewRowOfTheList)
{
    TNameAndAddressBook *page = addressBook();
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R2")); }));
    // The focus must start outside the list, or finding it there after OK would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), host->tabControl->tabBar());
    bool filled = false;
    script->Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(realkeys::waitActive(d));
        fillNewRepository(d, "9");
        press(Qt::Key_Tab); // out of the memo
        // Set before Return, which closes the dialog; a check that failed earlier leaves it false
        // and the wait after the Add click times out.
        filled = true;
        press(Qt::Key_Return);
    });
    realmouse::click(page->cmdAdd, page->cmdAdd->rect().center()); // a tool bar button, no tab stop
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled && bool(nodeNamed(grid, "QELR9")); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid->View(); }))
        << "the list takes the focus";
    ASSERT_NE(grid->FocusedNode(), nullptr);
    EXPECT_EQ(grid->FocusedNode()->Strings(0), "QELR9") << "on the new row";
}

TEST_F(PickAndDialogKeys, TheRepositoryPickerTakesAResourcesRepositoryBackByDeleteOrADoubleClick)
{
    selectPageByKeys(TtabControlMain::EmployeesFiltering);
    auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    ASSERT_NE(employees, nullptr);
    TEmployeeFilteringTree *frame = employees->EmployeeFilteringTree;
    TQelTreeList *tree = frame->EmployeeFilterTree;
    for (const bool byDelete : {true, false}) {
        SCOPED_TRACE(byDelete ? "Delete" : "a double click");
        // Each round takes R1 away and leaves R2; in the store, so the resource gets both names
        // back before the next search.
        withStore([&](EmbeddedStore &store) { store.setValue(ann, "DESCRIPTION", "R1;R2;"); });
        ASSERT_GT(realkeys::tabTo(frame->edtSoundsLike), 0);
        // Selects what the round before typed, so that typing replaces it.
        press(Qt::Key_A, Qt::ControlModifier);
        realkeys::type("Ann");
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Ann Smith")); }));
        TdxTreeListNode *node = nodeNamed(tree, "Ann Smith");
        // The button of the repository cell, by the pointer.
        const int column = frame->colQelRepository->Index();
        QWidget *viewport = tree->View()->viewport();
        realmouse::click(viewport, viewport->mapFrom(tree, tree->CellRect(node, column).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == node; }));
        // The first click gives the cell the focus and the second opens its editor; the pause
        // keeps the two from being taken as one double click.
        QTest::qWait(700);
        realmouse::click(viewport, viewport->mapFrom(tree, tree->CellRect(node, column).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->Editing(); }));
        auto *button = tree->InplaceEditor()->Widget()->findChild<QToolButton *>();
        ASSERT_NE(button, nullptr);
        // The names left in the chosen list just before OK. While it is empty, the wait below
        // knows that the handler has not got that far.
        QStringList atOk;
        script->Interact([&](QDialog &dialog) {
            auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(realkeys::waitActive(picker));
            TQelGrid *chosen = picker->RepositoryGridBottom->RepositoryGrid;
            ASSERT_GT(realkeys::tabTo(chosen->View()), 0) << "Tab reaches the chosen list";
            press(Qt::Key_Home);
            ASSERT_NE(chosen->FocusedNode(), nullptr);
            ASSERT_EQ(chosen->FocusedNode()->Strings(0), "R1");
            if (byDelete) {
                press(Qt::Key_Delete);
            } else {
                QWidget *rows = chosen->View()->viewport();
                // The double click is sent to the window, so the cell's centre is turned from grid
                // to viewport and then to window coordinates.
                const QPoint at = realmouse::inWindow(
                    rows, rows->mapFrom(chosen, chosen->CellRect(chosen->TopNode(), 0).center()));
                QTest::mouseDClick(realmouse::windowOf(rows), Qt::LeftButton, {}, at);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker->RepositoryGridBottom->Names().size() == 1; }));
            atOk = picker->RepositoryGridBottom->Names();
            press(Qt::Key_Return); // presses OK from the list
        });
        realmouse::click(button, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return script->PendingAnswers() == 0 && !atOk.isEmpty(); }));
        EXPECT_EQ(atOk, QStringList({"R2"}));
        // The removed name goes from the stored text with its semicolon, so R1;R2; becomes R2;.
        // The store is polled, as it may be written after the dialog has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored(ann, "DESCRIPTION") == "R2;"; }))
            << stored(ann, "DESCRIPTION").toStdString();
        // Closes an editor left open, so that the next round's Tab does not start inside it.
        if (tree->Editing())
            press(Qt::Key_Escape);
    }
}

TEST_F(PickAndDialogKeys, ADialogTallerThanTheScreenOpensInsideItAndScrollsToTheButtonTabReaches)
{
    TNameAndAddressBook *page = addressBook();
    ASSERT_NE(page, nullptr);
    TQelGrid *grid = page->NabGrid->NabGrid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R2")); }));
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPointSizeF(font.pointSizeF() * 5); // its rows need more than the screen's height
    QApplication::setFont(large);
    // Restores the font on every way out, also when an ASSERT returns early, so that later tests
    // keep the normal size.
    const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
    bool walked = false;
    script->Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(realkeys::waitActive(d));
        const QRect room = d->screen()->availableGeometry();
        // The window manager may place the frame after the dialog shows, so its position is
        // polled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return room.contains(d->frameGeometry()); }))
            << "the frame lies inside the screen's available area";
        auto *area = d->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        // Makes sure the case is real: if the rows fitted the screen, the checks on OK could pass
        // without any scrolling.
        EXPECT_GT(area->widget()->minimumSizeHint().height(), room.height()) << "its rows need more";
        fillNewRepository(d, "8");
        ASSERT_GT(realkeys::tabTo(d->cmdOK), 0);
        // Mapping a position takes no account of clipping, so a button scrolled out of view would
        // give a place beyond the dialog or the screen. That is why its rectangle is checked
        // against both.
        const QRect ok(d->cmdOK->mapToGlobal(QPoint()), d->cmdOK->size());
        EXPECT_TRUE(room.contains(ok)) << "OK shows on the screen";
        EXPECT_TRUE(d->rect().contains(QRect(d->cmdOK->mapTo(d, QPoint()), d->cmdOK->size())))
            << "and inside the dialog";
        walked = true;
        // Space presses OK, which has the focus after the Tab walk.
        press(Qt::Key_Space);
    });
    realmouse::click(page->cmdAdd, page->cmdAdd->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return walked && bool(nodeNamed(grid, "QELR8")); }));
}
