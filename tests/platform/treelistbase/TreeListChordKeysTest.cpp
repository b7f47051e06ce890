// A key chord (Ctrl, Alt or Meta held) in a list cell never types and never picks an item by its
// letter: neither in the open pick or image editor nor as the key that would open the editor.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListImageColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
enum class TCell { PickList, PickEditable, Image };

// One list of one row and one editable column of the kind, holding value, its row focused by Down.
class ChordList
{
public:
    ChordList(TCell cell, const QString &value)
    {
        tree.SetOptions(aoEditing | aoImmediateEditor | aoAutoSearch);
        if (cell == TCell::Image) {
            auto *image = new TdxTreeListImageColumn(&tree);
            image->Values = {"0", "1", "2"};
            image->Descriptions = {"None", "Alpha", "Beta"};
        } else {
            auto *pick = new TdxTreeListPickColumn(&tree);
            pick->Items = cell == TCell::PickList ? QStringList{"", "NT", "AIX"} : QStringList{"NT", "AIX"};
            pick->DropDownListStyle = cell == TCell::PickList;
        }
        tree.Add()->SetStrings(0, value);
        tree.resize(400, 200);
        tree.show();
        tree.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
        tree.View()->setFocus();
        key(Qt::Key_Down);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    QString cell() const { return tree.TopNode()->Strings(0); }

    TdxTreeList tree;
};
} // namespace

// Rows: the cell, its value, whether F2 opens the editor first, the key and its modifiers, and the
// value posted by Return. A plain letter (the nearest case) still picks by it; a chord never does.
TEST(TreeListChordKeys, AChordNeverPicksAnItemByItsLetterNorTypesIntoTheCell)
{
    const Qt::KeyboardModifiers chords[] = {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier,
                                            Qt::ControlModifier | Qt::ShiftModifier,
                                            Qt::ControlModifier | Qt::AltModifier};
    struct Case {
        const char *name;
        TCell cell;
        QString value;
        QString afterLetter; // the value after a plain "a"
    };
    const Case cases[] = {
        {"drop-down list", TCell::PickList, "", "AIX"},
        {"drop-down list holding an item", TCell::PickList, "NT", "AIX"},
        {"editable pick", TCell::PickEditable, "NT", "aIX"}, // completed from the items
        {"image", TCell::Image, "0", "1"},
    };
    for (const Case &c : cases) {
        for (const bool open : {true, false}) {
            for (const Qt::Key letter : {Qt::Key_A, Qt::Key_N, Qt::Key_B}) {
                for (const Qt::KeyboardModifiers chord : chords) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 key %3 modifiers %4")
                                     .arg(c.name, open ? "open" : "closed", QKeySequence(letter).toString())
                                     .arg(int(chord))
                                     .toStdString());
                    ChordList list(c.cell, c.value);
                    if (open) {
                        ChordList::key(Qt::Key_F2);
                        ASSERT_TRUE(list.tree.Editing());
                    }
                    ChordList::key(letter, chord);
                    ASSERT_EQ(list.tree.Editing(), open) << "a chord opens no editor";
                    if (open) {
                        EXPECT_EQ(list.tree.InplaceEditor()->Text(), c.value);
                        if (c.cell == TCell::PickEditable)
                            continue; // Return leaves its text field open
                        ChordList::key(Qt::Key_Return);
                    }
                    EXPECT_FALSE(list.tree.Editing());
                    EXPECT_EQ(list.cell(), c.value);
                }
            }
            SCOPED_TRACE(std::string(c.name) + (open ? " open" : " closed") + " a plain letter");
            ChordList list(c.cell, c.value);
            if (open)
                ChordList::key(Qt::Key_F2);
            ChordList::key(Qt::Key_A);
            ASSERT_TRUE(list.tree.Editing()) << "a plain letter opens the editor with it";
            if (c.cell == TCell::PickEditable) {
                EXPECT_EQ(list.tree.InplaceEditor()->Text(), c.afterLetter);
                continue;
            }
            ChordList::key(Qt::Key_Return);
            EXPECT_EQ(list.cell(), c.afterLetter);
        }
    }
}

// Ctrl+A in an editable pick cell selects its text, which the next letter replaces; in a drop-down
// list it does nothing and the cell keeps its item.
TEST(TreeListChordKeys, CtrlASelectsTheTextOfAnEditablePickCellAndDoesNothingInAList)
{
    {
        ChordList list(TCell::PickEditable, "NT");
        ChordList::key(Qt::Key_F2);
        ASSERT_TRUE(list.tree.Editing());
        auto *combo = qobject_cast<QComboBox *>(list.tree.InplaceEditor()->Widget());
        ASSERT_TRUE(combo && combo->lineEdit());
        combo->lineEdit()->deselect();
        combo->lineEdit()->end(false);
        ChordList::key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(combo->lineEdit()->selectedText(), "NT");
        ChordList::key(Qt::Key_Z);
        EXPECT_EQ(list.tree.InplaceEditor()->Text(), "z");
    }
    {
        ChordList list(TCell::PickList, "NT");
        ChordList::key(Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(list.tree.InplaceEditor()->Widget());
        ASSERT_NE(combo, nullptr);
        ChordList::key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(combo->currentText(), "NT");
        EXPECT_FALSE(combo->view()->isVisible());
        ChordList::key(Qt::Key_Return);
        EXPECT_EQ(list.cell(), "NT");
    }
}
