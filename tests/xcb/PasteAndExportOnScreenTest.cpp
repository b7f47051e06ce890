// On a real X server, with the user's keys and pointer: a line pasted with its line end into a one-line
// cell of the address book reaches the store without it and an inner one is refused, the note keeps its
// lines; the CSV export's Save As dialog, reached from the employee tree's header menu, starts in the
// documents folder, takes a name typed without its extension and asks about the file that will be written.
// New Repository's fields take a line pasted by keys, the context menu or the middle button without its
// line end, and refuse two lines.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>

#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NabGrid.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/NewRepositoryFrm.h"
#include "columns/typed/QelColumns.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "tests/xcb/PagesOnScreen.h"
#include "tests/xcb/RealKeys.h"
#include "tests/xcb/RealMouse.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/controls/QelEdits.h"

namespace
{
using realkeys::press;

// Drives the address book, New Repository and the CSV export with the pointer and keys, then
// checks what the store or the disk holds. Set-up adds two repositories before openPages, so that
// they show on its pages, and keeps the page, its grid and the ID of R1. Answers to a dialog are
// queued in script before the click that opens it. This script hides the base class's optional of
// the same name, which stays empty because openPages is called here and not openPagesWithScript.
class PasteAndExportOnScreen : public PagesOnScreen
{
protected:
    void SetUp() override
    {
        PagesOnScreen::SetUp();
        r1 = addElement(storekinds::pmeQUEUE, {}, "R1",
                        {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}, {"WEB_SERVER_PATH", "/one"}});
        addElement(storekinds::pmeQUEUE, {}, "R2",
                   {{"FLAG", "1"}, {"HOST_NAME", "Q.TWO"}, {"WEB_SERVER_PATH", "/two"}});
        openPages();
        page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
        ASSERT_NE(page, nullptr);
        grid = page->NabGrid->NabGrid;
        script.OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    }
    // A page's enum value serves as the index of its tab, so the two orders must match.
    void selectPage(TtabControlMain::TPage shown)
    {
        QTabBar *bar = host->tabControl->tabBar();
        realmouse::click(bar, bar->tabRect(int(shown)).center());
        ASSERT_EQ(host->ActivePage(), shown);
    }
    // The cell's centre in the viewport, scrolled into sight with the scroll bar first when it lies
    // outside.
    QPoint cellCentre(const QString &row, TdxTreeListColumn *column) const
    {
        QWidget *viewport = grid->View()->viewport();
        // Worked out anew at each call, because scrolling moves the cell. The row must already be
        // in the grid.
        const auto centre = [&] {
            return viewport->mapFrom(grid, grid->CellRect(nodeNamed(grid, row), column->Index()).center());
        };
        if (!viewport->rect().contains(centre())) {
            QScrollBar *bar = grid->View()->horizontalScrollBar();
            // Moves the bar by the cell's distance from the middle: with a viewport 400 wide and
            // the centre at x = 700, the value grows by 500 and the cell lands at 200. One bar
            // step counts as one pixel here. QScrollBar keeps the value in its range, so a cell
            // near the end may stop short of the middle.
            bar->setValue(bar->value() + centre().x() - viewport->width() / 2);
        }
        return centre();
    }

    QString r1;
    TNameAndAddressBook *page = nullptr;
    TQelGrid *grid = nullptr;
    TDialogScript script;
};

} // namespace

