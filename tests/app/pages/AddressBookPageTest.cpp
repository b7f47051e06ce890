// The Corvex address-book page signed in to a store made in the test: list, add through the dialog,
// cell edits, the description note, remove, and the store lost in the middle.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/pages/NabGrid.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/TimeSheetNoteEditForm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "core/messages/QelServerMessages.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/MessageBeep.h"
#include "tests/app/pages/PageFixture.h"
#include "tests/support/ActiveDialog.h"
#include "tests/support/CellKeys.h"
#include "tests/support/EditorPaste.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelGrid.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Gives the tests a store holding two repositories and a page that is signed in and loaded. SetUp
// adds the elements first, then signs in, then clicks the tab, so the grid fills by the route a
// user takes. The tests act through the grid, the buttons or the dialogs, then hold two views
// against each other: what the screen lists (names, row) and what the store holds (storedElement,
// snapshot, changesSince). The pointers host, page and grid are borrowed from the signed-in form.
class AddressBookPage : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The two FLAG values differ so that both type texts show up in the grid. R1's id is kept
        // because the tests that edit a cell or remove a row work on R1, while R2 stands by as the
        // row that must not change.
        r1 = addElement(
            storekinds::pmeQUEUE, {}, "R1",
            {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}, {"WEB_SERVER_PATH", "/one"}, {"DESCRIPTION", "First"}});
        addElement(storekinds::pmeQUEUE, {}, "R2",
                   {{"FLAG", "1"}, {"HOST_NAME", "Q.TWO"}, {"WEB_SERVER_PATH", "/two"}});
        host = signInAdmin();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null host or page.
        ASSERT_NE(host, nullptr);
        page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
        ASSERT_NE(page, nullptr);
        grid = page->NabGrid->NabGrid;
        QTabBar *bar = host->tabControl->tabBar();
        // The enum value serves as the index of the tab, so the order of the enum and the order of
        // the tabs have to agree.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(int(TtabControlMain::CorvexAddressBook)).center());
        ASSERT_EQ(host->ActivePage(), TtabControlMain::CorvexAddressBook);
    }

    // Rows come in grid order, so comparing the whole list checks the order as well as the
    // content.
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < grid->Count(); ++i)
            list << grid->Items(i)->Strings(page->NabGrid->colName->Index());
        return list;
    }
    // Gives the first row of that name, or null when there is none. Callers ask again before each
    // use instead of keeping the node, since an edit of the type reloads the whole grid.
    TdxTreeListNode *row(const QString &name) const
    {
        for (int i = 0; i < grid->Count(); ++i)
            if (grid->Items(i)->Strings(page->NabGrid->colName->Index()) == name)
                return grid->Items(i);
        return nullptr;
    }
    // Types into a cell's editor and posts it.
    void editCell(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &text)
    {
        // A failed ASSERT in here returns from this helper only; the calling test runs on to its
        // own checks.
        ASSERT_TRUE(testsupport::keyToCell(*grid, node, column->Index(), testsupport::keysToView(*grid)));
        QTest::keyClick(grid->View(), Qt::Key_F2);
        ASSERT_TRUE(grid->Editing());
        // The text is replaced as a whole and posted directly, with no typing and no Return key,
        // so a refusal or a message box comes up inside PostEdit. A test that expects one must
        // have its answer queued before the call.
        grid->InplaceEditor()->SetText(text);
        grid->PostEdit();
    }
    static void type(QWidget *control, const QString &text)
    {
        control->setFocus();
        // Only a one-line edit is emptied first. A name the dialog has filled in is therefore
        // replaced, while text typed into a memo is added to what the memo already holds.
        if (auto *edit = qobject_cast<TQelEdit *>(control))
            edit->clear();
        QTest::keyClicks(control, text);
    }
    // A form shows its caption as title and a message box its message number, so one list tells
    // which dialogs came up and in what order.
    static QStringList titles(const TDialogScript &script)
    {
        QStringList list;
        for (const TDialogRequest &r : script.Shown())
            list << r.Title;
        return list;
    }

    QString r1;
    TtabControlMain *host = nullptr;
    TNameAndAddressBook *page = nullptr;
    TQelGrid *grid = nullptr;
};

} // namespace

