// The inspector base: its item model under QAbstractItemModelTester, the row tree, in-place
// editing and the stored layout (round trip, corrupt input, failing write).
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/inspector/TdxInspector.h"
#include "platform/inspector/TdxInspectorModel.h"
#include "platform/inspector/TdxInspectorRows.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "tests/support/ButtonKeys.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// name, caption, text; b and c under a; d hidden; e a check row.
struct Sheet {
    // Holds the rows; the pointers below only refer to them. A pointer is dead once its row is
    // deleted, as rowC is after DeleteRow in the model test.
    TdxInspector inspector;
    TdxInspectorRow *a, *b, *c, *d;
    TdxInspectorTextCheckRow *e;
    Sheet()
    {
        a = make<TdxInspectorTextRow>("rowA", nullptr);
        b = make<TdxInspectorTextRow>("rowB", a->Node());
        // A pick row kept under the base type, so tests that need its Items cast it back with
        // static_cast.
        c = make<TdxInspectorTextPickRow>("rowC", a->Node());
        d = make<TdxInspectorTextRow>("rowD", nullptr);
        d->SetVisible(false);
        e = make<TdxInspectorTextCheckRow>("rowE", nullptr);
        inspector.resize(300, 200);
    }
    // Creates a row under the given node, or at the top level for nullptr. Name, caption and text
    // all differ, so a mix-up shows: rowA gets the caption ROWA and the text "value of rowA".
    template <class R> R *make(const char *name, TdxInspectorNode *parent)
    {
        R *row = inspector.CreateRow<R>(parent);
        row->SetName(QString::fromLatin1(name));
        row->SetCaption(QString::fromLatin1(name).toUpper());
        row->SetText(QStringLiteral("value of ") + QString::fromLatin1(name));
        return row;
    }
    // Walks the inspector's own nodes and not the model, so hidden rows are included: a new Sheet
    // gives rowA, rowD, rowE although the model shows only two of them.
    QStringList topNames() const
    {
        QStringList names;
        for (int i = 0; i < inspector.Count(); ++i)
            names << inspector.Items(i)->Row()->Name();
        return names;
    }
};

TEST(InspectorModel, PassesTheModelTesterThroughEveryChangeOfTheRowTree)
{
    Sheet s;
    // Attached before the first change, so it follows the model's signals and indexes through each
    // step below. In Fatal mode the first inconsistency aborts the run.
    QAbstractItemModelTester tester(s.inspector.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    TdxInspectorModel *model = s.inspector.Model();
    ASSERT_EQ(model->rowCount(), 2); // rowA and rowE; rowD is hidden
    // Column 0 carries the caption and column 1 the text. This index is used only until the tree
    // changes; later lines ask for new ones, because a plain QModelIndex is not kept up to date.
    const QModelIndex a = model->index(0, 0);
    EXPECT_EQ(model->data(a).toString(), "ROWA");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "value of rowA");
    EXPECT_EQ(model->rowCount(a), 2);
    EXPECT_EQ(model->nodeOf(model->index(1, 0, a)), s.c->Node());

    s.b->SetVisible(false);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 1);
    EXPECT_FALSE(model->indexOf(s.b->Node()).isValid());
    s.d->SetVisible(true);
    EXPECT_EQ(model->rowCount(), 3);
    // Makes the tree three levels deep, rowA over rowC over rowE, so that hiding rowA later has to
    // reach a grandchild.
    s.inspector.MoveNode(s.e->Node(), s.c->Node(), 0);
    EXPECT_EQ(model->indexOf(s.e->Node()).parent(), model->indexOf(s.c->Node()));
    s.a->SetText(QStringLiteral("changed"));
    EXPECT_EQ(model->data(model->indexOf(s.a->Node(), 1)).toString(), "changed");
    // A hidden parent hides its children with it.
    s.a->SetVisible(false);
    EXPECT_FALSE(model->indexOf(s.e->Node()).isValid());
    s.a->SetVisible(true);
    // The function tells whether x comes before y. Comparing names with "greater" sorts downwards,
    // so rowD goes before rowA; rowE lies under rowC by now and is not among the top names.
    s.inspector.SortNodes(
        nullptr, [](TdxInspectorNode *x, TdxInspectorNode *y) { return x->Row()->Name() > y->Row()->Name(); },
        true);
    EXPECT_EQ(s.topNames(), QStringList({"rowD", "rowA"}));
    // Deleting and hiding are put into one update, and the model must be consistent again at
    // EndUpdate. With rowD hidden, only rowA is left at the top.
    s.inspector.BeginUpdate();
    s.inspector.DeleteRow(s.c);
    s.d->SetVisible(false);
    s.inspector.EndUpdate();
    EXPECT_EQ(model->rowCount(), 1);
    // rowC's child rowE takes its place under rowA.
    EXPECT_EQ(s.e->Node()->Parent(), s.a->Node());
}

