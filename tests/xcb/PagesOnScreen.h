// The pages on a real X server: the administrator signed in through the real dialog, the page host the
// active window, and two XML messages in the store. The elements a test adds before openPages() show
// on its pages.
#pragma once

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <optional>

#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/tabControlMainForm.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/window/DialogScript.h"
#include "tests/app/pages/PageFixture.h"
#include "tests/xcb/RealKeys.h"
#include "treelist/QelTreeList.h"
#include "ui/panels/QelPageControls.h"

class PagesOnScreen : public PageFixture
{
protected:
    void openPages()
    {
        withStore([&](EmbeddedStore &store) {
            store.begin();
            store.addXmlMessage({"MSG1", "4", "First", "ACC-1", "N", "Ann", "555", "QELR01", "N", "0", "P1",
                                 "2024-03-01 10:00:00"});
            store.addXmlMessage({"MSG2", "5", "Second", "ACC-2", "E", "Bob", "556", "QELR02", "N", "0", "P2",
                                 "2024-03-02 10:00:00"});
            store.commitTransaction();
        });
        host = signInAdmin();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(realkeys::shownActive(host));
    }
    // openPages(), then a dialog script that fails the test on a dialog nobody told it of (made after the
    // sign-in, which answers its own dialogs).
    void openPagesWithScript()
    {
        openPages();
        script.emplace().OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    }
    void TearDown() override
    {
        script.reset();
        while (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        PageFixture::TearDown();
    }

    // The first row from the top whose text in column is name.
    static TdxTreeListNode *nodeNamed(TCustomdxTreeList *tree, const QString &name, int column = 0)
    {
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext())
            if (n->Strings(column) == name)
                return n;
        return nullptr;
    }

    // Tab to the page tabs, then the arrows along them until the page shows.
    void selectPageByKeys(TtabControlMain::TPage page)
    {
        QTabBar *bar = host->tabControl->tabBar();
        ASSERT_TRUE(QApplication::focusWidget() == bar || realkeys::tabTo(bar) > 0) << "Tab reaches the tabs";
        const Qt::Key toward = host->ActivePage() < page ? Qt::Key_Right : Qt::Key_Left;
        for (int i = 0; i < TtabControlMain::PageCount && host->ActivePage() != page; ++i)
            realkeys::press(toward);
        ASSERT_EQ(host->ActivePage(), page);
    }

    // By keys alone: the employee page, its sounds-like search for "Ann", Tab into the tree and Home, then
    // Right to open a row and Down to go on until the row named row has the focus; each key is seen done
    // before the next. The page's frame and tree are handed back.
    void focusEmployeeByKeys(const QString &row, TEmployeeFilteringTree *&frame, TQelTreeList *&tree)
    {
        selectPageByKeys(TtabControlMain::EmployeesFiltering);
        auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
        ASSERT_NE(employees, nullptr);
        frame = employees->EmployeeFilteringTree;
        tree = frame->EmployeeFilterTree;
        ASSERT_GT(realkeys::tabTo(frame->edtSoundsLike), 0);
        realkeys::type("Ann");
        realkeys::press(Qt::Key_Return);
        TQelTreeList *const shown = tree;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(shown->TopNode()); }));
        ASSERT_GT(realkeys::tabTo(tree->View()), 0) << "Tab reaches the tree once it shows a row";
        realkeys::press(Qt::Key_Home);
        for (int i = 0; i < 20 && tree->FocusedNode() != nodeNamed(tree, row); ++i) {
            TdxTreeListNode *at = tree->FocusedNode();
            ASSERT_NE(at, nullptr);
            if (!at->Expanded() && at->HasChildren()) {
                realkeys::press(Qt::Key_Right);
                ASSERT_TRUE(QTest::qWaitFor([&] { return shown->FocusedNode() == at && at->Expanded(); }));
            } else {
                realkeys::press(Qt::Key_Down);
                ASSERT_TRUE(QTest::qWaitFor([&] { return shown->FocusedNode() != at; }));
            }
        }
        ASSERT_EQ(tree->FocusedNode(), nodeNamed(tree, row));
    }

    TtabControlMain *host = nullptr;
    std::optional<TDialogScript> script;
};
