// The employee-filtering page signed in to a store made in the test: refresh and search, the access
// bits of resources, the repository list through the picker, and a lost store.
#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/PMSelection.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/messages/QelServerMessages.h"
#include "platform/edits/RzButtonEdit.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/window/Application.h"
#include "tests/app/pages/PageFixture.h"
#include "tests/support/CellKeys.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Depth-first search that tests a node before its children and returns the first match. A node
// without data is passed over, but its children are still searched. It sees just the nodes the
// tree holds at that moment, so a test must expand the ancestors before it asks for a deeper one.
TdxTreeListNode *findNode(TdxTreeListNode *node, const QString &name)
{
    if (GetNodeData(node) && GetNodeData(node)->Name == name)
        return node;
    for (int i = 0; i < node->Count(); ++i)
        if (TdxTreeListNode *found = findNode(node->Items(i), name))
            return found;
    return nullptr;
}

// Searches the top-level nodes in order, each with its whole subtree. The result is null when
// nothing matches; several callers hand it straight on to ExpandNode or SetFocusedNode, so a
// misspelt name reaches those calls as null.
TdxTreeListNode *findNode(TQelTreeList *tree, const QString &name)
{
    for (int i = 0; i < tree->Count(); ++i)
        if (TdxTreeListNode *found = findNode(tree->Items(i), name))
            return found;
    return nullptr;
}

// Takes the first column's text of the direct children and leaves out deeper levels. A node
// without children gives an empty list, which is how a search with no match is recognised.
QStringList rowNames(TdxTreeListNode *node)
{
    QStringList names;
    for (int i = 0; i < node->Count(); ++i)
        names << node->Items(i)->Strings(0);
    return names;
}

// Builds one chain of elements, organization, group, department, office, with two resources below
// the office and three queues outside it, then signs in. Tests work through the real widgets and
// afterwards compare the store with a snapshot taken earlier.
class EmployeeFilterPage : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // addElement returns the new element's id, which becomes the parent of the next one, so
        // the chain has to be built from the top down.
        org = addElement(storekinds::pmeORGANIZATION, {}, "Northwind");
        const QString group = addElement(storekinds::pmeGROUP, org, "Sales");
        const QString dept = addElement(storekinds::pmeDEPARTMENT, group, "Field");
        branch = addElement(storekinds::pmeOFFICE, dept, "Harbour Office");
        // The starting words matter to the expected numbers: the first already has its lowest bit
        // set, so ticking the box must give 1 + 4096 = 4097 and clearing it must give 1 again,
        // which proves that the neighbouring bit survives. The sixth starts at 0.
        ann = addElement(storekinds::pmeRESOURCE, branch, "Ann Smith",
                         {{"FS_CODE", "E100"},
                          {"DESCRIPTION", "R1;"},
                          {"CLEARANCE_LEVEL_1", "1"},
                          {"CLEARANCE_LEVEL_6", "0"}});
        addElement(storekinds::pmeRESOURCE, branch, "Bob Jones", {{"FS_CODE", "E200"}});
        // Both queues with FLAG 0 are offered by the repository picker, and the one with FLAG 1
        // must stay out of it. The first has the name already listed in Ann's DESCRIPTION, so it
        // starts out as chosen.
        addElement(storekinds::pmeQUEUE, {}, "R1", {{"FLAG", "0"}, {"HOST_NAME", "Q.ONE"}});
        addElement(storekinds::pmeQUEUE, {}, "R2", {{"FLAG", "0"}, {"HOST_NAME", "Q.TWO"}});
        addElement(storekinds::pmeQUEUE, {}, "L1", {{"FLAG", "1"}, {"HOST_NAME", "Q.LOCAL"}});
        host = signInAdmin();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use these pointers without checking them again.
        ASSERT_NE(host, nullptr);
        page = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
        ASSERT_NE(page, nullptr);
        frame = page->EmployeeFilteringTree;
        tree = frame->EmployeeFilterTree;
    }

    // Kind 0 searches by name and kind 1 by serial number. The field is cleared first because
    // typed keys would be added to the text of the previous search; Return then starts the search.
    // Callers read the tree directly afterwards.
    void search(int kind, const QString &text)
    {
        frame->cboSearchType->setCurrentIndex(kind);
        frame->edtSoundsLike->clear();
        QTest::keyClicks(frame->edtSoundsLike, text);
        QTest::keyClick(frame->edtSoundsLike, Qt::Key_Return);
    }

    // Reaches a node's cell by keys and opens its editor by F2; false when the cell is not editable.
    bool edit(TdxTreeListNode *node, TdxTreeListColumn *column)
    {
        // An unreachable cell is recorded as a failure of its own. Without that, a test expecting
        // false for a read-only cell would also pass when the keys had merely gone astray.
        if (!testsupport::keyToCell(*tree, node, column->Index(), testsupport::keysToView(*tree))) {
            ADD_FAILURE() << "the keys do not reach the cell";
            return false;
        }
        QTest::keyClick(tree->View(), Qt::Key_F2);
        return tree->Editing();
    }

    // Ids of stored elements, used to read their values back from the store and to spell out the
    // expected change lines.
    QString org, branch, ann;
    TtabControlMain *host = nullptr;
    TEmployeeFilterFrm *page = nullptr;
    TEmployeeFilteringTree *frame = nullptr;
    // Short cuts into the page: the tree belongs to the same frame as the columns the tests
    // address, so a column's Index() is valid for this tree's rows.
    TQelTreeList *tree = nullptr;
};

} // namespace

