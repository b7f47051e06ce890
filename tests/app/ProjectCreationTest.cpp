// The complex-WBS creation dialog on a complex WBS of the embedded store: the mandatory rows and the
// OK button, what the pickers' choices send, and the date rules between start and finish.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "broker/BrokerComponent.h"
#include "tests/support/BrokerFixture.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

#include "app/ProjectCreation.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/PMSelection.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "platform/controls/ToolBar.h"
#include "platform/inspector/TdxInspectorModel.h"
#include "platform/inspector/TdxInspectorView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/LookupListFixtures.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/QelSpeedButtons.h"

namespace
{

// Each test gets a dialog bound by Uid to one complex WBS named "Bridge". An edit goes from a row
// through the inspector to the broker, where it stays pending; submit() moves pending changes to
// the store, and stored() reads the store directly, so a test can tell the two stages apart. The
// two pickers are replaced by lambdas steered by managerChoice and repositoryChoice.
class ProjectCreationTest : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A failed log-on ends the set-up here. Gtest then skips the test body, which would
        // otherwise use a dialog that was not built, but still runs TearDown.
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The store keeps a currency by its id, such as C2, and the dialog shows its short name,
        // USD. US Dollar stands before Euro here, so the order EUR, USD in the dialog cannot come
        // from the input.
        testsupport::FillLookupLists({{"1", "37", "370", "Currency", "", "", ""},
                                      {"2", "37", "C2", "US Dollar", "USD", "", ""},
                                      {"2", "37", "C1", "Euro", "EUR", "", ""}});
        // The folder comes first because its id is the parent under which the complex WBS is
        // inserted.
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
        wbs = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, folder, "Bridge", storekinds::pmePROJECT);
        // The repository is written straight to the store in a transaction of its own, not through
        // the broker.
        BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &store) {
            store.begin();
            repository = store.insertElement(storekinds::pmeQUEUE, {}, "QELR-East", {{"FLAG", "0"}});
            store.commitTransaction();
        });
        // Starts from a copy of the current hooks and replaces only the two pickers.
        TProjectCreationHooks hooks = ProjectCreationHooks();
        // An empty optional stands for a cancelled picker. The run is counted before that choice,
        // so cancelled runs count too. Both lambdas capture the fixture, so they must not stay
        // installed after it is gone.
        hooks.ChooseProjectManager = [this](QWidget *) -> std::optional<TProjectCreation::TChosenManager> {
            ++pickerRuns;
            if (!managerChoice)
                return std::nullopt;
            return TProjectCreation::TChosenManager{adminId, "Admin User"};
        };
        hooks.ChooseRepository = [this](QWidget *, const QString &current) -> std::optional<QString> {
            ++pickerRuns;
            lastCurrent = current;
            return repositoryChoice ? std::optional<QString>("QELR-East") : std::nullopt;
        };
        // The scope keeps these hooks installed until it is reset, then puts back the ones it
        // found.
        pickers.emplace(std::move(hooks));
        dialog = std::make_unique<TProjectCreation>();
        // With these settings the date rows take and show month, day and year: a stored 2026-03-10
        // appears as 03/10/2026.
        dialog->ProJDetailInsp->FormatSettings = testsupport::dotLocale();
        dialog->ProJDetailInsp->Uid = wbs;
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the dialog goes while its hooks, the lookup
        // lists and the broker still exist, and the base fixture goes last.
        dialog.reset();
        pickers.reset();
        FreeLookupLists();
        BrokerFixture::TearDown();
    }
    void setStored(const QString &key, const QString &value)
    {
        // Prepares a value through the broker and submits it at once, so it is in the store before
        // the dialog reads it. A failed ASSERT here only leaves this helper; the calling test runs
        // on.
        Variant b = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
        b.call("update", {wbs, key, value, storekinds::pebFINSYS_COMPLEXWBS});
        ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    }
    QString stored(const QString &key)
    {
        // Goes past the broker, so a pending change does not show until it has been submitted. The
        // element is dereferenced without a test, so wbs must exist in the store.
        return BrokerTestHooks::WithStore(storePath(),
                                          [&](EmbeddedStore &s) { return s.element(wbs)->value(key); });
    }
    bool submit()
    {
        Variant b = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
        // The broker object is passed to its own submit by reference. The result tells whether the
        // submit succeeded, and callers assert it before they look at the store.
        return b.call("submit", {ByRef(b)}).toBool();
    }
    // What a user's edit of a row does: the row takes the text, then the inspector's edited event.
    void edit(TdxInspectorRow *row, const QString &text)
    {
        row->SetText(text);
        // The qualified name selects the base class's OnEdited, even if the derived inspector
        // declares a member of that name.
        dialog->ProJDetailInsp->TCustomdxInspector::OnEdited(dialog->ProJDetailInsp, row->Node(), row);
    }

    QString folder, wbs, repository, lastCurrent;
    bool managerChoice = true, repositoryChoice = true;
    int pickerRuns = 0;
    std::unique_ptr<TProjectCreation> dialog;
    std::optional<TProjectCreationHooksScope> pickers;
};

} // namespace

