/*
 * Checks a list box and an edit without showing either: row contents, selection and height for the
 * one, key filtering, change reports and height for the other.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/edits/RzEdit.h"
#include "platform/edits/RzListBox.h"

TEST(RzListBox, RowsCarryValuesAndItemIndexSelectsWithoutAClick)
{
    TRzListBox list;
    int clicks = 0;
    list.OnClick = [&](QObject *) { ++clicks; };
    EXPECT_EQ(list.AddItem("Second", 2), 0);
    list.InsertItem(0, "First", QStringLiteral("/a.ini"));
    list.InsertItem(50, "Last"); // clamped to the end
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ItemText(0), "First");
    EXPECT_EQ(list.ItemObject(0).toString(), "/a.ini");
    EXPECT_EQ(list.ItemObject(1).toInt(), 2);
    // A row added without a value and an index past the end both give an invalid value.
    EXPECT_FALSE(list.ItemObject(2).isValid());
    EXPECT_FALSE(list.ItemObject(3).isValid());
    EXPECT_EQ(list.ItemText(-1), "");

    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(2);
    EXPECT_EQ(list.ItemIndex(), 2);
    // An index outside the rows clears the selection; it is not clamped as in InsertItem.
    list.SetItemIndex(9);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(clicks, 0);

    list.SetVisibleRows(2);
    const int two = list.height();
    list.SetVisibleRows(8);
    // Subtracting the heights cancels the frame: 8 - 2 leaves 6 rows.
    EXPECT_EQ(list.height() - two, 6 * list.sizeHintForRow(0));
    list.SetVisibleRows(0);
    EXPECT_EQ(list.VisibleRows(), 1);
}

TEST(RzEdit, KeyDownMaySwallowAKeyAndChangesAreReported)
{
    TRzEdit edit;
    QList<int> keys;
    int changes = 0;
    edit.OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, &edit);
        keys << key;
        // key is a reference, and 0 stops the x before it is inserted: three keys are seen, two
        // changes reported.
        if (key == Qt::Key_X)
            key = 0;
    };
    edit.OnChange = [&](QObject *) { ++changes; };
    QTest::keyClicks(&edit, "axb");
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(keys, QList<int>({Qt::Key_A, Qt::Key_X, Qt::Key_B}));
    EXPECT_EQ(changes, 2);
    edit.setText("program");
    EXPECT_EQ(changes, 3);

    const int autoHeight = edit.height();
    QFont big = edit.font();
    big.setPointSize(big.pointSize() * 3);
    edit.setFont(big);
    EXPECT_GT(edit.height(), autoHeight);
    // The height follows the font until this call; afterwards the 10 pixels hold.
    edit.SetAutoSize(false);
    edit.resize(edit.width(), 10);
    EXPECT_EQ(edit.height(), 10);
}