TEST_F(EmployeeFilterPage, RefreshShowsTheWorldAndSearchesShowTheirResults)
{
    EXPECT_EQ(tree->Count(), 0) << "the tree loads only when asked";
    frame->btnRefresh->click();
    ASSERT_EQ(tree->Count(), 1);
    TdxTreeListNode *root = tree->TopNode();
    EXPECT_EQ(root->Strings(0), "The World");
    EXPECT_EQ(GetNodeType(root), storekinds::pmeCUSTOM);
    EXPECT_TRUE(root->Expanded());
    // Northwind is the one top-level organization added by this fixture's SetUp; Org stands beside
    // it in the store before that. Sales and the levels below must not appear here, since rowNames
    // reads direct children.
    EXPECT_EQ(rowNames(root), QStringList({"Org", "Northwind"}));

    // Down to the resources, level by level.
    TdxTreeListNode *north = findNode(tree, "Northwind");
    // The order runs from parent to child, and the lookup is repeated in every round because a
    // child can be found once its parent has been expanded.
    for (const char *name : {"Northwind", "Sales", "Field", "Harbour Office"}) {
        TdxTreeListNode *node = findNode(tree, name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_TRUE(tree->ExpandNode(node)) << name;
    }
    ASSERT_NE(north, nullptr);
    TdxTreeListNode *annNode = findNode(tree, "Ann Smith");
    ASSERT_NE(annNode, nullptr);
    // The serial number column shows the stored FS_CODE and the repository column the stored
    // DESCRIPTION, with its closing semicolon.
    EXPECT_EQ(annNode->Strings(frame->colSerialNumber->Index()), "E100");
    EXPECT_EQ(annNode->Strings(frame->colQelRepository->Index()), "R1;");

    const struct {
        const char *name;
        int kind;
        const char *text;
        QStringList found;
    } cases[] = {
        {"by name", 0, "ann", {"Ann Smith"}},
        {"by serial number", 1, "E200", {"Bob Jones"}},
        {"nothing matches", 0, "Zed", {}},
        {"an office's name: the page searches resources only", 0, "Harbour", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        search(c.kind, c.text);
        // A search replaces the whole tree by a single result node. That node is there even when
        // nothing matches, and then has no children, as the two cases with an empty list expect.
        ASSERT_EQ(tree->Count(), 1);
        EXPECT_EQ(tree->TopNode()->Strings(0), "Search Results");
        EXPECT_EQ(rowNames(tree->TopNode()), c.found);
        EXPECT_FALSE(frame->IsSearching());
    }
    // Blanks search nothing: the results stay.
    search(0, "Bob");
    // Three spaces are typed after a search that found Bob. Were blanks treated as a search, the
    // row would vanish or others would join it.
    search(0, "   ");
    EXPECT_EQ(rowNames(tree->TopNode()), QStringList({"Bob Jones"}));
    // The next refresh loads normally again.
    frame->btnRefresh->click();
    EXPECT_EQ(tree->TopNode()->Strings(0), "The World");
    EXPECT_EQ(rowNames(tree->TopNode()), QStringList({"Org", "Northwind"}));
}

TEST_F(EmployeeFilterPage, AccessBitsAreSetAndClearedOnResourcesOnly)
{
    frame->btnRefresh->click();
    for (const char *name : {"Northwind", "Sales", "Field"})
        ASSERT_TRUE(tree->ExpandNode(findNode(tree, name))) << name;
    TdxTreeListNode *office = findNode(tree, "Harbour Office");
    ASSERT_NE(office, nullptr);
    // The office row is reached by the keys but F2 opens no editor, so edit returns false without
    // recording a failure.
    EXPECT_FALSE(edit(office, frame->colCL1)) << "an office has no access bits";
    EXPECT_FALSE(edit(office, frame->colCL6));

    search(0, "Ann");
    TdxTreeListNode *node = findNode(tree, "Ann Smith");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Strings(frame->colCL1->Index()), "N") << "bit 4096 of 1 is clear";
    // Taken before the first tick, so the comparison at the end covers all three steps together.
    const QSet<QString> before = snapshot();
    // The steps build on one another: 1 with bit 4096 added is 4097, 0 with bit 2097152 added is
    // 2097152, and 4097 with bit 4096 removed is 1. The last step therefore needs the first to
    // have been stored.
    const struct {
        QelTreeListBitColumn *column;
        bool tick;
        const char *key;
        const char *stored;
    } steps[] = {
        {frame->colCL1, true, "CLEARANCE_LEVEL_1", "4097"},
        {frame->colCL6, true, "CLEARANCE_LEVEL_6", "2097152"},
        {frame->colCL1, false, "CLEARANCE_LEVEL_1", "1"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.key);
        ASSERT_TRUE(edit(node, s.column));
        auto *check = dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor());
        ASSERT_NE(check, nullptr);
        check->CheckBox()->setChecked(s.tick);
        // Changing the box alters just the editor; PostEdit writes the value, so the store is read
        // after it.
        tree->PostEdit();
        EXPECT_EQ(storedElement(ann)->value(s.key), s.stored);
    }
    // The first word went from 1 to 4097 and back to 1, so it leaves no trace in the difference.
    // The sixth shows up twice, as the new value added and the old one removed.
    EXPECT_EQ(changesSince(before), QStringList({"+value|" + ann + "|CLEARANCE_LEVEL_6|2097152",
                                                 "-value|" + ann + "|CLEARANCE_LEVEL_6|0"}));
}