TEST_F(ProjectCreationTest, OkNeedsBothPickersAndTheirChoicesReachTheStoreWithTheSubmit)
{
    // Stored after SetUp gave the dialog its Uid but before show(), and the row still shows it as
    // USD.
    setStored("CURRENCY_ID", "C2");
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "ComplexWBS Creation Form");
    EXPECT_EQ(dialog->ProJDetailInspRow1->Text(), "Bridge");
    EXPECT_EQ(dialog->rowCurrency->Text(), "USD");
    EXPECT_EQ(dialog->rowCurrency->Items, (QStringList{"EUR", "USD"})) << "sorted";
    EXPECT_TRUE(dialog->MandatoryRowsEmpty());
    EXPECT_FALSE(dialog->cmdOk->isEnabled());

    // A cancelled picker changes nothing.
    managerChoice = false;
    // Calls the row's button handler directly, without opening an in-place editor; another test
    // clicks the drawn button.
    dialog->rowPMEditButtonClick();
    EXPECT_EQ(dialog->rowPM->Text(), "");
    EXPECT_FALSE(dialog->cmdOk->isEnabled());

    managerChoice = true;
    dialog->rowPMEditButtonClick();
    EXPECT_EQ(dialog->rowPM->Text(), "Admin User");
    EXPECT_FALSE(dialog->cmdOk->isEnabled()) << "the repository is still empty";
    dialog->rowRepositoryEditButtonClick();
    EXPECT_EQ(lastCurrent, "") << "the picker starts from the row's text";
    EXPECT_EQ(dialog->rowRepository->Text(), "QELR-East");
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    // The cancelled manager run, the successful one and the repository run make three.
    EXPECT_EQ(pickerRuns, 3);

    // Nothing is stored before the caller submits.
    EXPECT_EQ(stored("FULL_NAME"), "");
    ASSERT_TRUE(submit());
    // One choice in the manager row fills two keys: the id goes to MANAGER_ID and the name the row
    // shows goes to FULL_NAME.
    EXPECT_EQ(stored("MANAGER_ID"), adminId);
    EXPECT_EQ(stored("FULL_NAME"), "Admin User");
    EXPECT_EQ(stored("TARGET_REPOSITORY"), "QELR-East");

    // Emptying a mandatory row by hand switches OK off again.
    edit(dialog->rowRepository, "");
    EXPECT_FALSE(dialog->cmdOk->isEnabled());
}

TEST_F(ProjectCreationTest, WithoutPickersTheirRowsOfferNoButton)
{
    // Hooks without any function set hide the fixture's pickers for this test. The scope stands
    // before show(), so the dialog opens without them, and it gives them back when the test ends.
    const TProjectCreationHooksScope none{TProjectCreationHooks()};
    dialog->show();
    EXPECT_TRUE(dialog->rowPM->ReadOnly());
    EXPECT_TRUE(dialog->rowRepository->ReadOnly());
    EXPECT_FALSE(dialog->ProJDetailInspRow1->ReadOnly());
}