TEST_F(PasteAndExportOnScreen, APastedLineEndReachesTheStoreOnlyInTheNote)
{
    // The cases run in order on one row and build on each other: the refused paste in the third
    // must leave Q.LF, which the second stored. In the note CR LF becomes LF and the last line end
    // stays. A null QString marks a refusal, which isNull tells apart from an empty text.
    const struct {
        TdxTreeListColumn *column;
        const char *key;
        QString pasted;
        QString stored; // null: refused with a beep, the editor open
    } cases[] = {
        {page->NabGrid->colHost, "HOST_NAME", "Q.PASTED\r\n", "Q.PASTED"},
        {page->NabGrid->colHost, "HOST_NAME", "Q.LF\n", "Q.LF"},
        {page->NabGrid->colHost, "HOST_NAME", "two\r\nlines", QString()},
        {page->NabGrid->colContact, "ADMIN_NAME", "Ann\r\n", "Ann"},
        {page->NabGrid->colUserNote, "USER_NOTES", "two\r\nlines\r\n", "two\nlines\n"},
    };
    selectPage(TtabControlMain::CorvexAddressBook);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(nodeNamed(grid, "R1")); }));
    QWidget *viewport = grid->View()->viewport();
    for (const auto &c : cases) {
        SCOPED_TRACE((c.column->Caption + " " + c.pasted).toStdString());
        const QString before = storedElement(r1)->value(c.key);
        // Moves the focus to another row first, so that each case enters R1 anew, even when it
        // uses the same cell as the case before.
        realmouse::click(viewport, cellCentre("R2", page->NabGrid->colName));
        realmouse::click(viewport, cellCentre("R1", c.column));
        ASSERT_EQ(grid->FocusedColumn(), c.column->Index());
        if (!grid->Editing())
            press(Qt::Key_F2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->Editing(); }));
        // Made after the clicks and F2, so that the count covers just the selecting and pasting of
        // this case.
        testsupport::BeepCounter beeps;
        // With everything selected, an accepted paste replaces the old value, while a refused one
        // must leave even the selected text alone.
        press(Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(c.pasted);
        press(Qt::Key_V, Qt::ControlModifier);
        if (c.stored.isNull()) {
            EXPECT_EQ(beeps.count, 1);
            ASSERT_TRUE(grid->Editing());
            EXPECT_EQ(grid->InplaceEditor()->Text(), before);
            press(Qt::Key_Escape);
        } else {
            EXPECT_EQ(beeps.count, 0);
            press(Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
        EXPECT_EQ(storedElement(r1)->value(c.key), c.stored.isNull() ? before : c.stored);
    }
}

TEST_F(PasteAndExportOnScreen, NewRepositoryTakesAPastedLineByKeysTheMenuAndTheMiddleButton)
{
    selectPage(TtabControlMain::CorvexAddressBook);
    bool filled = false;
    // Queued here and run once the Add click further down opens the dialog. It works on locals by
    // reference, so they must outlive the dialog.
    script.Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(realkeys::waitActive(d));
        QClipboard *clipboard = QApplication::clipboard();
        ASSERT_TRUE(clipboard->supportsSelection());
        const auto enter = [](TQelEdit *field) {
            realmouse::click(field, field->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
            press(Qt::Key_A, Qt::ControlModifier);
        };
        // Counts over the whole dialog: the two refused lines give the one beep, and the count
        // must still be 1 after the last paste, so dropping a line end makes no sound.
        testsupport::BeepCounter beeps;
        // An ASSERT inside a lambda returns from that lambda alone; the wrapper passes the failure
        // on and stops the steps that follow.
        ASSERT_NO_FATAL_FAILURE(enter(d->edtHost));
        clipboard->setText("FIN.Q8\r\n");
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d->edtHost->text(), "FIN.Q8");

        ASSERT_NO_FATAL_FAILURE(enter(d->edtContactName));
        realkeys::type("Dana Smith");
        press(Qt::Key_A, Qt::ControlModifier);
        clipboard->setText("Dana\r\nSmith");
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(beeps.count, 1) << "two lines are refused";
        EXPECT_EQ(d->edtContactName->text(), "Dana Smith");

        ASSERT_NO_FATAL_FAILURE(enter(d->edtContactEmail));
        clipboard->setText("dana@example.org\n");
        realkeys::menuKey();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P); // &Paste
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(d->edtContactEmail->text(), "dana@example.org");

        ASSERT_NO_FATAL_FAILURE(enter(d->edtContactPhone));
        realkeys::type("555");
        ASSERT_NO_FATAL_FAILURE(enter(d->edtWebserverPath));
        press(Qt::Key_Delete);
        // Goes to the X selection and not the clipboard, which still holds the e-mail address; a
        // middle click that pasted from the clipboard would show that address here.
        clipboard->setText("/fin/q8\n", QClipboard::Selection);
        realmouse::click(d->edtWebserverPath, d->edtWebserverPath->rect().center(), Qt::MiddleButton);
        EXPECT_EQ(d->edtWebserverPath->text(), "/fin/q8");
        EXPECT_EQ(beeps.count, 1);
        realmouse::click(d->memoUserNote, d->memoUserNote->rect().center());
        realkeys::type("note");
        // Set after the last field, so a check that failed above leaves it false and the wait
        // after the Add click fails too.
        filled = true;
        realmouse::click(d->cmdOK, d->cmdOK->rect().center());
    });
    realmouse::click(page->cmdAdd, page->cmdAdd->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled && bool(nodeNamed(grid, "QELR")); }));
    RowPtr stored;
    for (const RowPtr &r :
         withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
        if (r->value("ELEMENT_NAME") == "QELR")
            stored = storedElement(r->value("ELEMENT_ID"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("HOST_NAME"), "FIN.Q8");
    EXPECT_EQ(stored->value("ADMIN_NAME"), "Dana Smith");
    EXPECT_EQ(stored->value("ADMIN_E_MAIL"), "dana@example.org");
    EXPECT_EQ(stored->value("ADMIN_PHONE"), "555");
    EXPECT_EQ(stored->value("WEB_SERVER_PATH"), "/fin/q8");
}

// A file with known content lies in the documents folder before the export. Its name is typed
// without .csv, yet the question must name report.csv, which shows that the extension was added
// before the check for an existing file. After No the content must be unchanged.
TEST_F(PasteAndExportOnScreen, TheExportsSaveAsStartsInTheDocumentsAndAsksAboutTheFileWritten)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString report = QDir(documents).filePath("report.csv");
    {
        QFile earlier(report);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    QString startFolder;
    const auto typeName = [&](QDialog &dialog) {
        ASSERT_TRUE(realkeys::waitActive(&dialog));
        startFolder = qobject_cast<QFileDialog *>(&dialog)->directory().absolutePath();
        // The object name of the file name field in Qt's own file dialog; a native dialog would
        // have no such child.
        auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));
        realkeys::type("report");
        press(Qt::Key_Return);
    };
    // The header menu's "Export To CSV" of the employee tree, picked with the pointer.
    selectPage(TtabControlMain::EmployeesFiltering);
    auto *employees = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    ASSERT_NE(employees, nullptr);
    TQelTreeList *tree = employees->EmployeeFilteringTree->EmployeeFilterTree;
    const auto exportFromTheMenu = [&] {
        QWidget *header = tree->View()->header();
        realmouse::click(header, QPoint(20, header->height() / 2), Qt::RightButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *excel = menu->findChild<QAction *>("Excelmenu");
        ASSERT_NE(excel, nullptr);
        realmouse::click(menu, menu->actionGeometry(excel).center());
    };
    // Queued in the order the dialogs come: Save As takes the first answer, the question about the
    // existing file the second.
    script.Interact(typeName).Press("No"); // "report.csv already exists": No keeps it
    exportFromTheMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.PendingAnswers() == 0; }));
    EXPECT_EQ(startFolder, QDir(documents).absolutePath());
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[1].Message, report + " already exists.\nDo you want to replace it?");
    QFile kept(report);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
}
