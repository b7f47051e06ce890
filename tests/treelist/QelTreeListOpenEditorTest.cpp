// An editor left open when the user does something else: its window closes, a button of the window is
// clicked, the list reloads (Ctrl+F5, Refresh) or goes away. The text typed with real key events reaches
// the store through the column's rules, or it is refused: the editor stays open with the text, the
// window stays open, the button does not act and the list is not reloaded.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/TreeListColumnFactory.h"
#include "tests/support/TypingTable.h"
#include "tests/support/ValueTableFormats.h"
#include "treelist/QelTreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
using namespace valuetable;
using testsupport::column;
using typingtable::Refused;

// The window gives this key to the column under test, store() writes it and stored() reads it. The
// three have to agree, or the test would compare a value that the column does not edit.
const QString OpenEditorKey = QStringLiteral("DESCRIPTION");

using typingtable::Entry;
using typingtable::entryName;

// A new way out needs its words in leaveName(), its entry in the list inside entriesAndLeaves()
// and its case in the test's switch; nothing derives those from this enum.
enum class Leave { CloseWindow, ClickButton, ClickToolButton, CtrlF5, Refresh, DestroyWindow };
const char *leaveName(Leave leave)
{
    switch (leave) {
    case Leave::CloseWindow:
        return "the window closes";
    case Leave::ClickButton:
        return "a button of the window is clicked";
    case Leave::ClickToolButton:
        return "a tool button that takes no focus is clicked";
    case Leave::CtrlF5:
        return "Ctrl+F5";
    case Leave::Refresh:
        return "Refresh";
    case Leave::DestroyWindow:
        return "the window is freed";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point at an enumerator left out.
    return "";
}

// One column with one input. When sent equals Refused, the test takes its refusal branch, which
// never reads shown; that is why those rows leave it empty.
struct OpenEditorCase {
    const char *name;
    testsupport::ColumnFactory make;
    QString stored; // the server text before
    QString keys;   // typed into the open editor; "a|b|c|d" per format settings, {N:...} a local number
    QString sent;   // the server text after, or Refused
    QString shown;  // what the reloaded cell shows
    std::vector<Entry> entries = {Entry::Keys, Entry::Paste, Entry::InputMethod, Entry::Commit};
};

std::vector<OpenEditorCase> openEditorCases()
{
    // The store holds minutes while the cell shows hours: typing 2.5 stores 2.5 * 60 = 150, and
    // after the reload 150 shows as 2.50 h.
    const auto hour = column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); });
    // The store holds the position in Items, counted from 0. Typing T selects Two, the one item
    // that begins with it, so "2" is sent in place of the stored "0".
    const auto pick = column<QelTreeListPickColumn>([](QelTreeListPickColumn &c) {
        c.Items = QStringList{"Zero", "One", "Two"};
    });
    // It carries a time of day, while the accepted date row expects plain "2024-04-01" afterwards:
    // a typed date replaces the whole value and does not keep the old time.
    const QString stamp = QStringLiteral("2024-03-05 13:14:15");
    return {
        {"hour", hour, "90", "{N:2.5}", "150", "{N:2.50} h", {Entry::Keys}},
        {"currency",
         column<QelTreeListCurrencyColumn>(),
         "12.5",
         "{N:-5.5}",
         "-5.50",
         "{N:-5.50}",
         {Entry::Keys}},
        {"text", column<QelTreelistColumn>(), "old", "typed words", "typed words", "typed words"},
        {"date", column<QelTreeListDateColumn>(), stamp, "04/01/2024|01.04.2024|2024-04-01|2024-04-01",
         "2024-04-01", "04/01/2024|01.04.2024|2024-04-01|2024-04-01"},
        {"pick", pick, "0", "T", "2", "Two", {Entry::Keys}},
        {"date refused", column<QelTreeListDateColumn>(), stamp, "3", Refused, ""},
        // Past the server's 4000 bytes: the server refuses it, and its editor opens again with it.
        {"text the server refuses",
         column<QelTreelistColumn>([](QelTreelistColumn &c) { c.EditLimit = 5000; }),
         "old",
         QString(4001, u'x'),
         Refused,
         "",
         {Entry::Paste}},
        // A sign alone is nothing typed: the stored value stays and the window closes.
        {"spin sign alone",
         column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) {
             c.ValueType = svtFloat;
             // The range reaches below zero, so a minus sign can begin a valid number here and the
             // editor has to take it as an unfinished entry.
             c.MinValue = -100;
             c.MaxValue = 100;
         }),
         "12.5",
         "-",
         "12.5",
         "{N:12.5}",
         {Entry::Keys}},
        {"currency sign alone",
         column<QelTreeListCurrencyColumn>(),
         "12.5",
         "-",
         "12.5",
         "{N:12.50}",
         {Entry::Keys}},
    };
}