TEST_F(AddressBookPage, SelectingThePageListsTheRepositories)
{
    EXPECT_EQ(names(), QStringList({"R1", "R2"}));
    // The store holds a digit and the cell shows a word: "0" appears as Remote and "1" as Local.
    EXPECT_EQ(row("R1")->Strings(page->NabGrid->colFlag->Index()), "Remote");
    EXPECT_EQ(row("R2")->Strings(page->NabGrid->colFlag->Index()), "Local");
    EXPECT_EQ(row("R1")->Strings(page->NabGrid->colWebserverPath->Index()), "/one");
}

// Refresh sits inside the toolbar's right edge from the page's first layout, where a later resize
// to the same width puts it.
TEST_F(AddressBookPage, TheFirstLayoutKeepsRefreshInsideTheToolbar)
{
    TQelALGRToolbar *bar = page->toolbarAdd;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page->window()));
    // Taken before anything resizes the window, so it is the result of the first layout alone.
    const QRect first = page->btnRefresh->geometry();
    // QRect::right() is the last pixel inside the rectangle. In a bar 300 pixels wide, a button
    // that ends flush with the edge has right() 299, hence the width less one.
    EXPECT_LE(first.right(), bar->width() - 1) << first.right() << " in " << bar->width();
    QWidget *window = page->window();
    const QSize size = window->size();
    // Setting the size it already has would cause no new layout. One pixel wider and back again
    // forces two, and the second ends at the starting width.
    window->resize(size + QSize(1, 0));
    window->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(page->btnRefresh->geometry(), first);
}

TEST_F(AddressBookPage, AddChecksTheFieldsInOrderAndStoresTheRepositoryWithItsDefaults)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    QStringList firstCodes;
    // The body runs later, inside the click on cmdAdd, while the modal dialog is open. It captures
    // locals by reference, which is sound because the click returns before the test ends.
    script.Interact([&](QDialog &dialog) {
        TNewRepositoryFrm *d = nullptr;
        ASSERT_NO_FATAL_FAILURE(testsupport::activeForm(dialog, d));
        type(d->edtName, "QELR7");
        type(d->edtHost, "FIN.Q7");
        type(d->edtContactName, "Dana");
        type(d->edtWebserverPath, "/fin/q7");
        type(d->memoUserNote, "note");
        d->cmdOK->click(); // e-mail and phone empty: the e-mail is asked for first
        type(d->edtContactEmail, "dana@example.org");
        d->cmdOK->click(); // the phone
        type(d->edtContactPhone, "+1 555 0107");
        d->cmdOK->click();
    });
    // One answer for each message: the missing e-mail, then the missing phone. Both must be queued
    // before the click, which does not return until the dialog has closed.
    script.Press("OK").Press("OK");
    page->cmdAdd->click();
    EXPECT_EQ(titles(script), QStringList({"New Repository", "400006", "400005"}));
    EXPECT_EQ(script.Shown().value(1).Message, GetServerErrorText(400006));
    EXPECT_EQ(names(), QStringList({"R1", "R2", "QELR7"}));

    const QStringList changes = changesSince(before);
    QString id;
    // The store gives the new element its id, so the test finds the element by name among the
    // top-level queues and reads the id from there.
    for (const RowPtr &r :
         withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
        if (r->value("ELEMENT_NAME") == "QELR7")
            id = r->value("ELEMENT_ID");
    // Has to be fatal: every string contains an empty one, so with an empty id the check of the
    // changes below would pass without checking whose rows they are.
    ASSERT_FALSE(id.isEmpty());
    const RowPtr stored = storedElement(id);
    // Neither the port nor the type was typed in, so these two values are the defaults a new
    // repository gets.
    EXPECT_EQ(stored->value("PORT"), "8080");
    EXPECT_EQ(stored->value("FLAG"), "0");
    EXPECT_EQ(stored->value("HOST_NAME"), "FIN.Q7");
    EXPECT_EQ(stored->value("ADMIN_E_MAIL"), "dana@example.org");
    EXPECT_EQ(stored->value("ADMIN_PHONE"), "+1 555 0107");
    EXPECT_EQ(stored->value("USER_NOTES"), "note");
    // A change line starts with "+" for something added and "-" for something removed. A pure
    // insert therefore shows no "-" line and no id but the new one.
    for (const QString &c : changes)
        EXPECT_TRUE(c.startsWith("+") && c.contains(id)) << qPrintable(c) << " (only the new element's rows)";
    EXPECT_FALSE(dmMain->Nab->Batching());
}