TEST_F(EmployeeFilterPage, ClearingOnesOwnAccessAsksFirstAndTheRefusalsThenShowTheirTexts)
{
    // Another resource's bit is changed without a question.
    search(0, "Ann");
    TdxTreeListNode *other = findNode(tree, "Ann Smith");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(edit(other, frame->colCL1));
    dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor())->CheckBox()->setChecked(true);
    tree->PostEdit();
    EXPECT_EQ(storedElement(ann)->value("CLEARANCE_LEVEL_1"), "4097");

    search(0, "Admin");
    TdxTreeListNode *self = findNode(tree, "Admin User");
    ASSERT_NE(self, nullptr);
    // The order is essential: the second entry takes away the administration bit, and after that
    // requests are refused, so the other bit has to be dealt with first.
    const struct {
        QelTreeListBitColumn *column;
        const char *key;
        const char *kept;
    } bits[] = {
        {frame->colCL6, "CLEARANCE_LEVEL_6", "2097152"},
        {frame->colCL1, "CLEARANCE_LEVEL_1", "4096"},
    };
    for (const auto &b : bits) {
        SCOPED_TRACE(b.key);
        // No comes first because it leaves the bit set, and the Yes round then has something to
        // clear.
        for (const char *answer : {"No", "Yes"}) {
            SCOPED_TRACE(answer);
            const QSet<QString> before = snapshot();
            ASSERT_TRUE(edit(self, b.column));
            auto *check = dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor());
            ASSERT_NE(check, nullptr);
            check->CheckBox()->setChecked(false);
            // The answer is queued before PostEdit because the question comes up while the edit is
            // being posted.
            TDialogScript script;
            script.Press(answer);
            tree->PostEdit();
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_TRUE(script.Shown().first().Message.contains("your own access")) << "asked first";
            const bool kept = QByteArray(answer) == "No";
            EXPECT_EQ(storedElement(adminId)->value(b.key), kept ? b.kept : "0");
            // After a No the cell must go back to Y although the editor's box had been cleared;
            // after a Yes it shows N and the word is stored as 0.
            EXPECT_EQ(self->Strings(b.column->Index()), kept ? "Y" : "N");
            EXPECT_EQ(changesSince(before).isEmpty(), kept);
        }
    }

    // Without the administration bit every request is refused: the page that reads next shows the
    // message table's text under the code, never the bare failure text.
    TDialogScript script;
    // Three answers are ready, while the test asks for at least one message. Each one that does
    // appear has to carry the same code and text.
    script.Press("OK").Press("OK").Press("OK");
    DeliverGuarded(
        [&] {
            // The page is set in code, so the change handler is called by hand to make the newly
            // selected page read its data. The guard hands a failure to ShowApplicationException,
            // which shows it as a dialog.
            host->SetActivePage(TtabControlMain::CorvexAddressBook);
            host->tabControlChange();
            return true;
        },
        ShowApplicationException);
    ASSERT_FALSE(script.Shown().isEmpty());
    for (const TDialogRequest &shown : script.Shown()) {
        EXPECT_EQ(shown.Title, "400008");
        EXPECT_EQ(shown.Message, GetServerErrorText(400008));
    }
}

