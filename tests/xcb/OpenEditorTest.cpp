// An open editor of a tree list on a real X server: the window closed through the window system, a button
// of the window clicked with the pointer, the main window's exit question, a click on a check cell at
// its box and beside it, a name the server refuses when a click on another row posts it, and the click
// after a refused update, which leaves the focus where it is. Typed with key
// events sent to the window, as the X server delivers them.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <functional>

#include "app/MainFrame.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/app/startup/LogOnFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/xcb/RealKeys.h"
#include "tests/xcb/RealMouse.h"
#include "treelist/QelTreeList.h"

namespace
{
// The store field behind the typed column of a list. store() writes it, makeList() binds the
// column to it and stored() reads it back, so the three must share this one key.
const QString OnScreenKey = QStringLiteral("DESCRIPTION");

// A parentless window with the list above a button. makeList() gives the tree this window as
// parent, then add() lays it out and creates the button, so `button` is null until add() has run.
struct ListWindow {
    ListWindow()
    {
        window = new QWidget;
        layout = new QVBoxLayout(window);
        window->resize(520, 340);
    }
    // Deleting through the QPointer does nothing if the window has already been destroyed, for
    // instance after a test closed it.
    ~ListWindow() { delete window.data(); }
    void add(QWidget *tree)
    {
        layout->addWidget(tree);
        button = new QPushButton(QStringLiteral("Apply"), window);
        layout->addWidget(button);
    }
    QPointer<QWidget> window;
    QVBoxLayout *layout = nullptr;
    QPushButton *button = nullptr;
};

// Each test starts logged on with two stored elements: `folder`, the row whose cells are edited,
// and `other`, a second row to start from or to click on. Lists are built by makeList(), filled by
// openEditor() and checked against the store rather than against what the tree displays.
class OpenEditorOnScreen : public LogOnFixture
{
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
        other = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Other",
                                storekinds::pmeFOLDER);
        // A dialog with no scripted answer is closed at once, so a refusal message cannot hold up
        // a test that only wants to count it. The tests then look for it in dialogs.Shown().
        dialogs.OnUnscripted = [](const TDialogRequest &) {
            TDialogScript::TAnswer close;
            close.kind = TDialogScript::TAnswer::Close;
            return std::optional<TDialogScript::TAnswer>(close);
        };
    }

    void store(const QString &value)
    {
        // Writes past the list, so a tree shows the value only after its next Refresh.
        // openEditor() therefore calls this first and refreshes afterwards.
        BrokerTestHooks::OnStore(storePath(),
                                 [&](EmbeddedStore &s) { s.setValue(folder, OnScreenKey, value); });
    }
    QString stored()
    {
        return BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value(OnScreenKey); });
    }

    TdxTreeListNode *nodeOf(TQelTreeList &tree, const QString &uid) const
    {
        // Walks the tree's items and compares uids. The result is null when the element has no row
        // there, which the tests that use the node directly should expect before the list is
        // refreshed.
        for (int i = 0; i < tree.Count(); ++i)
            if (GetNodeData(tree.Items(i))->Uid == uid)
                return tree.Items(i);
        return nullptr;
    }

    // A list on `parent` with one typed column keyed to the stored value.
    template <class Column> TQelTreeList *makeList(QWidget *parent, Column *&column)
    {
        auto *tree = new TQelTreeList(parent);
        tree->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        tree->AutoSubmit = true;
        tree->Editable = true;
        (new QelTreelistColumn(tree))->QelKey = "ELEMENT_NAME";
        // Created second, after the name column. Tests rely on that order when they address the
        // name as Columns(0).
        column = new Column(tree);
        column->QelKey = OnScreenKey;
        return tree;
    }

    // Keys to the list's window, as the X server delivers them.
    static testsupport::KeyPress windowKeys(TQelTreeList &tree)
    {
        // The tree is captured by reference and must outlive the returned function. The window is
        // looked up again for each key, and the key goes to the window, so the current keyboard
        // focus decides which widget receives it.
        return [&tree](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(realmouse::windowOf(&tree), key, modifiers);
        };
    }

    // Loads the stored value, shows the window active, reaches the cell by keys and opens its editor with
    // F2.
    void openEditor(TQelTreeList &tree, TdxTreeListColumn *column, const QString &value)
    {
        // The order matters: the window must be active before focus and keys work, the value must
        // be stored before Refresh loads it, and the view needs the focus before keys can walk to
        // the cell. A failed ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE(realkeys::shownActive(tree.window()));
        tree.ResetOptions();
        store(value);
        tree.Refresh(nullptr);
        tree.View()->setFocus();
        ASSERT_TRUE(testsupport::keyToCell(tree, nodeOf(tree, folder), column->Index(), windowKeys(tree)));
        QTest::keyClick(realmouse::windowOf(&tree), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
    }

    // A list of one typed column in w, the stored value loaded and "3" typed into the cell's editor.
    template <class Column>
    TQelTreeList *typedInto(ListWindow &w, Column *&column, const QString &value,
                            const std::function<void(Column &)> &setUp = {})
    {
        // The optional setUp runs before the value is loaded and the editor opened, so the
        // column's options already apply to both.
        TQelTreeList *tree = makeList(w.window, column);
        if (setUp)
            setUp(*column);
        w.add(tree);
        openEditor(*tree, column, value);
        typeKeys(tree, "3");
        // Clears the record last, so that dialogs.Shown() afterwards counts only what leaving the
        // edit brings up.
        dialogs.ClearRecord();
        return tree;
    }

    // The edit is left as a user leaves it: the window closed through the window system, or a click on the
    // window's button.
    static void leave(bool close, ListWindow &w)
    {
        // Both ways go through the button, which gives the window to close or the place to click,
        // so add() must have been called.
        if (close)
            realmouse::windowOf(w.button)->close();
        else
            realmouse::click(w.button, w.button->rect().center());
    }

    static void typeKeys(QWidget *widget, const QString &keys)
    {
        // `widget` only picks the window; the characters land wherever the focus is, normally the
        // open editor. toLatin1() limits the text to Latin-1 characters.
        for (const QChar c : keys)
            QTest::keyClick(realmouse::windowOf(widget), c.toLatin1());
    }

    QString folder, other;
    TDialogScript dialogs;
};

} // namespace

