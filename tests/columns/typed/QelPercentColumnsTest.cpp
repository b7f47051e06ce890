// The percent column: hundredths shown as percents in both locales, hidden and folder values,
// display that never raises, and the snapping editor that hands back hundredths.
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "columns/typed/QelPercentColumns.h"
#include "core/checkin/QelCheckInTargets.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"

using testsupport::commaLocale;
using testsupport::dotLocale;
using testsupport::sendKey;
using testsupport::typeText;

namespace
{

// Node data that answers only its element type, as the tree list's node data does.
class TTypedNodeData : public TdxNodeData, public IQelControllerNodeData
{
public:
    explicit TTypedNodeData(quint16 type) : m_type(type) {}
    quint16 ControllerElementType() const override { return m_type; }
    const TSecurityObject *ControllerSecurity() const override { return nullptr; }
    std::unique_ptr<IQelControllerNodeData> CloneForController() const override
    {
        return std::make_unique<TTypedNodeData>(m_type);
    }
    // No full node data is offered, so whatever the column needs to know about the node has to
    // come from the element type alone.
    TQelNodeData *AsQelNodeData() override { return nullptr; }

private:
    quint16 m_type;
};

// As the tree is declared ahead of the column, it is fully built when the column's constructor
// receives its address. The column is a plain pointer that the fixture does not delete.
struct PercentFixture {
    explicit PercentFixture(const TFormatSettings &fs) : column(new QelTreelistPercentColumn(&tree))
    {
        column->SetFormatSettings(fs);
    }
    std::unique_ptr<QelInplaceTreelistPercentEdit> edit(const QString &stored)
    {
        std::unique_ptr<TdxInplaceEdit> e = column->CreateInplaceEdit(&tree);
        // The unchecked cast relies on the column creating this very editor class; ownership
        // passes on through release without a gap.
        auto editor = std::unique_ptr<QelInplaceTreelistPercentEdit>(
            static_cast<QelInplaceTreelistPercentEdit *>(e.release()));
        // The editor is loaded with hundredths of a percent, so "5000" opens as 50.0, and Text
        // answers in the same unit.
        editor->SetText(stored);
        return editor;
    }
    TdxTreeList tree;
    QelTreelistPercentColumn *column;
};

} // namespace

// A value is divided by 100 and shown with one decimal and no grouping: 123456 gives 1234.56,
// shown as 1234.6 %. The value 1 is not zero, so it appears as 0.0 % even with zeros hidden. Empty
// and zero are separate cases: QelShowEmptyPercent affects only the empty value, which reads "0 %"
// without a decimal. On folders both are blank whatever the two flags say, while other values show
// as usual.
TEST(PercentColumn, DisplaysHundredthsInBothLocalesHiddenAndFolderValues)
{
    struct Case {
        const char *name;
        bool comma;
        QString value;
        bool folder;
        bool hideZero;
        bool showEmpty;
        QString shown;
    } cases[] = {
        {"half", false, "5000", false, true, false, "50.0 %"},
        {"half comma", true, "5000", false, true, false, "50,0 %"},
        {"one hundredth", false, "1", false, true, false, "0.0 %"},
        {"zero hidden", false, "0", false, true, false, ""},
        {"empty hidden", false, "", false, true, false, ""},
        {"empty shown", false, "", false, true, true, "0 %"},
        {"zero still hidden with empty shown", false, "0", false, true, true, ""},
        {"zero shown", true, "0", false, false, false, "0,0 %"},
        {"hidden value", false, "-1", false, true, false, "***"},
        {"folder zero", false, "0", true, false, false, ""},
        {"folder empty", true, "", true, false, true, ""},
        {"folder value", true, "5000", true, true, false, "50,0 %"},
        {"no thousands", false, "123456", false, true, false, "1234.6 %"},
        {"not whole hundredths", false, "12.5", false, true, false, "12.5"},
        {"not a number", true, "abc", false, true, false, "abc"},
    };
    for (const Case &c : cases) {
        PercentFixture f(c.comma ? commaLocale() : dotLocale());
        f.column->HideZeroPercent = c.hideZero;
        f.column->QelShowEmptyPercent = c.showEmpty;
        TdxTreeListNode *node = f.tree.Add();
        // The element type is all that distinguishes a folder row from an ordinary one here: 64
        // stands for the folder, 5 for a row that is none.
        node->SetData(std::make_unique<TTypedNodeData>(c.folder ? 64 : 5));
        QString text = "unset";
        EXPECT_NO_THROW(f.column->GetDisplayText(node, c.value, text)) << c.name;
        EXPECT_EQ(text, c.shown) << c.name;
    }
}