TEST_F(EmployeeFilterPage, OnlyTheNeededBitOfItsOwnWordMakesClearingOnesOwnAccessAsk)
{
    // The administrator holds every bit of the first word and every bit but the complex-WBS one of the
    // sixth (the complex-WBS bit of the first word among them); Ann holds only the two bits.
    {
        // -1 is a word with all 32 bits set. The complement goes through qint32 so that it is
        // written as a signed number: without bit 2097152 the word reads -2097153, and setting
        // that bit again gives -1.
        const QString words[][3] = {
            {adminId, "CLEARANCE_LEVEL_1", "-1"},
            {adminId, "CLEARANCE_LEVEL_6", QString::number(qint32(~storekinds::ExtendedRight))},
            {ann, "CLEARANCE_LEVEL_1", QString::number(storekinds::AdministrationRight)},
            {ann, "CLEARANCE_LEVEL_6", QString::number(storekinds::ExtendedRight)},
        };
        // The words are written directly into the store, past the page, and before the first
        // search, so that the rows found below are loaded with them.
        for (const auto &w : words) {
            const QString statement =
                QStringLiteral("UPDATE element_values SET value = '%3' WHERE element_id = "
                               "'%1' AND key = '%2'")
                    .arg(w[0], w[1], w[2]);
            EXPECT_NO_THROW(BrokerTestHooks::ExecOnStore(storePath(), statement));
        }
    }
    // The first step completes the administrator's sixth word to -1, and the second tries to clear
    // the same bit, so their order counts. Answering No leaves -1 in place. Ann's words hold a
    // single bit each and drop to 0 without a question.
    const struct {
        const char *name;
        const char *row;
        QelTreeListBitColumn *column;
        bool tick;
        bool asked;
        const char *key;
        const char *stored;
    } steps[] = {
        {"own complex-WBS bit set", "Admin User", frame->colCL6, true, false, "CLEARANCE_LEVEL_6", "-1"},
        {"own complex-WBS bit cleared", "Admin User", frame->colCL6, false, true, "CLEARANCE_LEVEL_6", "-1"},
        {"own administration bit cleared", "Admin User", frame->colCL1, false, true, "CLEARANCE_LEVEL_1",
         "-1"},
        {"another's only administration bit cleared", "Ann Smith", frame->colCL1, false, false,
         "CLEARANCE_LEVEL_1", "0"},
        {"another's only complex-WBS bit cleared", "Ann Smith", frame->colCL6, false, false,
         "CLEARANCE_LEVEL_6", "0"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Searches by the first word of the row's name, so "Admin User" is typed as "Admin"; the
        // full name then picks the row from the results.
        search(0, QString::fromLatin1(step.row).section(u' ', 0, 0));
        TdxTreeListNode *node = findNode(tree, step.row);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(edit(node, step.column));
        auto *check = dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor());
        ASSERT_NE(check, nullptr);
        check->CheckBox()->setChecked(step.tick);
        TDialogScript script;
        if (step.asked)
            script.Press("No"); // keeps the bit
        tree->PostEdit();
        // A step that must not ask has no answer queued, and the count of 0 proves that no dialog
        // came up. The other steps must ask exactly once.
        EXPECT_EQ(script.Shown().size(), step.asked ? 1 : 0);
        const QString id = QByteArray(step.row) == "Admin User" ? adminId : ann;
        EXPECT_EQ(storedElement(id)->value(step.key), step.stored);
    }
}

TEST_F(EmployeeFilterPage, TheOwnAccessQuestionIsAConfirmationThatAStrayReturnAnswersNo)
{
    search(0, "Admin");
    TdxTreeListNode *self = findNode(tree, "Admin User");
    ASSERT_NE(self, nullptr);
    // The three keys that keep the bit come first. The last one clears it, and a further round
    // after it would start from an unticked box.
    const struct {
        const char *name;
        std::function<void(QWidget *)> answer;
        bool kept;
    } keys[] = {
        {"Return", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }, true},
        {"n", [](QWidget *w) { QTest::keyClick(w, Qt::Key_N); }, true},
        {"Escape", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        {"y", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Y); }, false},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        const QSet<QString> before = snapshot();
        ASSERT_TRUE(edit(self, frame->colCL6));
        auto *check = dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor());
        ASSERT_NE(check, nullptr);
        check->CheckBox()->setChecked(false);
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            dialog.activateWindow();
            // Key events need an active window to land on the right widget. A failed assertion
            // here leaves just the lambda, and the checks after PostEdit still run.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // The key goes to whatever the dialog itself gave the focus to, so the Return case
            // tests the real default button. The dialog is the fallback when no child has the
            // focus.
            k.answer(dialog.focusWidget() ? dialog.focusWidget() : &dialog);
            // A key that failed to close the modal question would otherwise leave PostEdit waiting
            // for an answer.
            if (dialog.isVisible())
                dialog.reject();
        });
        tree->PostEdit();
        ASSERT_EQ(script.Shown().size(), 1);
        const TDialogRequest &asked = script.Shown().first();
        EXPECT_TRUE(asked.Message.contains("your own access"));
        // On a wide screen too the question is narrower than the main window may be.
        EXPECT_LE(QVNDialogs::LayoutMessageDialog(
                      asked.Message, QVNDialogs::mtConfirmation, {QVNDialogs::mbYes, QVNDialogs::mbNo},
                      QVNDialogs::TDialogTextMetrics::FromFont(QApplication::font()), QSize(3840, 2160),
                      false)
                      .Client.width(),
                  Main->minimumWidth());
        EXPECT_EQ(asked.Title, "Confirm") << "as the other confirmations";
        EXPECT_TRUE(asked.HasIcon);
        // No is the default as well as the cancel button, which is why both Return and Escape keep
        // the bit.
        EXPECT_EQ(asked.DefaultButton, "No");
        EXPECT_EQ(asked.CancelButton, "No");
        EXPECT_EQ(storedElement(adminId)->value("CLEARANCE_LEVEL_6"), k.kept ? "2097152" : "0");
        EXPECT_EQ(changesSince(before).isEmpty(), k.kept);
    }
}