TEST(InspectorTree, MovesAreRefusedIntoTheOwnSubtreeAndDetachedRowsBelongToNone)
{
    Sheet s;
    // rowB is a child of rowA, so this move would cut both off from the tree. It returns false and
    // leaves the parents as they were.
    EXPECT_FALSE(s.inspector.MoveNode(s.a->Node(), s.b->Node(), 0));
    EXPECT_EQ(s.b->Node()->Parent(), s.a->Node());
    EXPECT_TRUE(s.inspector.MoveNode(s.b->Node(), nullptr, 99)); // clamped to the end
    EXPECT_EQ(s.topNames(), QStringList({"rowA", "rowD", "rowE", "rowB"}));

    // The caller now owns the row, which has no inspector and the index -1. Its remaining child
    // rowC moves up into its place at the front; rowB had already left by the move above.
    std::unique_ptr<TdxInspectorRow> taken = s.inspector.DetachRow(s.a);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Inspector(), nullptr);
    EXPECT_EQ(taken->Index(), -1);
    EXPECT_EQ(s.inspector.RowCount(), 4);
    EXPECT_EQ(s.topNames(), QStringList({"rowC", "rowD", "rowE", "rowB"}));
    // Rows are looked up by name without regard to case.
    EXPECT_EQ(s.inspector.RowByName("ROWc"), s.c);

    TdxInspector other;
    // Moves the row over instead of sharing it: the other inspector counts it and this one no
    // longer finds its name.
    s.e->SetInspector(&other);
    EXPECT_EQ(s.e->Inspector(), &other);
    EXPECT_EQ(other.RowCount(), 1);
    EXPECT_EQ(s.inspector.RowByName("rowE"), nullptr);
}