// One folder element serves the whole test. Its value is overwritten through store() before each
// combination, so no combination depends on what the one before it left behind.
class OpenEditor : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // The insert below needs the logged-on session. A fatal failure in SetUp also keeps the
        // test body from running.
        ASSERT_TRUE(lastSubmit == Variant(true));
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
        typingtable::closeUnscriptedDialogs(dialogs);
    }

    // Writes to the store behind the list's back, so an existing list shows the value only after a
    // Refresh.
    void store(const QString &value)
    {
        BrokerTestHooks::OnStore(storePath(),
                                 [&](EmbeddedStore &s) { s.setValue(folder, OpenEditorKey, value); });
    }
    // Reads the store itself and not the list, so it also works after the window has been deleted
    // and inside a click handler.
    QString stored()
    {
        return BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value(OpenEditorKey); });
    }

    // Finds the node by the element's Uid. Look it up again after a reload instead of keeping the
    // old pointer; the result is null when the list does not show the folder.
    TdxTreeListNode *folderNode(TQelTreeList &tree) const
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (GetNodeData(tree.Items(i))->Uid == folder)
                return tree.Items(i);
        return nullptr;
    }

    QString folder;
    TDialogScript dialogs;
};

// A window with the list and a button below it.
struct OpenEditorWindow {
    explicit OpenEditorWindow(const testsupport::ColumnFactory &make)
    {
        window = new QWidget;
        // Closing then only hides the window, and the test can go on to reload the list and read
        // its cells. Deletion is left to the destructor and to the DestroyWindow case.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *layout = new QVBoxLayout(window);
        tree = new TQelTreeList(window);
        tree->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        // The test never submits anything itself, so a posted text reaches the store only because
        // the list sends it on its own.
        tree->AutoSubmit = true;
        tree->Editable = true;
        // Reloads are allowed beforehand, so if Ctrl+F5 or Refresh does not reload, the open
        // editor is the reason and not this hook.
        tree->OnBeforeFullRefresh = [](bool &allow) { allow = true; };
        (new QelTreelistColumn(tree))->QelKey = "ELEMENT_NAME";
        column = make(*tree);
        // The key belongs to TQelColumnKeyRights and not to the platform column that the factory
        // returns, so each factory in the table has to make a column that derives from both.
        dynamic_cast<TQelColumnKeyRights *>(column)->QelKey = OpenEditorKey;
        layout->addWidget(tree);
        button = new QPushButton(QStringLiteral("Apply"), window);
        layout->addWidget(button);
        toolButton = new QToolButton(window);
        toolButton->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(toolButton);
        window->resize(500, 340);
    }
    // After the DestroyWindow case the QPointer is already null and the delete does nothing.
    // Otherwise the window takes its child list and buttons with it.
    ~OpenEditorWindow() { delete window.data(); }

    QPointer<QWidget> window;
    // Becomes null by itself when the window is deleted; the test relies on that to know whether
    // there is still a list to check.
    QPointer<TQelTreeList> tree;
    TdxTreeListColumn *column = nullptr;
    // The buttons are children of the window and these are plain pointers, so they must not be
    // used once the window is gone.
    QPushButton *button = nullptr;
    QToolButton *toolButton = nullptr; // takes no focus: its press alone posts the editor
};

// Every way into the editor with every way out of it.
std::vector<std::pair<Entry, Leave>> entriesAndLeaves(const std::vector<Entry> &entries)
{
    // The four default entries give 4 * 6 = 24 pairs, a row with Keys alone gives 6, and all of
    // them run again for each format setting.
    std::vector<std::pair<Entry, Leave>> pairs;
    for (const Entry entry : entries)
        for (const Leave leave : {Leave::CloseWindow, Leave::ClickButton, Leave::ClickToolButton,
                                  Leave::CtrlF5, Leave::Refresh, Leave::DestroyWindow})
            pairs.emplace_back(entry, leave);
    return pairs;
}

// Keys go where a user's keys would go, to the widget with the focus. The fallback needs an open
// editor, because it dereferences InplaceEditor().
QWidget *editorKeyTarget(TQelTreeList &tree)
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : tree.InplaceEditor()->Widget();
}

} // namespace