TEST_F(ProjectCreationTest, AHooksScopeRestoresThePickersItFound)
{
    {
        TProjectCreationHooks hooks = ProjectCreationHooks();
        hooks.ChooseRepository = [](QWidget *, const QString &) { return std::optional<QString>("Inner"); };
        const TProjectCreationHooksScope inner(std::move(hooks));
        dialog->show();
        // The dialog was built while the fixture's pickers were installed, yet the inner one runs:
        // the hook is looked up when the button is used, not kept from construction.
        dialog->rowRepositoryEditButtonClick();
        EXPECT_EQ(dialog->rowRepository->Text(), "Inner");
        // The inner lambda does not touch the counter, so 0 proves that the fixture's picker was
        // not called as well.
        EXPECT_EQ(pickerRuns, 0);
    }
    dialog->rowRepositoryEditButtonClick();
    EXPECT_EQ(dialog->rowRepository->Text(), "QELR-East") << "the fixture's picker again";
    EXPECT_EQ(pickerRuns, 1);
    // Ends the fixture's own scope early to see what lay beneath it. TearDown resets the optional
    // again, which does nothing on an empty one.
    pickers.reset();
    EXPECT_TRUE(ProjectCreationHooks().ChooseProjectManager && ProjectCreationHooks().ChooseRepository)
        << "the program's own pickers are back";
}

