// One Return picks on a real X server: in the properties dialog's open currency list it picks the item
// and posts the row, the dialog staying open with the focus on that row; in the repository picker's
// upper list it chooses the highlighted repository, and Return on one chosen already presses OK.
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <optional>

#include "app/ComplexWBSTree.h"
#include "app/ProEdit2.h"
#include "app/ProjectCreation.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "platform/inspector/TdxInspectorView.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/xcb/PagesOnScreen.h"
#include "tests/xcb/RealKeys.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/panels/QelPageControls.h"

namespace
{
using realkeys::press;

// The fixture seeds a category with one complex WBS, an office with one resource, and two
// repositories, then opens the pages with a script. Each test walks to a tree node or cell by keys
// and hands script->Interact() a handler for the dialog before pressing the key that opens it. The
// handler drives the dialog and sets a flag as its last step. A failed ASSERT leaves just the
// function or lambda it stands in, so the test body waits for that flag to know that the handler
// ran to its end. Both tests finish by reading the changed fields back from the store.
class PickReturnKeys : public PagesOnScreen
{
protected:
    void SetUp() override
    {
        // The elements go in between the base set-up and openPagesWithScript(), so the pages open
        // over a filled store.
        PagesOnScreen::SetUp();
        const QString category = addElement(storekinds::pmeFOLDER, {}, "Category 1");
        // Currency and repository start at values other than the ones picked later, so that both
        // picks show up as a change in the store: 1002 becomes 1006 and R1 becomes R2.
        wbs = addElement(storekinds::pmePROJECT, category, "Complex WBS 001",
                         {{"FS_STATE", "0"},
                          {"START_DT", "2024-01-10 08:00:00"},
                          {"CURRENCY_ID", "1002"}, // EUR
                          {"FULL_NAME", "Ann Smith"},
                          {"TARGET_REPOSITORY", "R1"}});
        const QString office = addElement(storekinds::pmeOFFICE, {}, "Harbour Office");
        // DESCRIPTION holds the resource's repositories as names that each end in a semicolon:
        // "R1;" here, "R1;R2;" once R2 is added.
        ann = addElement(storekinds::pmeRESOURCE, office, "Ann Smith",
                         {{"FS_CODE", "E100"}, {"DESCRIPTION", "R1;"}});
        addElement(storekinds::pmeQUEUE, {}, "R1",
                   {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}, {"WEB_SERVER_PATH", "/one"}});
        addElement(storekinds::pmeQUEUE, {}, "R2",
                   {{"FLAG", "0"}, {"HOST_NAME", "Q.TWO"}, {"WEB_SERVER_PATH", "/two"}});
        openPagesWithScript();
    }
    // In the picker's upper list by Tab, Home and Down to `name`.
    static void highlight(TSelectRepositoryFrm *picker, const QString &name)
    {
        // Keys go to whichever window has the focus, so the picker has to be active before the
        // first one is pressed.
        ASSERT_TRUE(realkeys::waitActive(picker));
        TQelGrid *top = picker->RepositoryGridTop->RepositoryGrid;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(top, name)); }));
        // The focus is looked at first because tabTo() presses Tab before it checks: from a list
        // that already has the focus it would walk away and need a whole round to come back.
        ASSERT_TRUE(QApplication::focusWidget() == top->View() || realkeys::tabTo(top->View()) > 0)
            << "Tab reaches the upper list";
        // Home gives a known start. The loop presses Down at most Count() times, so a name that is
        // never reached ends in the assertion below and not in an endless loop.
        press(Qt::Key_Home);
        for (int i = 0; i < top->Count() && top->FocusedNode() != nodeNamed(top, name); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(top->FocusedNode(), nodeNamed(top, name));
    }
    // Asks for the element anew on each call, which lets the tests poll it inside qWaitFor() until
    // a change has arrived.
    QString stored(const QString &id, const char *key)
    {
        return storedElement(id)->value(QString::fromLatin1(key));
    }

    // Ids of the two elements whose stored fields the tests check at the end.
    QString wbs, ann;
};

} // namespace