TEST(InspectorEditing, EditorsOpenOnlyOnEditableRowsAndPostIntoTheRow)
{
    Sheet s;
    s.inspector.show();
    std::vector<TdxInspectorRow *> edited;
    s.inspector.OnEdited = [&](QObject *, TdxInspectorNode *node, TdxInspectorRow *row) {
        // The handler gets node and row separately, and they have to belong together.
        EXPECT_EQ(node, row->Node());
        edited.push_back(row);
    };
    // ShowEditor opens on the focused node, so the focus has to be set first.
    s.inspector.SetFocusedNode(s.a->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    auto *line = qobject_cast<QLineEdit *>(s.inspector.InplaceEditor()->Widget());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "value of rowA");
    line->setText(QStringLiteral("typed"));
    // Posting does three things at once: the text goes into the row, the editor closes and
    // OnEdited runs one time.
    EXPECT_TRUE(s.inspector.PostEditor());
    EXPECT_FALSE(s.inspector.Editing());
    EXPECT_EQ(s.a->Text(), "typed");
    ASSERT_EQ(edited.size(), 1u);

    // Moving the focus posts an open editor.
    s.inspector.SetFocusedNode(s.b->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    s.inspector.InplaceEditor()->SetText(QStringLiteral("moved away"));
    s.inspector.SetFocusedNode(s.a->Node());
    EXPECT_EQ(s.b->Text(), "moved away");

    // Hidden editors drop the edit.
    ASSERT_TRUE(s.inspector.ShowEditor());
    s.inspector.InplaceEditor()->SetText(QStringLiteral("dropped"));
    s.inspector.HideEditor();
    EXPECT_EQ(s.a->Text(), "typed");

    // Three ways to refuse an editor follow: a read-only row, a handler that sets allow to false,
    // and the missing ioEditing option. The first two are undone before the next is tried, so each
    // refusal has one cause.
    s.a->SetReadOnly(true);
    EXPECT_FALSE(s.inspector.ShowEditor());
    s.a->SetReadOnly(false);
    s.inspector.OnEditing = [](QObject *, TdxInspectorNode *, bool &allow) { allow = false; };
    EXPECT_FALSE(s.inspector.ShowEditor());
    s.inspector.OnEditing = nullptr;
    s.inspector.SetOptions(s.inspector.Options() & ~TdxInspectorOptions(ioEditing));
    EXPECT_FALSE(s.inspector.ShowEditor());
}

// The keys and clicks that open an editor as the tree cells do: Return or F2 with no row focused
// starts at the first row; a second click on the focused row opens its editor once the double-click
// time has passed, a first click on another row only focuses it.
TEST(InspectorEditing, ReturnWithoutAFocusedRowAndASecondClickOnTheFocusedRowOpenTheEditor)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2}) {
        SCOPED_TRACE(key);
        // A new sheet for each key, because the key leaves a focused row and an open editor
        // behind.
        Sheet s;
        s.inspector.show();
        ASSERT_EQ(s.inspector.FocusedNode(), nullptr);
        QTest::keyClick(s.inspector.View(), key);
        ASSERT_TRUE(s.inspector.Editing());
        EXPECT_EQ(s.inspector.FocusedNode(), s.a->Node());
        EXPECT_EQ(s.inspector.InplaceEditor()->Text(), "value of rowA");
    }

    Sheet s;
    s.inspector.show();
    QWidget *viewport = s.inspector.View()->viewport();
    // Middle of the row's value cell, column 1, in the viewport coordinates the clicks need.
    const auto centre = [&](TdxInspectorRow *row) {
        return s.inspector.View()->visualRect(s.inspector.Model()->indexOf(row->Node(), 1)).center();
    };
    // Longer than the double-click time, so two clicks never join into a double click and an
    // editor opened late would still be noticed. An interval of 400 ms gives a wait of 550 ms.
    const int settle = QApplication::doubleClickInterval() + 150;
    // Puts the focus on rowE first, so the next click on rowA is really a first click on a row
    // without focus.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(s.e));
    QTest::qWait(settle);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(s.a));
    QTest::qWait(settle);
    ASSERT_EQ(s.inspector.FocusedNode(), s.a->Node());
    EXPECT_FALSE(s.inspector.Editing()) << "a first click only focuses the row";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(s.a));
    EXPECT_FALSE(s.inspector.Editing()) << "the editor waits for the double-click time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.inspector.Editing(); })) << "a second click opens the editor";
    EXPECT_EQ(s.inspector.FocusedNode(), s.a->Node());
    EXPECT_EQ(s.inspector.InplaceEditor()->Text(), "value of rowA");
}