TEST_F(EmployeeFilterPage, TheRepositoryPickerStoresTheChosenList)
{
    search(0, "Ann");
    TdxTreeListNode *node = findNode(tree, "Ann Smith");
    ASSERT_NE(node, nullptr);
    const QSet<QString> before = snapshot();

    TDialogScript script;
    QStringList offered, chosenAtStart, codes;
    bool removeVisible = true;
    // Runs while the picker is open. The values are copied into outer variables and compared after
    // it has closed, when its widgets may no longer be used.
    script.Interact([&](QDialog &dialog) {
        auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
        ASSERT_NE(picker, nullptr);
        offered = picker->RepositoryGridTop->Names();
        chosenAtStart = picker->RepositoryGridBottom->Names();
        removeVisible = picker->btnRemove->isVisible();
        TQelGrid *top = picker->RepositoryGridTop->RepositoryGrid;
        top->SetFocusedNode(picker->RepositoryGridTop->FindName("R2"));
        picker->btnAdd->click();
        // The second click finds R2 among the chosen ones and brings up message 300015, which
        // takes the OK queued below. The list must not get R2 twice.
        picker->btnAdd->click(); // already chosen
        picker->cmdOk->click();
    });
    script.Press("OK");
    ASSERT_TRUE(edit(node, frame->colQelRepository));
    // The repository cell's editor contains a tool button, and clicking it opens the picker. It
    // can be found just while the cell is being edited.
    auto *button = tree->InplaceEditor()->Widget()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    // Waits until both the picker and the message have used up their answers, so the checks also
    // hold if the picker opens after the click has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (script.PendingAnswers()) == (0); }));

    EXPECT_EQ(offered, QStringList({"R1", "R2"})) << "only remote repositories";
    EXPECT_EQ(chosenAtStart, QStringList({"R1"}));
    EXPECT_TRUE(removeVisible) << "a resource's repositories can be taken back";
    // The titles are in the order of appearance: the picker first, then the message shown on top
    // of it, whose title is its code.
    for (const TDialogRequest &r : script.Shown())
        codes << r.Title;
    EXPECT_EQ(codes, QStringList({"Select Repository", "300015"}));
    EXPECT_EQ(script.Shown().value(1).Message, GetServerErrorText(300015));
    EXPECT_EQ(node->Strings(frame->colQelRepository->Index()), "R1;R2;");
    // Exactly one value may change: the list R1; is replaced by R1;R2; and nothing else in the
    // store moves.
    EXPECT_EQ(changesSince(before),
              QStringList({"+value|" + ann + "|DESCRIPTION|R1;R2;", "-value|" + ann + "|DESCRIPTION|R1;"}));
}

TEST_F(EmployeeFilterPage, TheRepositoryPickerTakesBackOneOfAResourcesRepositories)
{
    enum class Way { RemoveButton, DeleteKey, DoubleClick };
    const struct {
        const char *name;
        Way way;
    } ways[] = {
        {"Remove", Way::RemoveButton}, {"Delete", Way::DeleteKey}, {"a double click", Way::DoubleClick}};
    for (const auto &w : ways) {
        SCOPED_TRACE(w.name);
        // Each round starts from two repositories again, since the round before stored a list of
        // one. This has to precede the search, which loads the row that the picker starts from.
        withStore([&](EmbeddedStore &store) { store.setValue(ann, "DESCRIPTION", "R1;R2;"); });
        search(0, "Ann");
        TdxTreeListNode *node = findNode(tree, "Ann Smith");
        ASSERT_NE(node, nullptr);
        const QSet<QString> before = snapshot();
        TDialogScript script;
        QStringList chosenAtStart, chosenAtOk;
        script.Interact([&](QDialog &dialog) {
            auto *picker = dynamic_cast<TSelectRepositoryFrm *>(&dialog);
            ASSERT_NE(picker, nullptr);
            chosenAtStart = picker->RepositoryGridBottom->Names();
            TQelGrid *chosen = picker->RepositoryGridBottom->RepositoryGrid;
            TdxTreeListNode *first = chosen->TopNode();
            ASSERT_NE(first, nullptr);
            // All three ways act on the focused row, so the first one is focused explicitly before
            // any of them is used.
            chosen->SetFocusedNode(first);
            QWidget *viewport = chosen->View()->viewport();
            switch (w.way) {
            case Way::RemoveButton:
                QTest::mouseClick(picker->btnRemove, Qt::LeftButton);
                break;
            case Way::DeleteKey:
                QTest::keyClick(chosen->View(), Qt::Key_Delete);
                break;
            case Way::DoubleClick:
                // The cell rectangle is in the grid's coordinates while the click is sent to the
                // viewport, so its centre has to be mapped across.
                QTest::mouseDClick(viewport, Qt::LeftButton, {},
                                   viewport->mapFrom(chosen, chosen->CellRect(first, 0).center()));
                break;
            }
            chosenAtOk = picker->RepositoryGridBottom->Names();
            QTest::mouseClick(picker->cmdOk, Qt::LeftButton);
        });
        ASSERT_TRUE(edit(node, frame->colQelRepository));
        auto *button = tree->InplaceEditor()->Widget()->findChild<QToolButton *>();
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.PendingAnswers() == 0; }));
        ASSERT_EQ(chosenAtStart.size(), 2);
        // The first row was removed, so the last of the two must remain. Reading it from the
        // picker spares the test an assumption about the order of the rows.
        const QString kept = chosenAtStart.last();
        EXPECT_EQ(chosenAtOk, QStringList({kept})) << "the focused one is taken back";
        // The one dialog counted is the picker itself.
        EXPECT_EQ(script.Shown().size(), 1) << "no message";
        EXPECT_EQ(node->Strings(frame->colQelRepository->Index()), kept + ";");
        EXPECT_EQ(storedElement(ann)->value("DESCRIPTION"), kept + ";");
        EXPECT_EQ(changesSince(before), QStringList({"+value|" + ann + "|DESCRIPTION|" + kept + ";",
                                                     "-value|" + ann + "|DESCRIPTION|R1;R2;"}));
    }
}