// The hours accept "3" and the date refuses it. An accepted edit is posted and the click or close
// then goes through; a refused one stops both, leaving the window visible, the click undelivered
// and the typed text in its focused editor.
TEST_F(OpenEditorOnScreen, AClickOnAButtonOrTheWindowsClosePostsTheTypedHoursOrKeepsARefusedDate)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "the window closed" : "a click on the button");
        {
            // Each case has its own block, so this window and its tree are destroyed before the
            // next one is shown.
            ListWindow w;
            QelHourColumn *hour = nullptr;
            // With hours shown, the typed "3" replaces the old text and means 3 hours, stored as 3
            // * 60 = 180. The 90 stored beforehand makes the change visible.
            TQelTreeList *tree =
                typedInto<QelHourColumn>(w, hour, "90", [](QelHourColumn &c) { c.SetShowHours(true); });
            QSignalSpy clicked(w.button, &QPushButton::clicked);
            leave(close, w);
            EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == QStringLiteral("180"); }))
                << qPrintable(stored());
            EXPECT_EQ(clicked.count(), close ? 0 : 1);
            EXPECT_EQ(w.window->isVisible(), !close);
            EXPECT_FALSE(tree->Editing());
            EXPECT_TRUE(dialogs.Shown().isEmpty());
        }
        {
            ListWindow w;
            QelTreeListDateColumn *date = nullptr;
            TQelTreeList *tree = typedInto(w, date, "2024-03-05 13:14:15");
            QSignalSpy clicked(w.button, &QPushButton::clicked);
            leave(close, w);
            // There is no change to wait for when the edit is refused, so a fixed pause gives a
            // late click or close the time to show up before the checks.
            QTest::qWait(50);
            EXPECT_EQ(dialogs.Shown().size(), 1) << "the refusal says why";
            EXPECT_TRUE(w.window->isVisible());
            EXPECT_EQ(clicked.count(), 0);
            ASSERT_TRUE(tree->Editing());
            EXPECT_EQ(tree->InplaceEditor()->Text(), QStringLiteral("3"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return tree->InplaceEditor()->Widget()->hasFocus(); }));
            EXPECT_EQ(stored(), QStringLiteral("2024-03-05 13:14:15"));
            // The refused text is still being edited, so the editor is put away before the window
            // goes.
            tree->HideEditor();
        }
    }
}