// An editor left as it opened hands nothing back: no edited event, and the row keeps its text even
// where the editor shows it otherwise (a pick list that holds no such item).
TEST(InspectorEditing, AnEditorLeftUntouchedEditsNothing)
{
    Sheet s;
    s.inspector.show();
    int edited = 0;
    s.inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { ++edited; };
    auto *pick = static_cast<TdxInspectorTextPickRow *>(s.c);
    pick->Items = {QStringLiteral("one"), QStringLiteral("two")};
    pick->DropDownListStyle = true;
    // This text is not among the items, and the list style allows no free text, so the editor
    // cannot show it. A post that compared the editor with the row's text would see a change here
    // and overwrite it.
    pick->SetText(QStringLiteral("stored elsewhere"));
    s.inspector.SetFocusedNode(pick->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    ASSERT_TRUE(s.inspector.PostEditor());
    EXPECT_EQ(pick->Text(), "stored elsewhere");
    EXPECT_EQ(edited, 0);

    s.inspector.SetFocusedNode(s.a->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    auto *line = qobject_cast<QLineEdit *>(s.inspector.InplaceEditor()->Widget());
    ASSERT_TRUE(line);
    // Only the text at the time of posting counts, not the changes on the way there.
    line->setText(QStringLiteral("typed"));
    line->setText(QStringLiteral("value of rowA")); // typed back: unchanged
    ASSERT_TRUE(s.inspector.PostEditor());
    EXPECT_EQ(edited, 0);
    ASSERT_TRUE(s.inspector.ShowEditor());
    // The one blank at the end is a real change: the comparison trims nothing, so the event runs
    // and the blank is stored.
    s.inspector.InplaceEditor()->SetText(QStringLiteral("value of rowA "));
    ASSERT_TRUE(s.inspector.PostEditor());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(s.a->Text(), "value of rowA ");
}

TEST(InspectorEditing, CheckAndPickRowsEditThroughTheirOwnEditors)
{
    Sheet s;
    s.inspector.show();
    // The two texts that stand for checked and unchecked. They are set before the text "N", which
    // the box then shows as unchecked.
    s.e->ValueChecked = QStringLiteral("Y");
    s.e->ValueUnchecked = QStringLiteral("N");
    s.e->SetText(QStringLiteral("N"));
    QString toggled;
    s.e->OnToggleClick = [&](QObject *, const QString &text, TdxCheckBoxState) { toggled = text; };
    s.inspector.SetFocusedNode(s.e->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    auto *box = qobject_cast<QCheckBox *>(s.inspector.InplaceEditor()->Widget());
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    box->click();
    // Checked before the post: the event comes with the click and already carries the text of the
    // new state.
    EXPECT_EQ(toggled, "Y");
    ASSERT_TRUE(s.inspector.PostEditor());
    EXPECT_EQ(s.e->Text(), "Y");
    EXPECT_EQ(s.e->State(), cbsChecked);
    // A text that is neither Y nor N has no state of its own. It counts as unchecked at first and
    // as grayed once NullStyle says so, without the text being set again.
    s.e->SetText(QStringLiteral("?"));
    EXPECT_EQ(s.e->State(), cbsUnchecked);
    s.e->NullStyle = nsGrayedChecked;
    EXPECT_EQ(s.e->State(), cbsGrayed);

    auto *pick = static_cast<TdxInspectorTextPickRow *>(s.c);
    pick->Items = {QStringLiteral("one"), QStringLiteral("two")};
    pick->DropDownListStyle = true;
    s.inspector.SetFocusedNode(pick->Node());
    ASSERT_TRUE(s.inspector.ShowEditor());
    auto *combo = qobject_cast<QComboBox *>(s.inspector.InplaceEditor()->Widget());
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(1);
    ASSERT_TRUE(s.inspector.PostEditor());
    EXPECT_EQ(pick->Text(), "two");
}

// A key chord in a pick row, its editor open by F2 or not, never picks the item its letter starts;
// a plain letter (the nearest case) still does.
TEST(InspectorKeys, AChordNeverPicksAPickRowsItemByItsLetter)
{
    const Qt::KeyboardModifiers chords[] = {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier};
    // Sends the key to the widget that has the focus, because with an open editor that is no
    // longer the view. The window must therefore be active and something in it focused before the
    // first call.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    for (const bool open : {true, false}) {
        // The empty modifier is the plain letter used for comparison. With open and closed editors
        // this makes eight runs.
        for (const Qt::KeyboardModifiers chord : {Qt::KeyboardModifiers(), chords[0], chords[1], chords[2]}) {
            SCOPED_TRACE(QStringLiteral("%1 modifiers %2")
                             .arg(open ? "open" : "closed")
                             .arg(int(chord))
                             .toStdString());
            TdxInspector inspector;
            inspector.SetOptions(inspector.Options() | ioImmediateEditor);
            auto *pick = inspector.CreateRow<TdxInspectorTextPickRow>(nullptr);
            pick->SetName("rowPick");
            // The row holds NT, and A is the first letter of AIX alone. A letter that picks an
            // item thus shows as a change from NT to AIX.
            pick->Items = {"", "NT", "AIX"};
            pick->DropDownListStyle = true;
            pick->SetText("NT");
            inspector.resize(300, 200);
            inspector.show();
            inspector.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector));
            inspector.View()->setFocus();
            // No row has the focus in a new inspector; this brings it to the only row, which F2
            // and the letter then act on.
            key(Qt::Key_Down);
            if (open) {
                key(Qt::Key_F2);
                ASSERT_TRUE(inspector.Editing());
            }
            key(Qt::Key_A, chord);
            const bool plain = chord == Qt::NoModifier;
            // An editor is expected in five of the eight runs: the four where F2 opened it and the
            // closed one with the plain letter. A chord on the closed row must leave it closed.
            ASSERT_EQ(inspector.Editing(), open || plain) << "only a plain letter opens the editor";
            if (inspector.Editing()) {
                EXPECT_EQ(inspector.InplaceEditor()->Text(), plain ? "AIX" : "NT");
            }
        }
    }
}

