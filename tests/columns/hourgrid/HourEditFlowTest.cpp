/*
 * Checks that an hour cell keeps its whole minutes through an edit. Cell values are texts of the
 * form minutes#minutes per day, while the editor shows decimal hours or days, so a conversion lies
 * on both ways. A table of cases runs through a real tree list for two column classes: load the
 * cell, open it with F2, perhaps type, post, compare. Two further tests drive the editor and the
 * text parser directly.
 */
#include <gtest/gtest.h>

#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "tests/support/CellKeys.h"
#include "tests/support/FormatFixtures.h"

#include "tests/support/TestSupport.h"
#include <QTest>

namespace
{
// One cell opened in the tree list's editor, optionally retyped, and posted as the host does.
struct EditCase {
    const char *name;
    bool days;
    const char *loaded;
    const char *typed; // nullptr: opened and left
    const char *stored;
};

// Typed hours are multiplied by 60 and typed days by the cell's own minutes per day, then rounded:
// 12.345 * 60 = 740.7 is stored as 741, and 0.3 * 450 = 135. In binary floating point 2.05 * 60
// falls just below 123, so cutting off the fraction would store 122. The untouched cases hold
// values such as 1000 / 480 = 2.0833..., which no finite decimal text can give back exactly.
const EditCase kCases[] = {
    {"typed 2.05 h rounds to 123", false, "0#480", "2.05", "123#480"},
    {"typed 7.5 h", false, "60#480", "7.5", "450#480"},
    {"typed 0.1 h", false, "60#480", "0.1", "6#480"},
    {"typed 12.345 h rounds up", false, "60#600", "12.345", "741#600"},
    {"typed 1.5 d", true, "480#480", "1.5", "720#480"},
    {"typed 0.3 d of 450", true, "900#450", "0.3", "135#450"},
    {"123 min opened and left", false, "123#480", nullptr, "123#480"},
    {"1 min opened and left", false, "1#480", nullptr, "1#480"},
    {"1#480 in days opened and left", true, "1#480", nullptr, "1#480"},
    {"1000#480 in days opened and left", true, "1000#480", nullptr, "1000#480"},
    {"empty opened and left", false, "", nullptr, ""},
};

template <typename Column> void runCases(const char *columnName)
{
    for (const EditCase &c : kCases) {
        TdxTreeList tree;
        auto *column = new Column(&tree);
        column->SetFormatSettings(testsupport::dotLocale());
        column->SetShowDays(c.days);
        tree.SetOptions(tree.Options() | aoEditing);
        tree.show();
        TdxTreeListNode *node = tree.Add();
        node->SetStrings(0, QString::fromUtf8(c.loaded));
        // F2 goes to the view, so the cell must have the focus first.
        ASSERT_TRUE(testsupport::keyToCell(tree, node, 0, testsupport::keysToView(tree)));
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing()) << columnName << ": " << c.name;
        auto *editor = dynamic_cast<QelInplaceHourSpinEdit *>(tree.InplaceEditor());
        ASSERT_NE(editor, nullptr) << columnName << ": " << c.name;
        if (c.typed) {
            // The typed text has to replace the loaded one, not extend it.
            editor->LineEdit()->selectAll();
            QTest::keyClicks(editor->LineEdit(), QString::fromUtf8(c.typed));
            EXPECT_EQ(editor->EditText(), QString::fromUtf8(c.typed)) << columnName << ": " << c.name;
        }
        // Untouched editors are posted too, which is where a needless conversion would show.
        ASSERT_TRUE(tree.PostEditor());
        EXPECT_EQ(node->Strings(0), QString::fromUtf8(c.stored)) << columnName << ": " << c.name;
    }
}

TEST(HourEditFlow, TypedValuesRoundAndUntouchedValuesStayInTheHourColumn)
{
    runCases<QelHourColumn>("hour column");
}

TEST(HourEditFlow, TypedValuesRoundAndUntouchedValuesStayInTheMultiTypeColumn)
{
    struct HoursColumn : QelTreeListMultyTypeColumn {
        explicit HoursColumn(TCustomdxTreeList *owner) : QelTreeListMultyTypeColumn(owner)
        {
            SetQelMultyTypeColumnType(pmtHours);
        }
    };
    runCases<HoursColumn>("multi-type column");
}

TEST(HourEditFlow, SpinningBackToTheLoadedTextKeepsTheLoadedMinutes)
{
    TdxTreeList tree;
    auto *column = new QelHourColumn(&tree);
    column->SetFormatSettings(testsupport::dotLocale());
    column->SetShowHours(true);
    QWidget parent;
    QelInplaceTreelistHourEdit edit(&parent, *column);
    edit.SetText("123#480");
    EXPECT_EQ(edit.EditText(), "2.05");
    // One step up adds an hour, 123 + 60 = 183, and leaves the 480 alone.
    QTest::keyClick(edit.LineEdit(), Qt::Key_Up);
    EXPECT_EQ(edit.Text(), "183#480");
    QTest::keyClick(edit.LineEdit(), Qt::Key_Down);
    EXPECT_EQ(edit.EditText(), "2.05");
    EXPECT_EQ(edit.Text(), "123#480");
}

TEST(HourValueTexts, ParseHourValueText)
{
    qint64 minutes = 0, perDay = 0;
    EXPECT_TRUE(ParseHourValueText("450#480", u'#', minutes, perDay));
    EXPECT_EQ(minutes, 450);
    EXPECT_EQ(perDay, 480);
    // Both numbers must be there and whole: a missing separator, a fraction and an empty second
    // part are each refused.
    EXPECT_FALSE(ParseHourValueText("450", u'#', minutes, perDay));
    EXPECT_FALSE(ParseHourValueText("4.5#480", u'#', minutes, perDay));
    EXPECT_FALSE(ParseHourValueText("450#", u'#', minutes, perDay));
}
} // namespace