TEST_F(ProjectCreationTest, StartStaysBeforeFinish)
{
    // A finish typed on an element without one gets 17:00:00 as its time, so 03/25/2026 is stored
    // as 2026-03-25 17:00:00. A moved start keeps its own time: 13:45:10 on March 10 becomes
    // 13:45:10 on March 25. As that lies after the finish of March 20, the finish is emptied,
    // without a warning.
    const struct {
        const char *name;
        const char *start, *finish; // stored before the dialog opens
        bool editFinish;            // else the start is edited
        const char *typed;
        // Only edits of the finish warn: one that falls before the start, and emptying it while a
        // start is set. Both end with an empty finish, and the earlier date does not come back.
        bool warns;
        const char *storedStart, *storedFinish; // after the submit
    } cases[] = {
        {"finish before start", "2026-03-10 00:00:00.000000", "2026-03-20 00:00:00.000000", true,
         "03/05/2026", true, "2026-03-10 00:00:00.000000", ""},
        {"finish after start", "2026-03-10 00:00:00.000000", "", true, "03/25/2026", false,
         "2026-03-10 00:00:00.000000", "2026-03-25 17:00:00"},
        {"finish emptied while a start is set", "2026-03-10 00:00:00.000000", "2026-03-20 00:00:00.000000",
         true, "", true, "2026-03-10 00:00:00.000000", ""},
        {"finish without start", "", "", true, "03/05/2026", false, "", "2026-03-05 17:00:00"},
        {"start moved after the finish", "2026-03-10 00:00:00.000000", "2026-03-20 00:00:00.000000", false,
         "03/25/2026", false, "2026-03-25 00:00:00.000000", ""},
        {"start moved before the finish", "2026-03-10 00:00:00.000000", "2026-03-20 00:00:00.000000", false,
         "03/15/2026", false, "2026-03-15 00:00:00.000000", "2026-03-20 00:00:00.000000"},
        {"start with a time moved after the finish", "2026-03-10 13:45:10", "2026-03-20 00:00:00.000000",
         false, "03/25/2026", false, "2026-03-25 13:45:10", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setStored("START_DT", c.start);
        setStored("FINISH_DT", c.finish);
        // Each case needs a new dialog, created after the dates are stored, so that its rows show
        // this case's values and no text left by the one before.
        dialog = std::make_unique<TProjectCreation>();
        dialog->ProJDetailInsp->FormatSettings = testsupport::dotLocale();
        dialog->ProJDetailInsp->Uid = wbs;
        dialog->show();
        TDialogScript script;
        // The answer must be scripted before the edit, because the warning opens during it. Cases
        // without a warning script none, and the count below then has to be 0.
        if (c.warns)
            script.Press("OK");
        edit(c.editFinish ? dialog->rowFinish : dialog->rowStart, c.typed);
        ASSERT_EQ(script.Shown().size(), c.warns ? 1 : 0);
        if (c.warns) {
            EXPECT_EQ(script.Shown().first().Title, "Warning");
            // The date in the message is the stored start, 2026-03-10 in both warning cases,
            // written in the format of the row.
            EXPECT_EQ(script.Shown().first().Message, "Cannot select date before 03/10/2026!");
            EXPECT_EQ(dialog->rowFinish->Text(), "");
        }
        ASSERT_TRUE(submit());
        EXPECT_EQ(stored("START_DT"), c.storedStart);
        EXPECT_EQ(stored("FINISH_DT"), c.storedFinish);
    }
}

// The dialog's date rows through their own in-place editor: opened and left they send nothing; a
// new date keeps the time of day the element holds.
TEST_F(ProjectCreationTest, DateRowsKeepTheStoredTimeAndSendNothingWhenLeftUntouched)
{
    // The stored form is kept: with the fraction of seconds or without it.
    const struct {
        // Only the day moves, from 20 to 22. The 17:00:00 given to a finish that was empty does
        // not apply, because the element already holds a time.
        const char *finish, *written;
    } cases[] = {
        {"2026-03-20 08:30:00", "2026-03-22 08:30:00"},
        {"2026-03-20 08:30:00.000000", "2026-03-22 08:30:00.000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.finish);
        setStored("START_DT", "2026-03-10 13:45:10");
        setStored("FINISH_DT", c.finish);
        dialog = std::make_unique<TProjectCreation>();
        dialog->ProJDetailInsp->FormatSettings = testsupport::dotLocale();
        dialog->ProJDetailInsp->Uid = wbs;
        dialog->show();
        TQelInspector *inspector = dialog->ProJDetailInsp;
        ASSERT_EQ(dialog->rowStart->Text(), "03/10/2026");
        for (TdxInspectorRow *row : {static_cast<TdxInspectorRow *>(dialog->rowStart),
                                     static_cast<TdxInspectorRow *>(dialog->rowFinish)}) {
            // Opens and posts each editor without typing. The start row shows only 03/10/2026, so
            // posting that text back as a new value would lose the stored 13:45:10.
            inspector->SetFocusedNode(row->Node());
            ASSERT_TRUE(inspector->ShowEditor());
            ASSERT_TRUE(inspector->PostEditor());
        }
        // Asks the broker and not the store: an unwanted change would wait here, and the store
        // would not show it before a submit.
        EXPECT_TRUE(BrokerComponent::instance().pending(storekinds::pebFINSYS_COMPLEXWBS).isEmpty());

        inspector->SetFocusedNode(dialog->rowFinish->Node());
        ASSERT_TRUE(inspector->ShowEditor());
        auto *editor = qobject_cast<QLineEdit *>(inspector->InplaceEditor()->Widget());
        ASSERT_NE(editor, nullptr);
        // Selecting everything makes the typed date replace the old text instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, "03/22/2026");
        ASSERT_TRUE(inspector->PostEditor());
        ASSERT_TRUE(submit());
        EXPECT_EQ(stored("FINISH_DT"), c.written);
        // The submit that carries the new finish must not bring a rewritten start along.
        EXPECT_EQ(stored("START_DT"), "2026-03-10 13:45:10");
    }
}

TEST_F(ProjectCreationTest, TheProgramsPickersChooseOneResourceAndOneRepository)
{
    // Puts the program's own pickers over the fixture's lambdas, so the real dialogs open and
    // pickerRuns plays no part.
    const TProjectCreationHooksScope programs(TProjectCreationHooks::Defaults());
    dialog->show();
    TDialogScript script;
    // Starts as true, so the check after the picker also fails if the callback ends before it
    // reads the button.
    bool okOnOffice = true;
    // The callback is only registered here. It runs when the button handler further down opens the
    // picker, and it has to close that dialog with OK for the handler to return.
    script.Interact([&](QDialog &d) {
        // A cast to a reference throws std::bad_cast if another kind of dialog has opened.
        auto &picker = dynamic_cast<TPMSelection &>(d);
        EXPECT_EQ(picker.parentWidget(), dialog.get()) << "shown above the dialog that stays on top";
        TQelTreeList *tree = picker.EmployeeFilteringTree->EmployeeFilterTree;
        picker.EmployeeFilteringTree->btnRefreshClick();
        // A node is expanded before GetNext is asked, so children that appear through the
        // expansion are still visited and one pass opens nested levels too.
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext())
            if (n->HasChildren() && !n->Expanded())
                tree->ExpandNode(n);
        TdxTreeListNode *office = nullptr, *admin = nullptr;
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext()) {
            if (n->Strings(0) == "Office")
                office = n;
            if (n->Strings(0) == "Admin User")
                admin = n;
        }
        ASSERT_NE(office, nullptr);
        ASSERT_NE(admin, nullptr);
        // The office is focused only to read the state of OK on a node that is not a resource; the
        // choice itself is made on the admin node. UpdateOkButton is called after each change of
        // focus, so the button is up to date before it is read or clicked.
        tree->SetFocusedNode(office);
        picker.UpdateOkButton();
        okOnOffice = picker.cmdOk->isEnabled();
        tree->SetFocusedNode(admin);
        picker.UpdateOkButton();
        picker.cmdOk->click();
    });
    dialog->rowPMEditButtonClick();
    EXPECT_FALSE(okOnOffice) << "OK only on a resource";
    EXPECT_EQ(dialog->rowPM->Text(), "Admin User");

    QStringList offered;
    script.Interact([&](QDialog &d) {
        auto &picker = dynamic_cast<TSelectRepositoryFrm &>(d);
        EXPECT_EQ(picker.parentWidget(), dialog.get());
        EXPECT_FALSE(picker.btnRemove->isVisible());
        // Copied to a variable outside the callback, because the picker is closed by the time the
        // list is checked.
        offered = picker.RepositoryGridTop->Names();
        TQelGrid *top = picker.RepositoryGridTop->RepositoryGrid;
        // Guards the access to the first item below, which needs a grid that is not empty.
        ASSERT_GT(top->Count(), 0);
        top->SetFocusedNode(top->Items(0));
        // The repository is focused, then added, and only then confirmed with OK.
        picker.btnAdd->click();
        picker.cmdOk->click();
    });
    dialog->rowRepositoryEditButtonClick();
    EXPECT_EQ(offered, QStringList{"QELR-East"});
    EXPECT_EQ(dialog->rowRepository->Text(), "QELR-East");
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    ASSERT_TRUE(submit());
    EXPECT_EQ(stored("MANAGER_ID"), adminId);
    EXPECT_EQ(stored("TARGET_REPOSITORY"), "QELR-East");
}