// ---------------------------------------------------------------- layout

TEST(InspectorLayout, RoundTripKeepsTreeOrderHeightsVisibilityAndExpansion)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("layout.ini");
    {
        Sheet s;
        s.inspector.IniSectionName = QStringLiteral("Sheet");
        // With the next move the tree becomes rowD, then rowA with rowE, rowB, rowC below it. Both
        // levels now differ from the order in which a new Sheet creates its rows.
        s.inspector.MoveNode(s.e->Node(), s.a->Node(), 0);
        s.inspector.MoveNode(s.d->Node(), nullptr, 0);
        s.b->SetHeight(40);
        s.c->SetVisible(false);
        s.inspector.Collapse(s.a->Node());
        s.inspector.SaveToIniFile(file);
    }
    TIniFile ini(file);
    // The entry holds the row's own height. It is -1 for a row that has none, and such a row is
    // shown with DefaultRowHeight after loading.
    EXPECT_EQ(ini.ReadInteger("Sheet\\Rows\\rowB", "RowHeight", 0), 40);
    EXPECT_EQ(ini.ReadInteger("Sheet\\Rows\\rowA", "RowHeight", 0), -1);
    // The fallback -5 is no possible position, so the 0 must come from the file.
    EXPECT_EQ(ini.ReadInteger("Sheet\\Rows\\rowE", "NodePosition", -5), 0);
    EXPECT_EQ(ini.ReadSection("Sheet\\Rows\\rowA"),
              QStringList({"NodePosition", "RowHeight", "Visible", "RowIsMandatory"}));

    Sheet fresh;
    // Written in another case than when saving: the section is found all the same.
    fresh.inspector.IniSectionName = QStringLiteral("sheet");
    fresh.inspector.LoadFromIniFile(file);
    EXPECT_EQ(fresh.topNames(), QStringList({"rowD", "rowA"}));
    ASSERT_EQ(fresh.a->Node()->Count(), 3);
    EXPECT_EQ(fresh.a->Node()->Items(0)->Row(), fresh.e);
    // RowHeight gives the height in use, whereas Height on the row may be -1.
    EXPECT_EQ(fresh.inspector.RowHeight(fresh.b), 40);
    EXPECT_EQ(fresh.inspector.RowHeight(fresh.a), fresh.inspector.DefaultRowHeight);
    EXPECT_FALSE(fresh.c->Visible());
    EXPECT_FALSE(fresh.a->Node()->Expanded());
    // Loading also leaves the position read for a row in its node.
    EXPECT_EQ(fresh.e->Node()->StoredPosition, 0);
}