TEST_F(EmployeeFilterPage, TheRepositoryCellsButtonShowsItsEllipsis)
{
    search(0, "Ann");
    TdxTreeListNode *node = findNode(tree, "Ann Smith");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(edit(node, frame->colQelRepository));
    auto *button = tree->InplaceEditor()->Widget()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisibleTo(tree));
    EXPECT_EQ(button->text(), "...");
    // Compares with the button's own font, so the check follows the style and font in use.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance("...")) << "the text fits";
    tree->PostEdit();
}

TEST_F(EmployeeFilterPage, ThePickerOfASingleRequiredRepositoryReplacesAndAsks)
{
    TSelectRepositoryFrm picker;
    // Both switches are set before SetupSelection. The list passed in may lack its closing
    // semicolon: "R1" gives one chosen row.
    picker.SingleSelection = true;
    picker.SelectionRequired = true;
    picker.SetupSelection(storekinds::pmePROJECT, "R1");
    EXPECT_EQ(picker.RepositoryGridBottom->Names(), QStringList({"R1"}));
    EXPECT_FALSE(picker.btnRemove->isHidden());
    picker.RepositoryGridTop->RepositoryGrid->SetFocusedNode(picker.RepositoryGridTop->FindName("R2"));
    picker.btnAdd->click();
    EXPECT_EQ(picker.RepositoryGridBottom->Names(), QStringList({"R2"})) << "the second replaces the first";

    TDialogScript script;
    // One OK is for removing with nothing focused (300008), the other for confirming an empty list
    // when a selection is required.
    script.Press("OK").Press("OK");
    TQelGrid *chosen = picker.RepositoryGridBottom->RepositoryGrid;
    chosen->SetFocusedNode(chosen->TopNode());
    picker.btnRemove->click();
    EXPECT_TRUE(picker.RepositoryGridBottom->Names().isEmpty());
    picker.btnRemove->click(); // nothing focused
    picker.cmdOk->click();
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[0].Title, "300008");
    EXPECT_EQ(script.Shown()[1].Message, "Select a Repository");
    // The picker is never shown modally here; a result of 0 means that cmdOk did not accept it.
    EXPECT_EQ(picker.result(), 0) << "the dialog stays open";
    // The list is split at semicolons and each name is quoted; the closing semicolon yields no
    // empty entry.
    EXPECT_EQ(TSelectRepositoryFrm::ListToCommaText("a;b;"), "\"a\",\"b\"");
}

TEST_F(EmployeeFilterPage, TheProjectManagerPickerAcceptsOnlyAResource)
{
    TPMSelection pm;
    pm.show();
    pm.EmployeeFilteringTree->btnRefresh->click();
    TQelTreeList *pmTree = pm.EmployeeFilteringTree->EmployeeFilterTree;
    EXPECT_FALSE(pmTree->Editable);
    for (const char *name : {"Northwind", "Sales", "Field", "Harbour Office"})
        ASSERT_TRUE(pmTree->ExpandNode(findNode(pmTree, name))) << name;
    // The OK button follows the focused node: a department turns it off and a resource turns it
    // on.
    pmTree->SetFocusedNode(findNode(pmTree, "Field"));
    EXPECT_FALSE(pm.cmdOk->isEnabled());
    pmTree->SetFocusedNode(findNode(pmTree, "Ann Smith"));
    EXPECT_TRUE(pm.cmdOk->isEnabled());
}