// The walk nests: the tree's context menu opens the properties dialog, whose handler opens the
// repository picker with a handler of its own. The store is checked after both dialogs have
// closed.
TEST_F(PickReturnKeys, OneReturnInAPropertiesRowsListPicksAndPostsAndTheFocusStaysOnTheRow)
{
    selectPageByKeys(TtabControlMain::ComplexWBS);
    auto *page = dynamic_cast<TComplexWbsDragFrame *>(host->ComplexWbsDragFrame);
    ASSERT_NE(page, nullptr);
    TComplexWBSTree *wbsTree = page->ComplexWBSTree;
    TQelTreeList *tree = wbsTree->ComplexWbsTree;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(tree, "Category 1")); }));
    ASSERT_GT(realkeys::tabTo(tree->View()), 0);
    // Home goes to the category, Right opens it and Down steps to its one child.
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeNamed(tree, "Complex WBS 001"); }));

    // Set on the handler's last line; if it stays false, the handler stopped at a failed assertion
    // or never ran.
    bool walked = false;
    script->Interact([&](QDialog &dialog) {
        auto *properties = dynamic_cast<TProjectCreation *>(&dialog);
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(realkeys::waitActive(properties));
        TQelInspector *inspector = properties->ProJDetailInsp;
        ASSERT_TRUE(QApplication::focusWidget() == inspector->View() ||
                    realkeys::tabTo(inspector->View()) > 0);
        ASSERT_EQ(properties->rowCurrency->Text(), "EUR");
        // Ten presses are the limit for reaching the row; the assertion after the loop tells
        // whether they were enough.
        for (int i = 0; i < 10 && inspector->FocusedRow() != properties->rowCurrency; ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(inspector->FocusedRow(), properties->rowCurrency);

        // The items in their order: CAD CHF EUR GBP JPY USD.
        const struct {
            const char *name;
            Qt::Key open;
            Qt::KeyboardModifiers modifiers;
            Qt::Key move;
            int moves;
            // The second way starts from what the first one posted: one Down from EUR gives GBP,
            // then two Ups from GBP pass EUR and end on CHF. Changing the order or a count changes
            // the later expectations too.
            const char *picked;
        } ways[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier, Qt::Key_Down, 1, "GBP"},
                    {"F4", Qt::Key_F4, Qt::NoModifier, Qt::Key_Up, 2, "CHF"}};
        for (const auto &w : ways) {
            SCOPED_TRACE(w.name);
            press(w.open, w.modifiers);
            // The move keys are meant for the list, so they must wait until it is open.
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                << "the list drops down";
            // Editing has to be seen as on here, otherwise the wait for its end after Return would
            // pass without proving anything.
            ASSERT_TRUE(inspector->Editing());
            for (int i = 0; i < w.moves; ++i)
                press(w.move);
            press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }))
                << "one Return picks and posts";
            // Gives late effects of the same Return, such as the dialog closing or the focus
            // moving away, time to show before the checks.
            QTest::qWait(100);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(properties->isVisible()) << "the dialog stays open";
            EXPECT_EQ(properties->rowCurrency->Text(), w.picked);
            EXPECT_EQ(inspector->FocusedRow(), properties->rowCurrency) << "the focus stays on the row";
            EXPECT_EQ(QApplication::focusWidget(), inspector->View());
        }

        // The single repository pick: Return on the highlighted R2 chooses it in place of R1, Return
        // again presses OK.
        bool picked = false;
        // Handed over while the outer handler is still running; it serves the picker that F4 opens
        // from the repository row further down.
        script->Interact([&](QDialog &shown) {
            auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&shown);
            ASSERT_NE(picker, nullptr);
            ASSERT_NO_FATAL_FAILURE(highlight(picker, "R2"));
            press(Qt::Key_Return);
            // The whole list is compared, so R1 must be gone: this row holds a single repository,
            // unlike the employee cell in the other test, which keeps both.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return picker->RepositoryGridBottom->Names() == QStringList({"R2"}); }));
            EXPECT_TRUE(picker->isVisible()) << "the first Return chooses, OK is not pressed";
            press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); })) << "the second presses OK";
            picked = true;
        });
        // The loop has no count. The assertion that each Up moved the focus is what ends it if the
        // row cannot be reached.
        while (inspector->FocusedRow() != properties->rowRepository) {
            TdxInspectorRow *was = inspector->FocusedRow();
            press(Qt::Key_Up);
            ASSERT_NE(inspector->FocusedRow(), was);
        }
        press(Qt::Key_F4);
        // Waiting on the flag works whether the F4 press returns at once or after the picker has
        // closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }));
        ASSERT_TRUE(realkeys::waitActive(properties));
        EXPECT_EQ(properties->rowRepository->Text(), "R2");
        // The row may still be in edit after the pick; Return then posts it, so that the Tab walk
        // to OK starts from the row at rest.
        if (inspector->Editing()) {
            press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector->Editing(); }));
        }
        ASSERT_GT(realkeys::tabTo(properties->cmdOk), 0) << "Tab reaches OK";
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !properties->isVisible(); }));
        walked = true;
    });
    realkeys::menuKey();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, wbsTree->mnCW);
    // Guarded like the row walk: a Down that leaves the active item unchanged fails the test
    // instead of looping for ever.
    while (menu->activeAction() != wbsTree->mnEdit) {
        const QAction *was = menu->activeAction();
        press(Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), was);
    }
    // Return on the edit item brings up the properties dialog, and with it the handler given
    // above.
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return walked; }));
    // The store keeps the currency's code and not its text, so CHF is looked for as 1006.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(wbs, "CURRENCY_ID") == "1006"; }))
        << "CHF: " << stored(wbs, "CURRENCY_ID").toStdString();
    EXPECT_EQ(stored(wbs, "TARGET_REPOSITORY"), "R2");
}