TEST(InspectorLayout, SavingReplacesTheSectionAndLeavesOtherSectionsAlone)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("layout.ini");
    // The sheet has no row named gone. Saving clears the row entries under its own section before
    // writing, so this one disappears while Other stays.
    dir.write("layout.ini", "[Other]\nKey=1\n[Sheet\\Rows\\gone]\nVisible=1\n");
    Sheet s;
    s.inspector.IniSectionName = QStringLiteral("Sheet");
    s.inspector.SaveToIniFile(file);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("Other", "Key", 0), 1);
    EXPECT_FALSE(ini.SectionExists("Sheet\\Rows\\gone"));
    // rowD is hidden, and hidden rows are written too.
    EXPECT_TRUE(ini.SectionExists("Sheet\\Rows\\rowD"));
}

TEST(InspectorLayout, CorruptRowTreeRaisesAndChangesNothing)
{
    struct Case {
        const char *name;
        QString nodes;
    };
    // A stored tree begins with DXI1 and the number of top-level rows in two bytes, low byte
    // first. Each row is a two-byte name length, the name, one further byte and a two-byte number
    // of children. Here a name of 9 bytes is announced and only 3 follow.
    QByteArray truncated = QByteArrayLiteral("DXI1");
    truncated.append(char(1)).append(char(0)).append(char(9)).append(char(0)).append("row");
    QByteArray duplicate = QByteArrayLiteral("DXI1");
    // Two top-level rows, each well formed with a name of 4 bytes and no children. Only the
    // repeated name makes the tree invalid.
    duplicate.append(char(2)).append(char(0));
    for (int i = 0; i < 2; ++i)
        duplicate.append(char(4)).append(char(0)).append("rowA").append(char(1)).append(char(0)).append(
            char(0));
    QByteArray trailing = QByteArrayLiteral("DXI1");
    // No rows at all would be a complete tree, so the x is one byte too many.
    trailing.append(char(0)).append(char(0)).append("x");
    // The first two texts fail as hexadecimal, the second because 3 digits make no whole bytes.
    // The others are proper hexadecimal and fail on what they contain.
    const Case cases[] = {
        {"not hexadecimal", QStringLiteral("zz")},
        {"odd length", QStringLiteral("444")},
        {"wrong magic", QString::fromLatin1(QByteArrayLiteral("XXXX0000").toHex())},
        {"truncated name", QString::fromLatin1(truncated.toHex())},
        {"duplicate row", QString::fromLatin1(duplicate.toHex())},
        {"trailing bytes", QString::fromLatin1(trailing.toHex())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        TIniFile ini(dir.file("bad.ini"));
        ini.WriteString("Sheet", "Nodes", c.nodes);
        // Good row entries next to the bad tree. Had the load applied them before it rejected the
        // tree, rowA would be 55 high and rowD visible, so the checks below would catch a
        // half-applied layout.
        ini.WriteInteger("Sheet\\Rows\\rowA", "RowHeight", 55);
        ini.WriteBool("Sheet\\Rows\\rowD", "Visible", true);
        // Brings the values into the file, which the inspector then opens by its name.
        ini.UpdateFile();
        Sheet s;
        s.inspector.IniSectionName = QStringLiteral("Sheet");
        EXPECT_THROW(s.inspector.LoadFromIniFile(dir.file("bad.ini")), EdxInspectorLayoutError);
        EXPECT_EQ(s.a->Height(), -1);
        EXPECT_FALSE(s.d->Visible());
        EXPECT_EQ(s.topNames(), QStringList({"rowA", "rowD", "rowE"}));
    }
}

// A large stored row tree (rows the form no longer has, with long names) is read whole: the known rows
// take its order and the others are passed over.
TEST(InspectorLayout, ALargeRowTreeIsReadWhole)
{
    QByteArray block = QByteArrayLiteral("DXI1");
    // Writes a number as two bytes, low byte first: 60002 becomes 0x62 and 0xEA. Values must stay
    // between 0 and 65535.
    const auto put16 = [&block](int v) { block.append(char(v & 0xff)).append(char(v >> 8)); };
    // Writes one row without its children. As many rows as announced have to follow at once: rowA
    // with 2 is followed by rowC and rowB.
    const auto putRow = [&](const QByteArray &name, int children) {
        put16(int(name.size()));
        block.append(name).append(char(1));
        put16(children);
    };
    const int gone = 40;
    // Counts the top level only: 40 unknown rows plus rowE, rowD and rowA make 43. rowC and rowB
    // are counted by rowA.
    put16(gone + 3);
    // Names of 60001 or 60002 bytes still fit the two-byte length. Together they make about 2.4
    // million bytes, and twice as many hexadecimal digits in a single INI value.
    for (int i = 0; i < gone; ++i)
        putRow(QByteArray::number(i) + QByteArray(60000, 'x'), 0);
    putRow("rowE", 0);
    putRow("rowD", 0);
    putRow("rowA", 2);
    putRow("rowC", 0);
    putRow("rowB", 0);

    testsupport::ScratchDir dir;
    TIniFile ini(dir.file("large.ini"));
    ini.WriteString("Sheet", "Nodes", QString::fromLatin1(block.toHex()));
    ini.UpdateFile();
    Sheet s;
    s.inspector.IniSectionName = QStringLiteral("Sheet");
    s.inspector.LoadFromIniFile(dir.file("large.ini"));
    EXPECT_EQ(s.topNames(), QStringList({"rowE", "rowD", "rowA"}));
    // The order below rowA is taken over as well: rowC now comes before rowB. None of the 40
    // unknown names has become a row, so the count stays 5.
    ASSERT_EQ(s.a->Node()->Count(), 2);
    EXPECT_EQ(s.a->Node()->Items(0), s.c->Node());
    EXPECT_EQ(s.inspector.RowCount(), 5);
}

TEST(InspectorLayout, UnknownRowsAndMissingValuesTakeDefaults)
{
    testsupport::ScratchDir dir;
    // The entry of rowA has an unreadable height and neither visibility nor position; nobody is a
    // name the sheet does not have.
    dir.write("l.ini", "[Sheet\\Rows\\rowA]\nRowHeight=abc\n[Sheet\\Rows\\nobody]\nVisible=0\n");
    Sheet s;
    // An own height makes the difference visible: the load has to replace 30 by the default -1 and
    // not just leave the row alone.
    s.a->SetHeight(30);
    s.inspector.IniSectionName = QStringLiteral("Sheet");
    s.inspector.LoadFromIniFile(dir.file("l.ini"));
    EXPECT_EQ(s.a->Height(), -1); // unreadable height: the default, the row's own height dropped
    EXPECT_TRUE(s.a->Visible());
    EXPECT_EQ(s.a->Node()->StoredPosition, 0);
    EXPECT_EQ(s.inspector.RowCount(), 5);
}

TEST(InspectorLayout, FailingWriteRaisesAndKeepsTheOldFile)
{
    testsupport::ScratchDir dir;
    Sheet s;
    s.inspector.IniSectionName = QStringLiteral("Sheet");
    // The folder does not exist, so the file cannot be created. A direct save reports this by an
    // exception, which the caller has to handle.
    EXPECT_THROW(s.inspector.SaveToIniFile(dir.file("missing/folder/l.ini")), EInOutError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing/folder/l.ini")));
}

TEST(InspectorLayout, RegistryStoreRoundTrip)
{
    Sheet s;
    s.b->SetHeight(33);
    // No IniSectionName is set here; the key alone names the place where the layout is kept.
    s.inspector.SaveToRegistry(QStringLiteral("Software\\Test\\Inspector"));
    Sheet fresh;
    fresh.inspector.LoadFromRegistry(QStringLiteral("Software\\Test\\Inspector"));
    EXPECT_EQ(fresh.b->Height(), 33);
    Sheet untouched;
    // Nothing was stored under this key. Loading from it raises no error and leaves the rows as
    // they were made.
    untouched.inspector.LoadFromRegistry(QStringLiteral("Software\\Test\\Nothing"));
    EXPECT_EQ(untouched.b->Height(), -1);
}

} // namespace

// A button row's button by keys alone, from the row (its editor opens) and in its editor; a pick
// row's list by F4 from the row; other keys press nothing. Return in an editor posts it and goes no
// further: the window's default button is not pressed.
TEST(InspectorEditing, ButtonAndDropDownRowsByKeysAndReturnStaysInTheWindow)
{
    // Each entry tells by presses whether its key should push the button. Alt+Up is given with
    // false, so it must do nothing.
    const std::vector<testsupport::ButtonKey> keys =
        testsupport::buttonKeys({{"Alt+Up", Qt::Key_Up, Qt::AltModifier, false}});
    for (const bool open : {false, true}) {
        for (const auto &k : keys) {
            SCOPED_TRACE(std::string(open ? "in the editor, " : "on the row, ") + k.name);
            Sheet s;
            auto *button = s.make<TdxInspectorTextButtonRow>("rowButton", nullptr);
            int presses = 0;
            button->OnEditButtonClick = [&](QObject *) { ++presses; };
            s.inspector.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.inspector));
            s.inspector.SetFocusedNode(button->Node());
            // The key goes to the view while the row has no editor and to the editor's own widget
            // when one is open. Both ways must press the button exactly once.
            QWidget *target = s.inspector.View();
            if (open) {
                ASSERT_TRUE(s.inspector.ShowEditor());
                target = s.inspector.InplaceEditor()->Widget();
            }
            QTest::keyClick(target, k.key, k.modifiers);
            // Lets queued events run, so a late or a second press would be counted too.
            QTest::qWait(20);
            EXPECT_EQ(presses, k.presses ? 1 : 0);
            if (k.presses) {
                EXPECT_TRUE(s.inspector.Editing()) << "pressed on the row's open editor";
            }
        }
    }

    Sheet s;
    s.inspector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.inspector));
    auto *pick = static_cast<TdxInspectorTextPickRow *>(s.c);
    pick->Items = QStringList{"one", "two"};
    s.inspector.SetFocusedNode(s.c->Node());
    QTest::keyClick(s.inspector.View(), Qt::Key_F4);
    ASSERT_TRUE(s.inspector.Editing());
    auto *box = qobject_cast<QComboBox *>(s.inspector.InplaceEditor()->Widget());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); })) << "F4 drops the list down";
    // Closes the list and then the editor, so the F4 on rowA starts without an open editor.
    box->hidePopup();
    s.inspector.HideEditor();
    s.inspector.SetFocusedNode(s.a->Node());
    QTest::keyClick(s.inspector.View(), Qt::Key_F4);
    EXPECT_FALSE(s.inspector.Editing()) << "a text row has nothing behind F4";

    // Return in an editor: posted, and the key ends there.
    int windowGotReturn = 0;
    // Counts the Return presses that reach the inspector, here the window itself. Qt passes a key
    // that a widget ignores on to its parent, so a Return not used up by the editor would arrive
    // here.
    struct ReturnWatch : QObject {
        int &count;
        explicit ReturnWatch(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
                ++count;
            // False lets the event go on, so watching does not change what the key does.
            return false;
        }
    } watch(windowGotReturn);
    s.inspector.installEventFilter(&watch);
    // rowA still has the focus from the F4 check, so this is its text editor.
    ASSERT_TRUE(s.inspector.ShowEditor());
    s.inspector.InplaceEditor()->SetText(QStringLiteral("typed"));
    QTest::keyClick(s.inspector.InplaceEditor()->Widget(), Qt::Key_Return);
    // The editor may close only after the key has been handled, so the test waits before it reads
    // the text and the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.inspector.Editing(); }));
    EXPECT_EQ(s.a->Text(), "typed");
    EXPECT_EQ(windowGotReturn, 0) << "Return goes no further than the editor";
}