TEST_F(OpenEditorOnScreen, TheMainWindowsClosePostsTheEditBeforeItAsksOrStaysOpenOverARefusedOne)
{
    // The list sits in a subwindow of the main window's MDI area, so closing the tree's window
    // below closes the main window itself. addSubWindow() takes over the holder, which is why
    // nothing here deletes it.
    TMain main;
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    QelTreeListCurrencyColumn *amount = nullptr;
    TQelTreeList *tree = makeList(holder, amount);
    // A second cell whose text is refused: a date.
    auto *date = new QelTreeListDateColumn(tree);
    // The date column shares the name's field, so the test needs no further stored value; only the
    // typed "3" matters here.
    date->QelKey = QStringLiteral("ELEMENT_NAME");
    layout->addWidget(tree);
    main.ClientArea->addSubWindow(holder)->showMaximized();
    main.resize(900, 600);
    QSignalSpy closed(&main, &TMain::Closed);

    openEditor(*tree, amount, "12.5");
    typeKeys(tree, "7");
    // The answer is queued before the close, because the question is asked while the close is
    // being handled. Cancel then keeps the window open and Closed unsent.
    dialogs.Press(QStringLiteral("Cancel"));
    realmouse::windowOf(tree)->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Shown().size() == 1; }));
    EXPECT_EQ(dialogs.Shown()[0].Message, QStringLiteral("Exit Sorvath?"));
    // The typed "7" replaces "12.5" and the currency column stores it with two decimals, as
    // "7.00". It must be there although the exit was cancelled.
    EXPECT_EQ(stored(), QStringLiteral("7.00")) << "posted before the question";
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(closed.count(), 0);

    // A date that is refused keeps the window open without the question.
    ASSERT_TRUE(testsupport::keyToColumn(*tree, date->Index(), windowKeys(*tree)));
    QTest::keyClick(realmouse::windowOf(tree), Qt::Key_F2);
    ASSERT_TRUE(tree->Editing());
    typeKeys(tree, "3");
    // The exit question is still on record, so it is cleared; the single dialog expected next is
    // then the refusal.
    dialogs.ClearRecord();
    realmouse::windowOf(tree)->close();
    QTest::qWait(50);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_NE(dialogs.Shown()[0].Message, QStringLiteral("Exit Sorvath?"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(tree->Editing());
    EXPECT_EQ(tree->InplaceEditor()->Text(), QStringLiteral("3"));
    tree->HideEditor();
}

// Both rounds start from a stored "False" with the focus on the other row. The click must focus
// and select the clicked row either way, but only the one on the box may turn the value to "True".
TEST_F(OpenEditorOnScreen, AClickTicksACheckCellOnlyOnItsBox)
{
    for (const bool onBox : {false, true}) {
        SCOPED_TRACE(onBox ? "on the box" : "beside the box");
        ListWindow w;
        QelTreeListCheckColumn *check = nullptr;
        TQelTreeList *tree = makeList(w.window, check);
        w.add(tree);
        ASSERT_TRUE(realkeys::shownActive(w.window));
        tree->ResetOptions();
        store("False");
        tree->Refresh(nullptr);
        tree->View()->setFocus();
        ASSERT_TRUE(testsupport::keyToCell(*tree, nodeOf(*tree, other), check->Index(), windowKeys(*tree)));
        TdxTreeListNode *node = nodeOf(*tree, folder);
        const QRect cell = tree->CellRect(node, check->Index());
        const QRect box = TdxTreeListCheckColumn::CheckBoxRect(cell, tree);
        // The near miss is two pixels left of the box at the same height, so it stays level with
        // the row. Both points are in tree coordinates and are mapped to the viewport before the
        // click.
        const QPoint at = onBox ? box.center() : QPoint(box.left() - 2, box.center().y());
        QWidget *viewport = tree->View()->viewport();
        realmouse::click(viewport, viewport->mapFrom(tree, at));
        // Waits longer than a double click can take, so anything a single click starts with a
        // delay has happened before the value is read.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(stored(), onBox ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(tree->FocusedNode(), node);
        EXPECT_TRUE(node->Selected());
        tree->HideEditor();
    }
}

TEST_F(OpenEditorOnScreen, ANameRefusedByAClickOnAnotherRowComesBackInItsEditor)
{
    ListWindow w;
    QelTreelistColumn *description = nullptr;
    TQelTreeList *tree = makeList(w.window, description);
    w.add(tree);
    TdxTreeListColumn *name = tree->Columns(0);
    name->EditLimit = 300; // the editor takes more than the server does
    openEditor(*tree, name, QString());
    TdxTreeListNode *node = nodeOf(*tree, folder);
    ASSERT_EQ(tree->FocusedNode(), node);
    // One past the limit: 241 one-byte characters against 240. The EditLimit of 300 lets all of
    // them into the editor, so it is the server that refuses them.
    const QString tooLong(241, 'n'); // the longest name is 240 bytes
    typeKeys(tree, tooLong);
    ASSERT_EQ(tree->InplaceEditor()->Text(), tooLong);
    dialogs.ClearRecord();
    // Queued before the click, since the click itself posts the name and brings up the refusal.
    dialogs.Press(QStringLiteral("OK"));

    QWidget *viewport = tree->View()->viewport();
    const QRect otherCell = tree->CellRect(nodeOf(*tree, other), name->Index());
    realmouse::click(viewport, viewport->mapFrom(tree, otherCell.center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->Editing(); })) << "the refused name comes back";
    // The click goes no further: no editor opens later on the row clicked.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(tree->Editing());
    EXPECT_EQ(tree->FocusedNode(), node);
    EXPECT_EQ(tree->FocusedColumn(), name->Index());
    EXPECT_EQ(tree->InplaceEditor()->Text(), tooLong);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->InplaceEditor()->Widget()->hasFocus(); }));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    // The refusal's title is the error code as a decimal number, which tells this refusal from
    // another one.
    EXPECT_EQ(dialogs.Shown()[0].Title, QString::number(storecodes::TextTooLong));
    EXPECT_EQ(BrokerTestHooks::WithStore(
                  storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value("ELEMENT_NAME"); }),
              QStringLiteral("Folder"));

    // Escape drops it: the cell shows the stored name, and the next click moves as a click does.
    QTest::keyClick(realmouse::windowOf(tree), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->Editing(); }));
    EXPECT_EQ(node->Strings(name->Index()), QStringLiteral("Folder"));
    // The flag is still set after the refusal. The next click on a row uses it up, which is why it
    // reads false further down.
    EXPECT_TRUE(tree->NoFocusReturnOnClick()) << "the editor's press and Escape kept the flag";
    realmouse::click(viewport, viewport->mapFrom(tree, otherCell.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->FocusedNode() == nodeOf(*tree, other); }));
    EXPECT_FALSE(tree->NoFocusReturnOnClick());
    EXPECT_TRUE(tree->View()->hasFocus());
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