TEST(PercentColumn, HiddenValueIsCentredAndConversionsWorkOnTheDecimalText)
{
    PercentFixture f(dotLocale());
    QString text = "***";
    QColor colour, fontColour;
    QFont font;
    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;
    bool done = false;
    // The text alone decides the alignment: "***" is centred, and any null argument must be
    // tolerated on the way. The second call uses an ordinary percent text and expects the
    // alignment it passed in to be left alone.
    f.column->CustomDrawCell(nullptr, {}, nullptr, f.column, text, colour, font, fontColour, alignment, done);
    EXPECT_EQ(alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    text = "50.0 %";
    alignment = Qt::AlignRight;
    f.column->CustomDrawCell(nullptr, {}, nullptr, f.column, text, colour, font, fontColour, alignment, done);
    EXPECT_EQ(alignment, Qt::AlignRight);

    EXPECT_EQ(QelTreelistPercentColumn::HundredthsFromPercent(33.3), "3330"); // 3329.999... in binary
    // -0.015 percent is -1.5 hundredths and becomes -1, so the fraction is cut toward zero rather
    // than rounded away to -2.
    EXPECT_EQ(QelTreelistPercentColumn::HundredthsFromPercent(-0.015), "-1");
    // Exponent notation is not a whole number of hundredths, although a general number parser
    // would read it as 1000.
    EXPECT_THROW(QelTreelistPercentColumn::PercentFromHundredths("1e3"), EConvertError);
    EXPECT_TRUE(f.column->NumericSort);
    EXPECT_EQ(f.column->Increment, 1.0);
}

// An empty handedBack marks a text that ValidateEdit must refuse. 12,3 has the one decimal the
// column keeps and gives 1230, while 33.33 has one too many. An untouched 3333 shows as 33,3 but
// comes back whole; reading the text again would give 3330. With the bounds left as constructed
// 150 passes unlimited.
TEST(PercentEditor, SnapsTypedPercentsAndHandsBackHundredths)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    struct Case {
        const char *name;
        bool comma;
        QString stored;
        QString typed;
        bool escape;
        QString shownAfter;
        QString handedBack;
    } cases[] = {
        // a decimal the column does not keep: the text is refused as typed, the editor open
        {"thirds", false, "0", "33.33", false, "33.33", ""},
        {"thirds comma", true, "0", "33,33", false, "33,33", ""},
        {"a decimal the column does not keep is refused", false, "0", "12.36", false, "12.36", ""},
        {"one decimal comma", true, "0", "12,3", false, "12,3", "1230"},
        {"untouched", false, "5000", "", false, "50.0", "5000"},
        {"untouched odd hundredths", true, "3333", "", false, "33,3", "3333"},
        {"escape", false, "5000", "12", true, "50.0", "5000"},
        {"no clamping with equal bounds", false, "0", "150", false, "150.0", "15000"},
    };
    for (const Case &c : cases) {
        PercentFixture f(c.comma ? commaLocale() : dotLocale());
        auto editor = f.edit(c.stored);
        if (!c.typed.isEmpty()) {
            // Clearing the opened text keeps the typed characters from being added to it. Cases
            // without typed text skip this and so test the untouched editor.
            editor->SetEditText(QString());
            typeText(editor->Widget(), c.typed);
        }
        if (c.escape)
            sendKey(editor->Widget(), Qt::Key_Escape);
        EXPECT_EQ(editor->ValidateEdit(), !c.handedBack.isEmpty()) << c.name;
        EXPECT_EQ(editor->EditText(), c.shownAfter) << c.name;
        // After a refusal only the kept text is checked; Text is asked for just where a value is
        // expected.
        if (!c.handedBack.isEmpty()) {
            EXPECT_EQ(editor->Text(), c.handedBack) << c.name;
        }
    }
}

// The stepping, the limit and the fallback each get a fresh fixture, so a bound set in one block
// cannot reach the next.
TEST(PercentEditor, SpinRangeAndTextThatIsNoNumber)
{
    {
        PercentFixture f(dotLocale());
        auto editor = f.edit("1230");
        // 12.3 is cut to 12 and then raised by one, giving 13.0 and not 13.3; the value handed
        // back is 1300 accordingly.
        sendKey(editor->Widget(), Qt::Key_Up); // the integer step drops the fraction
        EXPECT_EQ(editor->EditText(), "13.0");
        editor->ValidateEdit();
        EXPECT_EQ(editor->Text(), "1300");
    }
    {
        PercentFixture f(dotLocale());
        // MaxValue is in percent, not in hundredths: 150 is brought down to 100.0, which is handed
        // back as 10000.
        f.column->MaxValue = 100;
        auto editor = f.edit("0");
        editor->SetEditText(QString());
        typeText(editor->Widget(), "150");
        editor->ValidateEdit();
        EXPECT_EQ(editor->EditText(), "100.0");
        EXPECT_EQ(editor->Text(), "10000");
    }
    {
        PercentFixture f(dotLocale());
        auto editor = f.edit("5000");
        editor->SetEditText("abc");
        EXPECT_EQ(editor->Text(), "5000"); // no number: the stored value comes back, nothing raises
        // Empty text counts as no number too, so the stored value returns here instead of a zero.
        editor->SetEditText(QString());
        EXPECT_EQ(editor->Text(), "5000");
    }
}