TEST_F(AddressBookPage, CancelAfterTypingStoresNothingAndTheRowGoes)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    script.Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        type(d->edtHost, "FIN.Q8");
        type(d->edtContactName, "Eve");
        d->cmdCancel->click();
    });
    page->cmdAdd->click();
    EXPECT_EQ(names(), QStringList({"R1", "R2"}));
    EXPECT_TRUE(changesSince(before).isEmpty());
    EXPECT_FALSE(dmMain->Nab->Batching());
    // An unchanged store is not enough here: updates left in the queue would go out with the next
    // submit, so the queue itself must be empty too.
    EXPECT_TRUE(dmMain->Nab->BatchQueue().isEmpty());
}

TEST_F(AddressBookPage, CellEditsAreStoredAndTheTypeReloadsTheGrid)
{
    const QSet<QString> before = snapshot();
    int reloads = 0;
    // Called before each refresh of the grid, which makes it a count of reloads.
    grid->OnBeforeRefresh = [&](QObject *) { ++reloads; };
    editCell(row("R1"), page->NabGrid->colHost, "Q.ONE.NEW");
    EXPECT_EQ(reloads, 0) << "the queue name does not reload";
    // The cell's editor takes the text the user sees; the store receives the digit behind it, here
    // 1.
    editCell(row("R1"), page->NabGrid->colFlag, "Local");
    EXPECT_EQ(reloads, 1) << "the type reloads the whole grid";
    // A changed value shows as two lines, the old one with "-" and the new one with "+". The two
    // edits therefore give four lines, in text order: "+" sorts before "-", and FLAG before
    // HOST_NAME.
    EXPECT_EQ(changesSince(before),
              QStringList({"+value|" + r1 + "|FLAG|1", "+value|" + r1 + "|HOST_NAME|Q.ONE.NEW",
                           "-value|" + r1 + "|FLAG|0", "-value|" + r1 + "|HOST_NAME|Q.ONE"}));
}

TEST_F(AddressBookPage, AnEmptiedWebServerPathIsRefusedAndTheOldOneStaysStored)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    // The message comes up while editCell posts the text, so its answer has to be waiting already.
    script.Press("OK");
    editCell(row("R1"), page->NabGrid->colWebserverPath, "");
    EXPECT_EQ(titles(script), QStringList({"400009"}));
    EXPECT_EQ(row("R1")->Strings(page->NabGrid->colWebserverPath->Index()), "/one");
    EXPECT_TRUE(changesSince(before).isEmpty()) << "the store and the screen agree";
}

TEST_F(AddressBookPage, TheDescriptionCellsButtonShowsItsEllipsis)
{
    ASSERT_TRUE(testsupport::keyToCell(*grid, row("R1"), page->NabGrid->colDescription->Index(),
                                       testsupport::keysToView(*grid)));
    QTest::keyClick(grid->View(), Qt::Key_F2);
    ASSERT_TRUE(grid->Editing());
    // The button is part of the cell's editor, so it can be looked up only while the cell is being
    // edited.
    auto *button = grid->InplaceEditor()->Widget()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    // isVisibleTo asks whether the button would show if the grid were shown, so the result does
    // not depend on the window being on screen.
    EXPECT_TRUE(button->isVisibleTo(grid));
    EXPECT_EQ(button->text(), "...");
    grid->PostEdit();
}