TEST_F(EmployeeFilterPage, ReturnInAPickersListPressesOk)
{
    // In the repository picker's upper list Return first chooses the highlighted repository; on one
    // chosen already it presses OK.
    const struct {
        const char *name;
        const char *highlighted;
        bool firstReturnCloses;
        const char *selected;
    } repositoryCases[] = {{"a repository not chosen yet", "R2", false, "R1;R2;"},
                           {"the one chosen already", "R1", true, "R1;"}};
    for (const auto &c : repositoryCases) {
        SCOPED_TRACE(c.name);
        TSelectRepositoryFrm picker;
        picker.SetupSelection(storekinds::pmePROJECT, "R1;");
        TDialogScript script;
        bool closedByFirst = false;
        script.Interact([&](QDialog &dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            TQelGrid *top = picker.RepositoryGridTop->RepositoryGrid;
            top->View()->setFocus();
            // Starts at the first row and steps down until the wanted name has the focus. The row
            // count bounds the loop, so a missing name ends in the assertion below instead of an
            // endless loop.
            QTest::keyClick(top->View(), Qt::Key_Home);
            for (int i = 0; i < top->Count() && top->FocusedNode() &&
                            top->FocusedNode()->Strings(0) != QLatin1String(c.highlighted);
                 ++i)
                QTest::keyClick(top->View(), Qt::Key_Down);
            ASSERT_NE(top->FocusedNode(), nullptr);
            ASSERT_EQ(top->FocusedNode()->Strings(0), c.highlighted);
            QTest::keyClick(top->View(), Qt::Key_Return);
            // Recorded after the first Return. A repository not yet chosen is added and the dialog
            // stays open, so a second Return follows, now on a chosen one: R1; becomes R1;R2; and
            // the dialog closes.
            closedByFirst = !dialog.isVisible();
            if (dialog.isVisible())
                QTest::keyClick(top->View(), Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        // ShowModal runs the interaction above and returns when the dialog closes. The reject at
        // its end would make this check fail rather than let the test hang.
        EXPECT_EQ(picker.ShowModal(), int(QVNDialogs::mrOk));
        EXPECT_EQ(closedByFirst, c.firstReturnCloses);
        EXPECT_EQ(picker.SelectedList, c.selected);
    }
    {
        SCOPED_TRACE("project-manager picker");
        TPMSelection pm;
        bool openOnDepartment = false;
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            pm.EmployeeFilteringTree->btnRefresh->click();
            TQelTreeList *pmTree = pm.EmployeeFilteringTree->EmployeeFilterTree;
            for (const char *name : {"Northwind", "Sales"})
                ASSERT_TRUE(pmTree->ExpandNode(findNode(pmTree, name))) << name;
            pmTree->View()->setFocus();
            pmTree->SetFocusedNode(findNode(pmTree, "Field"));
            // The key goes to the application's focus widget, as a real key press would, so the
            // test also covers how Return travels from the tree to the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            openOnDepartment = dialog.isVisible();
            ASSERT_TRUE(pmTree->ExpandNode(findNode(pmTree, "Harbour Office")));
            pmTree->SetFocusedNode(findNode(pmTree, "Ann Smith"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(pm.ShowModal(), int(QVNDialogs::mrOk));
        EXPECT_TRUE(openOnDepartment) << "OK is disabled on a department";
    }
}

TEST_F(EmployeeFilterPage, TheProjectManagerPickersToolbarShowsItsButtonsWhole)
{
    TPMSelection pm;
    pm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pm));
    for (int width : {553, 700, 420}) {
        SCOPED_TRACE(width);
        pm.resize(width, pm.height());
        // Lets the layout act on the new width before the positions are read.
        QCoreApplication::processEvents();
        QWidget *bar = pm.EmployeeFilteringTree->toolbarLike;
        for (QWidget *button : std::initializer_list<QWidget *>{pm.EmployeeFilteringTree->btnLike,
                                                                pm.EmployeeFilteringTree->btnRefresh}) {
            // A button can be cut off by the dialog's edge or by its own bar, so its rectangle is
            // mapped into both and must lie wholly inside each.
            const QRect inDialog(button->mapTo(&pm, QPoint()), button->size());
            EXPECT_TRUE(pm.rect().contains(inDialog)) << button->objectName().toStdString();
            const QRect inBar(button->mapTo(bar, QPoint()), button->size());
            EXPECT_TRUE(bar->rect().contains(inBar)) << button->objectName().toStdString();
        }
    }
}

TEST_F(EmployeeFilterPage, ALostStoreShowsItsMessageAndChangesNothing)
{
    search(0, "Ann");
    TdxTreeListNode *node = findNode(tree, "Ann Smith");
    ASSERT_NE(node, nullptr);
    const QSet<QString> before = snapshot();
    TDialogScript script;
    script.Press("OK").Press("OK");
    ASSERT_TRUE(edit(node, frame->colCL1));
    dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor())->CheckBox()->setChecked(true);
    // Armed after the editor is open, so that the request which fails is the one sent by PostEdit
    // and not an earlier one.
    BrokerTestHooks::FailNextRequest();
    tree->PostEdit();
    ASSERT_FALSE(script.Shown().isEmpty());
    const QString shown = script.Shown()[0].Title;
    // Either code is accepted for a lost store at this point.
    EXPECT_TRUE(shown == "300074" || shown == "100012") << qPrintable(shown);
    EXPECT_TRUE(changesSince(before).isEmpty());
    // The store is there again: the next tick goes through.
    script.ClearRecord();
    // The same node is edited again without a new search, which shows that the failed post left
    // the row usable. The stored word was still 1, so the tick gives 4097.
    ASSERT_TRUE(edit(node, frame->colCL1));
    dynamic_cast<TdxInplaceCheckEdit *>(tree->InplaceEditor())->CheckBox()->setChecked(true);
    tree->PostEdit();
    EXPECT_EQ(storedElement(ann)->value("CLEARANCE_LEVEL_1"), "4097");
}

TEST_F(EmployeeFilterPage, ALostStoreDuringALoadShowsItsMessage)
{
    const struct {
        const char *name;
        std::function<void()> act;
    } cases[] = {
        {"refresh", [&] { frame->btnRefresh->click(); }},
        {"search", [&] { search(0, "Ann"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        script.Press("OK");
        BrokerTestHooks::FailNextRequest();
        c.act();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "300074");
        // A failed search must also leave the searching state, or the frame would go on as if a
        // search were running.
        EXPECT_FALSE(frame->IsSearching());
    }
    // Expanding a node while the store is lost shows it once as well.
    frame->btnRefresh->click();
    TDialogScript script;
    script.Press("OK");
    // The refresh above has to succeed first, because the armed failure hits the next request,
    // which must be the loading of Northwind's children. ExpandNode's result is not checked.
    BrokerTestHooks::FailNextRequest();
    tree->ExpandNode(findNode(tree, "Northwind"));
    EXPECT_EQ(script.Shown().size(), 1);
}

TEST_F(EmployeeFilterPage, SelectingThePagePutsTheFocusIntoTheSearchField)
{
    // Goes to another page first, so that the second click is a real change of page and sets off
    // what happens on selection.
    QTabBar *bar = host->tabControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(TtabControlMain::CorvexAddressBook)).center());
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(TtabControlMain::EmployeesFiltering)).center());
    // A widget reports the focus just while its window is active, and activation can take a
    // moment, hence the wait on the next line.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(frame->edtSoundsLike->hasFocus()); }));
    EXPECT_EQ(tree->Count(), 0) << "selecting the page loads nothing";
}