TEST_F(OpenEditorOnScreen, AfterARefusedUpdateOneClickOnTheRowsLeavesTheFocusOnTheButton)
{
    ListWindow w;
    QelTreelistColumn *description = nullptr;
    TQelTreeList *tree = makeList(w.window, description);
    w.add(tree);
    ASSERT_TRUE(realkeys::shownActive(w.window));
    tree->ResetOptions();
    tree->Refresh(nullptr);
    TdxTreeListNode *node = nodeOf(*tree, folder);
    ASSERT_TRUE(node);
    dialogs.Press(QStringLiteral("OK"));
    // Writes the text into the node without an editor, so the refusal comes from SaveCellValue()
    // alone and no edit is open when the focus moves to the button.
    node->SetStrings(0, QString(241, 'n')); // longer than a name may be
    EXPECT_FALSE(tree->SaveCellValue(node, tree->Columns(0), true));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    w.button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.button->hasFocus(); }));

    QWidget *viewport = tree->View()->viewport();
    const QPoint row = viewport->mapFrom(tree, tree->CellRect(node, 0).center());
    // The first click on the row after the refusal leaves the focus on the button and clears the
    // flag, so only the second click below moves the focus into the tree.
    realmouse::click(viewport, row);
    QTest::qWait(100);
    EXPECT_TRUE(w.button->hasFocus());
    EXPECT_EQ(tree->FocusedNode(), node);
    EXPECT_FALSE(tree->NoFocusReturnOnClick());
    // Past the double-click interval, the next click counts as a new single click, and an editor
    // opened late by the first one would have appeared.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_TRUE(w.button->hasFocus());
    EXPECT_FALSE(tree->Editing());
    realmouse::click(viewport, row);
    // Any widget inside the tree counts, so the check also holds if the click opens an editor.
    // HideEditor() then closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->isAncestorOf(QApplication::focusWidget()); }))
        << "the next click takes it";
    tree->HideEditor();
}