TEST_F(AddressBookPage, TheDescriptionNoteIsStoredAndALostStoreKeepsTheOldOne)
{
    const QSet<QString> before = snapshot();
    // Runs one whole edit of R1's description and returns the titles of the dialogs it brought up.
    // It returns a value, so its own body can use only EXPECT; the ASSERT stands in the inner
    // lambda, which returns nothing.
    const auto editNote = [&](const QString &text, bool loseStore) -> QStringList {
        TDialogScript script;
        int limit = -1;
        QString hint;
        script.Interact([&](QDialog &dialog) {
            auto *note = dynamic_cast<TTimeSheetNoteEditForm *>(&dialog);
            ASSERT_NE(note, nullptr);
            limit = note->memo->MaxLength();
            hint = note->memo->toolTip();
            note->memo->SetText(text);
            // Armed after the text is in and just before OK, so the request that fails is one made
            // by storing the note and not one made by opening the form.
            if (loseStore)
                BrokerTestHooks::FailNextRequest();
            note->cmdOk->click();
        });
        // Queued in both runs but used only when the store is lost, where it closes the error
        // message.
        script.Press("OK");
        EXPECT_TRUE(testsupport::keyToCell(*grid, row("R1"), page->NabGrid->colDescription->Index(),
                                           testsupport::keysToView(*grid)));
        QTest::keyClick(grid->View(), Qt::Key_F2);
        EXPECT_TRUE(grid->Editing());
        auto *button = grid->InplaceEditor()->Widget()->findChild<QToolButton *>();
        EXPECT_NE(button, nullptr);
        // The EXPECT above does not stop the run, so a missing button must not be followed here.
        if (button)
            button->click();
        // The number of answers left over tells the two runs apart: with the store lost the
        // message takes the one "OK" and 0 remain; otherwise no message comes and 1 remains.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.PendingAnswers() == (loseStore ? 0 : 1); }));
        EXPECT_EQ(limit, 50);
        EXPECT_TRUE(hint.contains("50")) << "the limit is told: " << qPrintable(hint);
        return titles(script);
    };
    EXPECT_EQ(editNote("Second", false), QStringList({"Edit Note"}));
    EXPECT_EQ(storedElement(r1)->value("DESCRIPTION"), "Second");
    EXPECT_EQ(editNote("Third", true), QStringList({"Edit Note", "300074"}));
    // After the failed attempt the cell shows the last stored text again, not the "Third" that was
    // typed.
    EXPECT_EQ(row("R1")->Strings(page->NabGrid->colDescription->Index()), "Second");
    // The changes cover both runs together. Only the step from "First" to "Second" is there, so
    // the failed run left no trace.
    EXPECT_EQ(changesSince(before),
              QStringList({"+value|" + r1 + "|DESCRIPTION|Second", "-value|" + r1 + "|DESCRIPTION|First"}));
}