TEST_F(OpenEditor, TypedTextReachesTheStoreWhenTheListIsLeftOrIsRefusedWithTheEditorOpen)
{
    const std::vector<OpenEditorCase> cases = openEditorCases();
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        // The formats must hold while the editor reads the text and again while the reloaded cell
        // is formatted, so the scope encloses all the rows and outlives each window.
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const OpenEditorCase &row : cases) {
            for (const auto &[entry, leave] : entriesAndLeaves(row.entries)) {
                const bool refused = row.sent == Refused;
                if (refused && leave == Leave::DestroyWindow)
                    continue; // a list that goes away keeps nothing open
                // The index s picks the alternative: for s = 1 the date row types 01.04.2024. Text
                // without bars is the same for all settings.
                const QString keys = expand(row.keys, s, settings.fs);
                // Cut to 40 characters because one row pastes 4001 of them.
                SCOPED_TRACE(std::string(settings.name) + ", " + row.name + ", " + entryName(entry) + " \"" +
                             keys.left(40).toStdString() + "\", " + leaveName(leave));
                OpenEditorWindow w(row.make);
                // This reference dangles after the DestroyWindow case; check w.tree before using
                // it past the switch.
                TQelTreeList &tree = *w.tree;
                QSignalSpy clicked(w.button, &QPushButton::clicked);
                QSignalSpy toolClicked(w.toolButton, &QToolButton::clicked);
                w.window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
                // Qt reports a focus widget only for the active window, and both the typing and
                // the later focus check depend on one.
                QApplication::setActiveWindow(w.window);
                tree.ResetOptions();
                // The value has to be in the store before the Refresh, which loads it into the
                // cell. The node is fetched after that for the same reason.
                store(row.stored);
                tree.Refresh(nullptr);
                TdxTreeListNode *node = folderNode(tree);
                ASSERT_TRUE(node);
                ASSERT_TRUE(
                    testsupport::keyToCell(tree, node, w.column->Index(), testsupport::keysToView(tree)));
                QTest::keyClick(tree.View(), Qt::Key_F2);
                ASSERT_TRUE(tree.Editing());
                // Over the text F2 selected.
                QWidget *target = editorKeyTarget(tree);
                typingtable::enterText(target, entry, keys);
                // Read back from the editor and not taken from keys, so the later comparison shows
                // that leaving changed nothing, whatever the editor made of the input.
                const QString inEditor = tree.InplaceEditor()->Text();
                // From here on the record holds only the dialogs caused by leaving, which lets the
                // refusal branch expect exactly one.
                dialogs.ClearRecord();
                QString storedWhenToolActed; // what the store holds when the tool button acts
                // Reading the store inside the click catches the order of events: a text posted
                // only after the click would still show the old value here.
                QObject::connect(w.toolButton, &QToolButton::clicked, w.toolButton,
                                 [&] { storedWhenToolActed = stored(); });

                switch (leave) {
                case Leave::CloseWindow:
                    // QWidget::close() returns false when the close event is ignored, which is how
                    // a refused text keeps the window open.
                    EXPECT_EQ(w.window->close(), !refused);
                    break;
                case Leave::ClickButton:
                    QTest::mouseClick(w.button, Qt::LeftButton);
                    break;
                case Leave::ClickToolButton:
                    QTest::mouseClick(w.toolButton, Qt::LeftButton);
                    break;
                case Leave::CtrlF5:
                    // Sent to the focused editor and not to the list, so the shortcut has to work
                    // from inside an open edit.
                    QTest::keyClick(editorKeyTarget(tree), Qt::Key_F5, Qt::ControlModifier);
                    break;
                case Leave::Refresh:
                    tree.Refresh(nullptr);
                    break;
                case Leave::DestroyWindow:
                    delete w.window.data();
                    break;
                }
                // Lets queued events run, so that the checks see the final state of editor, focus
                // and store.
                QCoreApplication::processEvents();

                if (refused) {
                    // Fatal on purpose: the next line dereferences the editor.
                    ASSERT_TRUE(tree.Editing()) << "a refused text keeps its editor open";
                    EXPECT_EQ(tree.InplaceEditor()->Text(), inEditor);
                    EXPECT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
                    EXPECT_TRUE(w.window->isVisible());
                    EXPECT_EQ(clicked.count(), 0) << "the button does not act over a refused text";
                    EXPECT_EQ(toolClicked.count(), 0) << "the tool button does not act over a refused text";
                    EXPECT_EQ(stored(), row.stored);
                    EXPECT_EQ(tree.FocusedNode(), node) << "the list is not reloaded";
                    // Closes the editor before w is destroyed at the end of this pass, so the
                    // refused text is not still open during teardown.
                    tree.HideEditor();
                    continue;
                }
                EXPECT_TRUE(dialogs.Shown().isEmpty());
                // Holds for DestroyWindow too: deleting the window must still post the typed text.
                EXPECT_EQ(stored(), row.sent);
                if (leave == Leave::ClickToolButton) {
                    EXPECT_EQ(toolClicked.count(), 1);
                    EXPECT_EQ(storedWhenToolActed, row.sent) << "posted before the tool button acts";
                }
                if (leave == Leave::ClickButton) {
                    EXPECT_EQ(clicked.count(), 1);
                }
                // Only DestroyWindow leaves a null list here; what follows needs a living one.
                if (!w.tree)
                    continue;
                EXPECT_FALSE(tree.Editing());
                if (leave == Leave::ClickButton) {
                    EXPECT_EQ(QApplication::focusWidget(), w.button) << "the button keeps the focus it took";
                }
                // Reloads so that the cell text comes from the stored value and not from what the
                // editor left in the node.
                tree.Refresh(nullptr);
                QString shown;
                w.column->GetDisplayText(folderNode(tree), folderNode(tree)->Strings(w.column->Index()),
                                         shown);
                EXPECT_EQ(shown, expand(row.shown, s, settings.fs));
            }
        }
    }
}