namespace
{

// The in-place editor of a row, opened as a user does: a double click on the row's value.
QWidget *openEditor(TProjectCreation &dialog, TdxInspectorRow *row)
{
    TCustomdxInspector *inspector = dialog.ProJDetailInsp;
    // Column 1 holds the row's value. visualRect answers in viewport coordinates, so the clicks go
    // to the viewport and not to the view around it. The dialog must be shown first, as the cell
    // needs a place on screen.
    const QRect cell = inspector->View()->visualRect(inspector->Model()->indexOf(row->Node(), 1));
    QTest::mouseClick(inspector->View()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(inspector->View()->viewport(), Qt::LeftButton, {}, cell.center());
    // Null when the clicks opened no editor; callers assert the result before they use it.
    return inspector->InplaceEditor() ? inspector->InplaceEditor()->Widget() : nullptr;
}

// The button a line edit shows for one of its trailing actions.
QToolButton *actionButton(QWidget *edit, const char *actionName)
{
    // QLineEdit creates the tool button for an action by itself, so the button is found by going
    // from the named action to the button whose default action it is. The answer is null if either
    // is missing.
    auto *action = edit->findChild<QAction *>(QString::fromLatin1(actionName));
    if (!action)
        return nullptr;
    for (QToolButton *button : edit->findChildren<QToolButton *>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

// Pixels of a picture that are not (nearly) transparent.
int visiblePixels(const QImage &image)
{
    // Each comparison adds 0 or 1: a pixel counts from an alpha of 65 up, so an empty picture
    // gives 0.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64;
    return n;
}

} // namespace

TEST_F(ProjectCreationTest, TheEditButtonIsDrawnAndThePickedManagerIsWhatTheEditorPosts)
{
    // With the repository already filled, the manager is the only empty mandatory row, so the pick
    // alone must enable OK.
    setStored("TARGET_REPOSITORY", "QELR-East");
    dialog->show();
    QWidget *editor = openEditor(*dialog, dialog->rowPM);
    ASSERT_NE(editor, nullptr);
    QToolButton *button = actionButton(editor, "EditButton");
    ASSERT_NE(button, nullptr);
    // The button may become visible only after events have been handled, so the test waits before
    // clicking it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(button->isVisible()); }));
    EXPECT_GT(button->width(), 4);
    EXPECT_GT(visiblePixels(button->defaultAction()->icon().pixmap(16, 16).toImage()), 6) << "a blank glyph";

    // This click comes while the row's editor is open, so the choice has to reach both the row and
    // the editor.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(dialog->rowPM->Text(), "Admin User");
    ASSERT_TRUE(dialog->ProJDetailInsp->Editing());
    // OK posts whatever text the open editor holds. Had the pick changed only the row, the
    // editor's old empty text would be posted over "Admin User".
    EXPECT_EQ(dialog->ProJDetailInsp->InplaceEditor()->Text(), "Admin User");
    EXPECT_TRUE(dialog->cmdOk->isEnabled());

    QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->rowPM->Text(), "Admin User") << "the editor's old text came back";
    ASSERT_TRUE(submit());
    EXPECT_EQ(stored("MANAGER_ID"), adminId);
    EXPECT_EQ(stored("FULL_NAME"), "Admin User");
}

// OK posts the open editor before it stores; Enter in the editor posts it and the dialog stays open
// until OK.
TEST_F(ProjectCreationTest, OkPostsTheOpenEditorFirstAndEnterPostsItAndStays)
{
    // Two kinds of editor, each posted in two ways. The currency is picked as EUR but expected in
    // the store as its id, C1.
    const struct {
        const char *name;
        bool currency; // else the name row
        bool enter;    // else a click on OK
        const char *key, *expected;
    } cases[] = {
        {"currency, OK", true, false, "CURRENCY_ID", "C1"},
        {"currency, Enter", true, true, "CURRENCY_ID", "C1"},
        {"name, OK", false, false, "ELEMENT_NAME", "Bridge South"},
        {"name, Enter", false, true, "ELEMENT_NAME", "Bridge South"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case submits its change, so the next would find C1 or "Bridge South" already stored
        // and pass without posting anything. Resetting the values prevents that, and the filled
        // manager and repository let OK start enabled.
        setStored("CURRENCY_ID", "C2");
        setStored("ELEMENT_NAME", "Bridge");
        setStored("FULL_NAME", "Admin User");
        setStored("TARGET_REPOSITORY", "QELR-East");
        dialog = std::make_unique<TProjectCreation>();
        dialog->ProJDetailInsp->FormatSettings = testsupport::dotLocale();
        dialog->ProJDetailInsp->Uid = wbs;
        dialog->show();
        ASSERT_TRUE(dialog->cmdOk->isEnabled());
        QWidget *editor =
            openEditor(*dialog, c.currency ? static_cast<TdxInspectorRow *>(dialog->rowCurrency)
                                           : static_cast<TdxInspectorRow *>(dialog->ProJDetailInspRow1));
        ASSERT_NE(editor, nullptr);
        // The row decides the editor: a combo box for the currency, a line edit for the name. The
        // name's old text is selected first so that typing replaces it.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setCurrentIndex(box->findText("EUR"));
        } else {
            auto *line = qobject_cast<QLineEdit *>(editor);
            ASSERT_NE(line, nullptr);
            line->selectAll();
            QTest::keyClicks(line, "Bridge South");
        }
        if (c.enter) {
            QTest::keyClick(editor, Qt::Key_Return);
            // The editor may close only after later events, so its end is awaited before the
            // dialog is examined.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->ProJDetailInsp->Editing(); }));
            EXPECT_TRUE(dialog->isVisible()) << "Enter in a row's editor leaves the dialog open";
            // In a QDialog, a Return key that reaches the dialog presses its default button. The
            // editor therefore has to use the key up itself, or the dialog would be accepted here.
            EXPECT_NE(dialog->result(), QDialog::Accepted);
        }
        // In the Enter cases the value is already posted by now. In the others the editor is still
        // open, and this click has to post it before the dialog closes.
        QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_TRUE(submit());
        EXPECT_EQ(stored(c.key), c.expected);
    }
}

TEST_F(ProjectCreationTest, DateRowsDropDownACalendarAlsoWhenTypingIsNotAllowed)
{
    const struct {
        const char *name;
        TFormatSettings fs;
        bool allowType;
        const char *shown;
    } cases[] = {
        {"'.' locale, typing allowed", testsupport::dotLocale(), true, "03/25/2026"},
        {"'.' locale, calendar only", testsupport::dotLocale(), false, "03/25/2026"},
        {"',' locale, calendar only", testsupport::commaLocale(), false, "25.03.2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both dates start empty, so no start limits the finish and the date stored at the end can
        // only come from the calendar. The manager and the repository are filled because OK is
        // clicked later.
        setStored("START_DT", "");
        setStored("FINISH_DT", "");
        setStored("FULL_NAME", "Admin User");
        setStored("TARGET_REPOSITORY", "QELR-East");
        dialog = std::make_unique<TProjectCreation>();
        dialog->ProJDetailInsp->FormatSettings = c.fs;
        dialog->ProJDetailInsp->Uid = wbs;
        // Set before the editor is opened, so that the editor is created under this rule.
        dialog->rowFinish->AllowType = c.allowType;
        dialog->show();
        auto *editor = qobject_cast<QLineEdit *>(openEditor(*dialog, dialog->rowFinish));
        ASSERT_NE(editor, nullptr);
        if (!c.allowType) {
            // These keys must leave no trace, and the calendar below must still be able to fill
            // the same editor.
            QTest::keyClicks(editor, "12");
            EXPECT_EQ(editor->text(), "") << "only the calendar sets the date";
        }
        QToolButton *button = actionButton(editor, "DropDownButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(button->isVisible()); }));
        EXPECT_GT(visiblePixels(button->defaultAction()->icon().pixmap(16, 16).toImage()), 6)
            << "a blank glyph";
        QTest::mouseClick(button, Qt::LeftButton);
        QCalendarWidget *calendar = nullptr;
        // The calendar may be created only after the click, so each round of the wait searches for
        // it again. The assignment inside the condition keeps the pointer for the steps below.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return bool((calendar = dialog->findChild<QCalendarWidget *>()) && calendar->isVisible());
        }));
        // Selecting the date only marks it. The Return key, sent to the table of days inside the
        // calendar, makes it the chosen one.
        calendar->setSelectedDate(QDate(2026, 3, 25));
        auto *days = calendar->findChild<QTableView *>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Return);
        // The choice is awaited in the editor's text, in the format of the case: 03/25/2026 or
        // 25.03.2026.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (editor->text()) == (QString::fromLatin1(c.shown)); }));

        // The editor is left as the calendar filled it, without Enter or an explicit post, so the
        // date reaches the row through OK.
        QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->rowFinish->Text(), c.shown);
        ASSERT_TRUE(submit());
        // The stored form does not depend on the display format, and the time is the 17:00:00 that
        // a finish without an earlier time receives.
        EXPECT_EQ(stored("FINISH_DT"), "2026-03-25 17:00:00");
    }
}