// A paste into a one-line cell drops the line end after the text and refuses an inner one with a beep,
// the editor open with its text; the user note keeps its lines. Each cell is reached by a click (F2
// opens it when the click did not), and Ctrl+A and Ctrl+V replace its text; Return posts it.
TEST_F(AddressBookPage, APastedLineEndReachesTheStoreOnlyInTheNote)
{
    host->resize(1600, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    // QApplication::focusWidget() is null while no window of the program is active, and the test
    // sends F2 to that widget.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    TNabGrid *nab = page->NabGrid;
    // Six columns by four pastes make 24 cases. The last column is the note, which keeps inner
    // line ends, so its expected text comes from a different field of the paste table.
    const struct {
        TdxTreeListColumn *column;
        const char *key;
        bool note;
    } columns[] = {
        {nab->colHost, "HOST_NAME", false},
        {nab->colContact, "ADMIN_NAME", false},
        {nab->colContactPhone, "ADMIN_PHONE", false},
        {nab->colContactEmail, "ADMIN_E_MAIL", false},
        {nab->colWebserverPath, "WEB_SERVER_PATH", false},
        {nab->colUserNote, "USER_NOTES", true},
    };
    // Null and empty differ here: a null oneLine marks a paste that must be refused, and isNull is
    // what tells it apart. In the note each kind of line end is stored as a plain "\n".
    const struct {
        QString pasted;
        QString oneLine; // what a one-line cell stores; null: refused
        QString note;    // what the note stores
    } pastes[] = {
        {"A\r\n", "A", "A\n"},
        {"B\n", "B", "B\n"},
        {"two\r\nlines", QString(), "two\nlines"},
        {"C\r", "C", "C\n"},
    };
    QWidget *viewport = grid->View()->viewport();
    const auto click = [&](TdxTreeListNode *node, TdxTreeListColumn *column) {
        // Scrolled into sight as the user's scroll bar does.
        QScrollBar *bar = grid->View()->horizontalScrollBar();
        // CellRect answers in the grid's coordinates while clicks and the visible area are in
        // those of the viewport, hence the mapping at each use.
        const QRect cell = grid->CellRect(node, column->Index());
        // Puts the cell's centre in the middle of the viewport. With the bar at 100, a centre at
        // 900 and a viewport 600 wide, the new value is 100 + 900 - 300 = 700, and the centre
        // lands at 300.
        if (!viewport->rect().contains(viewport->mapFrom(grid, cell.center())))
            bar->setValue(bar->value() + viewport->mapFrom(grid, cell.center()).x() - viewport->width() / 2);
        // The rectangle is asked for again because scrolling has moved the cell.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          viewport->mapFrom(grid, grid->CellRect(node, column->Index()).center()));
    };
    for (const auto &col : columns)
        for (const auto &p : pastes) {
            SCOPED_TRACE((col.column->Caption + " " + p.pasted).toStdString());
            // Read anew for each paste, since the cases build on each other. For the queue name
            // the first two pastes store "A" and "B", the refused third must leave that "B", and
            // the fourth stores "C".
            const QString before = storedElement(r1)->value(col.key);
            click(row("R2"), nab->colName); // another row first: the next click only focuses
            click(row("R1"), col.column);
            ASSERT_EQ(grid->FocusedColumn(), col.column->Index());
            if (!grid->Editing()) // a click that opens no editor
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            ASSERT_TRUE(grid->Editing());
            const bool refused = !col.note && p.oneLine.isNull();
            ASSERT_NO_FATAL_FAILURE(testsupport::pasteOverAndEnd(*grid, p.pasted, refused, before));
            // For "two\r\nlines" a one-line cell keeps the value it had, while the note stores
            // "two\nlines".
            const QString stored = refused ? before : col.note ? p.note : p.oneLine;
            EXPECT_EQ(storedElement(r1)->value(col.key), stored);
            EXPECT_EQ(row("R1")->Strings(col.column->Index()), stored) << "the cell shows what is stored";
        }
}

TEST_F(AddressBookPage, RemoveDeletesTheFocusedRepositoryAfterTheQuestion)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    // One script serves both clicks on Remove: the first question gets "No", the second "Yes".
    script.Press("No").Press("Yes");
    grid->SetFocusedNode(row("R1"));
    page->cmdRemove->click();
    EXPECT_EQ(names(), QStringList({"R1", "R2"}));
    page->cmdRemove->click();
    EXPECT_EQ(names(), QStringList({"R2"}));
    // Refresh lists the store again, so R1 staying away shows that it was not just taken off the
    // screen.
    page->btnRefresh->click();
    EXPECT_EQ(names(), QStringList({"R2"}));
    const QStringList changes = changesSince(before);
    // The loop below passes on an empty list, so the list has to be checked for content first.
    EXPECT_FALSE(changes.isEmpty());
    for (const QString &c : changes)
        EXPECT_TRUE(c.startsWith("-") && c.contains(r1)) << qPrintable(c);
}