// Here the cell takes several repositories, so Return adds R2 to the R1 that is already chosen.
TEST_F(PickReturnKeys, ReturnInTheRepositoryPickersUpperListChoosesTheHighlightedRepository)
{
    TEmployeeFilteringTree *frame = nullptr;
    TQelTreeList *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(focusEmployeeByKeys("Ann Smith", frame, tree));
    // Shift+Tab to the first cell, Tab along the row to the repository cell.
    for (int i = 0; i < tree->ColumnCount() && tree->FocusedColumn() != tree->VisibleColumnOrder().front();
         ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    // Both column walks are bounded by the column count, and the assertion after them checks that
    // the focus arrived.
    const int column = frame->colQelRepository->Index();
    for (int i = 0; i < tree->ColumnCount() && tree->FocusedColumn() != column; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(tree->FocusedColumn(), column);
    ASSERT_EQ(QApplication::focusWidget(), tree->View());

    bool picked = false;
    script->Interact([&](QDialog &dialog) {
        auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
        ASSERT_NE(picker, nullptr);
        ASSERT_NO_FATAL_FAILURE(highlight(picker, "R2"));
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return picker->RepositoryGridBottom->Names() == QStringList({"R1", "R2"});
        })) << picker->RepositoryGridBottom->Names().join(' ').toStdString();
        EXPECT_TRUE(picker->isVisible()) << "Return chooses R2 and leaves OK to the next";
        // The focus must still be in the upper list, on R2, for the next Return to meet a
        // repository already chosen and so press OK.
        EXPECT_EQ(QApplication::focusWidget(), picker->RepositoryGridTop->RepositoryGrid->View());
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); })) << "on a chosen one Return is OK";
        picked = true;
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }));
    // The result is written back in the order of the lower list, with a semicolon after the last
    // name as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(ann, "DESCRIPTION") == "R1;R2;"; }))
        << stored(ann, "DESCRIPTION").toStdString();
}