namespace
{
// Pixels of an area that differ from its most common colour.
int markedPixels(const QImage &image)
{
    // The most frequent colour is taken for the background and the rest counts as drawn: 100
    // pixels with 70 of one colour give 30. A plain or empty image gives 0, and smoothed edges
    // count as marked.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    int most = 0;
    for (int n : std::as_const(counts))
        most = std::max(most, n);
    return image.width() * image.height() - most;
}
} // namespace

TEST_F(EmployeeFilterPage, AnAccessBitIsACheckBoxThatOneClickTicksOrClears)
{
    host->resize(1200, 600);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    frame->btnRefresh->click();
    for (const char *name : {"Northwind", "Sales", "Field", "Harbour Office"})
        ASSERT_TRUE(tree->ExpandNode(findNode(tree, name))) << name;
    TdxTreeListNode *node = findNode(tree, "Ann Smith");
    TdxTreeListNode *office = findNode(tree, "Harbour Office");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(office, nullptr);
    QWidget *viewport = tree->View()->viewport();
    // Maps the cell from tree to viewport coordinates and trims the edges, so that lines at the
    // cell's border do not count as content.
    const auto cellPicture = [&](TdxTreeListNode *n, TdxTreeListColumn *column) {
        const QRect cell = tree->CellRect(n, column->Index());
        return viewport
            ->grab(QRect(viewport->mapFrom(tree, cell.topLeft()), cell.size()).adjusted(1, 1, -2, -2))
            .toImage();
    };
    // The style's check box in place of "Y" and "N"; none on a row without access bits.
    const QImage clear = cellPicture(node, frame->colCL1);
    EXPECT_GT(markedPixels(clear), 20) << "a blank cell";
    EXPECT_EQ(markedPixels(cellPicture(office, frame->colCL1)), 0);
    // Each click reverses the box: 1 becomes 4097, then 1 again, and the last click sets 2097152
    // in the other word. The final check on the office relies on the first word being back at 1.
    const struct {
        QelTreeListBitColumn *column;
        const char *key;
        const char *stored;
    } clicks[] = {
        {frame->colCL1, "CLEARANCE_LEVEL_1", "4097"},
        {frame->colCL1, "CLEARANCE_LEVEL_1", "1"},
        {frame->colCL6, "CLEARANCE_LEVEL_6", "2097152"},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.stored);
        // The position is worked out anew for each click, as a posted value may have moved or
        // redrawn the row.
        const QPoint at = viewport->mapFrom(tree, tree->CellRect(node, c.column->Index()).center());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        EXPECT_FALSE(tree->Editing()) << "the click posts at once";
        EXPECT_EQ(storedElement(ann)->value(c.key), c.stored) << "one click, stored";
    }
    EXPECT_NE(cellPicture(node, frame->colCL6), clear) << "a ticked box differs from a clear one";
    // A click on a row without access bits changes nothing.
    const QPoint onOffice = viewport->mapFrom(tree, tree->CellRect(office, frame->colCL1->Index()).center());
    // Clicked twice, because the second click meets a cell that the first may already have
    // focused.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onOffice);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onOffice);
    EXPECT_FALSE(tree->Editing());
    EXPECT_EQ(storedElement(ann)->value("CLEARANCE_LEVEL_1"), "1");
}

TEST_F(EmployeeFilterPage, TheNameColumnFitsItsTextAndTheIconDrawnBesideIt)
{
    frame->btnRefresh->click();
    for (const char *name : {"Northwind", "Sales", "Field", "Harbour Office"})
        ASSERT_TRUE(tree->ExpandNode(findNode(tree, name))) << name;
    tree->ApplyBestFit(frame->colName->Index());
    const QFontMetrics fm(tree->font());
    // The resource sits on the lowest level, so its text is indented furthest and puts the fitted
    // width to the hardest test.
    TdxTreeListNode *deepest = findNode(tree, "Ann Smith");
    ASSERT_NE(deepest, nullptr);
    // Without an icon the width check would prove nothing about the room kept for it, so a missing
    // one ends the test here.
    ASSERT_GE(deepest->ImageIndex(), 0) << "the catalogue gives resources their icon";
    // One indentation step more than the node's level is counted, then the text's own width. The
    // column must hold this sum, the 16 pixels of the icon and 4 more.
    const int textAndIndent =
        fm.horizontalAdvance(deepest->Strings(0)) + tree->View()->indentation() * (deepest->Level() + 1);
    EXPECT_GE(frame->colName->Width(), textAndIndent + 16 + 4) << "room for the 16-pixel icon drawn";
}