// The dialog is never shown here; the texts are set by code, so this covers the cutting of set
// text and not that of typed text.
TEST_F(AddressBookPage, TheDialogsTextsStopAtTheirLimitsInUtf8Bytes)
{
    TNewRepositoryFrm dialog;
    const struct {
        const char *name;
        // Memos and edits name their accessors differently (SetText and Text, setText and text);
        // the two functions let one loop drive both kinds.
        std::function<void(const QString &)> set;
        std::function<QString()> get;
        int limit;
    } fields[] = {
        {"user note", [&](const QString &t) { dialog.memoUserNote->SetText(t); },
         [&] { return dialog.memoUserNote->Text(); }, 1024},
        {"description", [&](const QString &t) { dialog.memoDescriptioon->SetText(t); },
         [&] { return dialog.memoDescriptioon->Text(); }, 50},
        {"web server path", [&](const QString &t) { dialog.edtWebserverPath->setText(t); },
         [&] { return dialog.edtWebserverPath->text(); }, 500},
        {"repository", [&](const QString &t) { dialog.edtName->setText(t); },
         [&] { return dialog.edtName->text(); }, 240},
        {"queue name", [&](const QString &t) { dialog.edtHost->setText(t); },
         [&] { return dialog.edtHost->text(); }, 4000},
        {"contact name", [&](const QString &t) { dialog.edtContactName->setText(t); },
         [&] { return dialog.edtContactName->text(); }, 4000},
        {"contact e-mail", [&](const QString &t) { dialog.edtContactEmail->setText(t); },
         [&] { return dialog.edtContactEmail->text(); }, 4000},
        {"contact phone", [&](const QString &t) { dialog.edtContactPhone->setText(t); },
         [&] { return dialog.edtContactPhone->text(); }, 4000},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        // As many characters as the limit has bytes is twice too much. For the limit 50 that is
        // 100 bytes, of which 25 characters or 50 bytes stay. The size can equal the limit because
        // each limit in the table is even.
        f.set(QString(f.limit, QChar(0xE9))); // two bytes each in UTF-8
        EXPECT_EQ(f.get().toUtf8().size(), f.limit) << "cut to the limit, never half a character";
        // For the limit 50 this is 49 + 2 = 51 bytes. The last character would need one byte more
        // than is left, so it goes and 49 letters remain.
        f.set(QString(f.limit - 1, u'a') + QChar(0xE9));
        EXPECT_EQ(f.get(), QString(f.limit - 1, u'a')) << "a character that does not fit goes whole";
    }
}

TEST_F(AddressBookPage, ALostStoreWhileAddingShowsItsMessageAndStoresNothing)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    script.Interact([&](QDialog &dialog) {
        TNewRepositoryFrm *d = nullptr;
        ASSERT_NO_FATAL_FAILURE(testsupport::activeForm(dialog, d));
        // Fills the fields so that OK passes the checks for missing entries and gets as far as the
        // store. The name is left out because the dialog opens with one already in place.
        for (QWidget *w :
             std::initializer_list<QWidget *>{d->edtHost, d->edtContactName, d->edtContactEmail,
                                              d->edtContactPhone, d->edtWebserverPath, d->memoUserNote})
            type(w, "x");
        BrokerTestHooks::FailNextRequest();
        d->cmdOK->click();
    });
    script.Press("OK").CloseWindow(); // the message, then the dialog come back with what was typed
    page->cmdAdd->click();
    const QStringList shown = titles(script);
    // Fatal because the next line reads the second title by index.
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[1] == "300074" || shown[1] == "100012") << qPrintable(shown.join(','));
    EXPECT_TRUE(changesSince(before).isEmpty());
    EXPECT_EQ(names(), QStringList({"R1", "R2"}));
    EXPECT_FALSE(dmMain->Nab->Batching());
}

TEST_F(AddressBookPage, ARefusedNewRepositoryComesBackWithWhatWasTyped)
{
    const QSet<QString> before = snapshot();
    bool failSubmit = false;
    BrokerTestHooks::ObserveCalls([&](const QString &call) {
        // Lets the other calls pass and fails just the submit. The flag is cleared before the
        // failure is armed, so only one submit is refused and the second OK goes through.
        if (failSubmit && call.compare("submit", Qt::CaseInsensitive) == 0) {
            failSubmit = false;
            BrokerTestHooks::FailNextRequest("100011");
        }
    });
    // The observer refers to failSubmit, so it has to be gone before that variable is. The guard
    // is declared later and so runs earlier, also when an ASSERT leaves the test.
    const auto stopObserving = qScopeGuard([] { BrokerTestHooks::ObserveCalls({}); });
    TDialogScript script;
    QString hostAfterRefusal, noteAfterRefusal;
    script.Interact([&](QDialog &dialog) {
        TNewRepositoryFrm *d = nullptr;
        ASSERT_NO_FATAL_FAILURE(testsupport::activeForm(dialog, d));
        type(d->edtContactName, "Fay");
        type(d->edtContactEmail, "fay@example.org");
        type(d->edtContactPhone, "+1 555 0109");
        type(d->edtWebserverPath, "/fin/q9");
        type(d->memoUserNote, "kept");
        type(d->edtHost, "FIN.Q9");
        // Set after the last field is filled, so no call made while typing can set off the
        // failure.
        failSubmit = true;
        d->cmdOK->click();
    });
    script.Press("OK");
    // The refused dialog comes up as a further request of its own, so it needs its own step after
    // the answer to the message. The fields are read before OK is clicked again.
    script.Interact([&](QDialog &dialog) {
        auto *d = dynamic_cast<TNewRepositoryFrm *>(&dialog);
        ASSERT_NE(d, nullptr);
        hostAfterRefusal = d->edtHost->text();
        noteAfterRefusal = d->memoUserNote->Text();
        d->cmdOK->click();
    });
    page->cmdAdd->click();
    EXPECT_EQ(titles(script), QStringList({"New Repository", "100011", "New Repository"}));
    EXPECT_EQ(script.Shown().value(1).Message, GetServerErrorText(100011)) << "the store's refusal";
    EXPECT_EQ(hostAfterRefusal, "FIN.Q9");
    EXPECT_EQ(noteAfterRefusal, "kept");
    // No test step typed a name, so "QELR" is the one the dialog put forward.
    EXPECT_EQ(names(), QStringList({"R1", "R2", "QELR"}));

    QString id;
    for (const RowPtr &r :
         withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
        if (r->value("ELEMENT_NAME") == "QELR")
            id = r->value("ELEMENT_ID");
    ASSERT_FALSE(id.isEmpty());
    const RowPtr stored = storedElement(id);
    EXPECT_EQ(stored->value("HOST_NAME"), "FIN.Q9");
    EXPECT_EQ(stored->value("PORT"), "8080");
    EXPECT_EQ(stored->value("ADMIN_NAME"), "Fay");
    EXPECT_EQ(stored->value("USER_NOTES"), "kept");
    for (const QString &c : changesSince(before))
        EXPECT_TRUE(c.startsWith("+") && c.contains(id)) << qPrintable(c) << " (one element, stored once)";
    EXPECT_FALSE(dmMain->Nab->Batching());
}

TEST_F(AddressBookPage, ATextPastTheStoresLimitIsNamedAndTheDialogStaysOpen)
{
    TNewRepositoryFrm dialog;
    // Opened with show() and not run as a modal dialog, so each click on OK returns here and the
    // open dialog can be looked at.
    dialog.show();
    for (TQelEdit *edit :
         {dialog.edtContactName, dialog.edtContactEmail, dialog.edtContactPhone, dialog.edtWebserverPath})
        edit->setText("x");
    dialog.memoUserNote->SetText("x");
    // The refused length comes first, because an accepted OK closes the dialog and ends its use.
    const struct {
        const char *name;
        int bytes;
        bool named;
    } cases[] = {{"one byte past the limit", 4001, true}, {"at the limit", 4000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // As a text loaded into the edit may be: the edit cuts only what is typed or set later.
        dialog.edtHost->SetLoading(true);
        // The letter takes one byte in UTF-8, so the number of characters is also the number of
        // bytes.
        dialog.edtHost->setText(QString(c.bytes, u'q'));
        dialog.edtHost->SetLoading(false);
        TDialogScript script;
        script.Press("OK");
        dialog.cmdOK->click();
        if (!c.named) {
            EXPECT_TRUE(script.Shown().isEmpty());
            EXPECT_EQ(dialog.result(), int(QVNDialogs::mrOk)) << "the text fits: OK closes the dialog";
            continue;
        }
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "100011");
        EXPECT_EQ(script.Shown()[0].Message, GetServerErrorText(100011) + ": Queue name");
        EXPECT_TRUE(dialog.isVisible()) << "the dialog keeps what was typed";
        EXPECT_EQ(dialog.edtHost->text().size(), c.bytes);
        EXPECT_EQ(dialog.focusWidget(), dialog.edtHost);
    }
}

TEST_F(AddressBookPage, ARefusedRepositoryNameOnceCorrectedIsStoredAndARefusalNamesTheField)
{
    const struct {
        const char *name;
        QString first;      // typed into Repository before the first OK
        QString firstTitle; // what that OK shows
        QString firstMessage;
    } cases[] = {
        {"emptied", QString(), "400000", GetServerErrorText(400000)},
        {"blanks only", QStringLiteral("   "), "400000", GetServerErrorText(400000)},
        {"a bidirectional mark", QStringLiteral("QEL\u200eR"), "200012",
         GetServerErrorText(200012) + ": Repository"},
    };
    // The three cases share one store and each leaves a repository behind, so the counter gives
    // each its own name, from QELR-1 to QELR-3, and its own queue name.
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("QELR-%1").arg(++stored);
        TDialogScript script;
        QString focusAfterRefusal;
        script.Interact([&](QDialog &dialog) {
            TNewRepositoryFrm *d = nullptr;
            ASSERT_NO_FATAL_FAILURE(testsupport::activeForm(dialog, d));
            type(d->edtName, QString());
            for (QChar ch : c.first) // as typed or pasted: a mark outside ASCII comes as its text
                QTest::sendKeyEvent(QTest::Click, d->edtName, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            type(d->edtHost, "FIN.Q" + QString::number(stored));
            type(d->edtContactName, "Gil");
            type(d->edtContactEmail, "gil@example.org");
            type(d->edtContactPhone, "+1 555 0110");
            type(d->edtWebserverPath, "/fin/q");
            type(d->memoUserNote, "n");
            d->cmdOK->click();
            focusAfterRefusal = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
            type(d->edtName, name); // corrected, then left for OK
            // click() on a button does not move the focus, so the name field is left by hand
            // before OK.
            d->memoUserNote->setFocus();
            d->cmdOK->click();
            // If the corrected name were refused as well, the dialog would stay open and the click
            // on cmdAdd would not return. Cancel ends it, and the count of titles then reports the
            // failure.
            if (dialog.isVisible())
                d->cmdCancel->click();
        });
        // One answer is expected to be used; the other two are spare, so an unexpected message
        // fails a check below instead of going unanswered.
        script.Press("OK").Press("OK").Press("OK");
        page->cmdAdd->click();
        const QStringList shown = titles(script);
        ASSERT_GE(shown.size(), 2) << qPrintable(shown.join(','));
        EXPECT_EQ(shown[1], c.firstTitle);
        EXPECT_EQ(script.Shown()[1].Message, c.firstMessage);
        EXPECT_EQ(shown.size(), 2) << "the corrected name is taken: " << qPrintable(shown.join(','));
        if (c.firstTitle == "200012") {
            EXPECT_EQ(focusAfterRefusal, "edtName") << "the refused field takes the focus";
        }
        EXPECT_TRUE(names().contains(name)) << qPrintable(names().join(','));
        EXPECT_FALSE(dmMain->Nab->Batching());
        bool found = false;
        for (const RowPtr &r :
             withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
            found = found || r->value("ELEMENT_NAME") == name;
        EXPECT_TRUE(found) << "the store holds the corrected name";
    }
}

TEST_F(AddressBookPage, ATextCutAtItsLimitBeepsAndTheHintTellsTheLimit)
{
    int beeps = 0;
    // Counts beeps through the hook for as long as this object lives.
    const TMessageBeepHooksScope countBeeps({[&](unsigned) { ++beeps; }});
    TNewRepositoryFrm dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const struct {
        const char *name;
        QWidget *field;
        std::function<QString()> text;
        int limit;
    } fields[] = {
        {"repository", dialog.edtName, [&] { return dialog.edtName->text(); }, 240},
        {"description", dialog.memoDescriptioon, [&] { return dialog.memoDescriptioon->Text(); }, 50},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(f.field->toolTip().contains(QString::number(f.limit))) << qPrintable(f.field->toolTip());
        f.field->setFocus();
        // The repository field opens with a name in it, which would use up part of the 240 bytes
        // the count below relies on.
        if (auto *edit = qobject_cast<TQelEdit *>(f.field))
            edit->clear();
        // For the description, 49 letters fit without a sound. Of "bc" the b is the 50th and
        // stays; the c would be the 51st, so it is dropped with one beep.
        QTest::keyClicks(f.field, QString(f.limit - 1, u'a'));
        EXPECT_EQ(beeps, 0) << "within the limit";
        QTest::keyClicks(f.field, "bc");
        EXPECT_EQ(f.text(), QString(f.limit - 1, u'a') + u'b') << "the last character that fits is kept";
        EXPECT_EQ(beeps, 1) << "the one that does not fit beeps";
        beeps = 0;
    }
}
