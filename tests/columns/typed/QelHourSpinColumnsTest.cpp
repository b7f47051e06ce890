// The hour-spin column: minutes shown as hours in both locales, display that never raises, the
// snapping editor and the minutes it hands back, and the shared-caption header.
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "columns/typed/QelHourSpinColumns.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"

using testsupport::commaLocale;
using testsupport::dotLocale;
using testsupport::sendKey;
using testsupport::typeText;

namespace
{

// Column and tree for one case. The tree member stands before the column because members are
// initialised in declaration order, so the column's constructor receives a tree that already
// exists. The tests declare their editors after the fixture, so an editor is destroyed before the
// tree it was created on.
struct HourSpinFixture {
    explicit HourSpinFixture(const TFormatSettings &fs) : column(new QelTreeListHourSpinColumn(&tree))
    {
        column->SetFormatSettings(fs);
    }
    std::unique_ptr<QelInplaceTreeListHourSpinEdit> edit(const QString &stored)
    {
        // The factory hands out the base editor type. Ownership moves through release into a
        // pointer of the concrete class, which gives the tests EditText, Typed and InitialText
        // without further casts. The cast is unchecked, so it holds only while the column creates
        // exactly this editor class.
        std::unique_ptr<TdxInplaceEdit> e = column->CreateInplaceEdit(&tree);
        auto editor = std::unique_ptr<QelInplaceTreeListHourSpinEdit>(
            static_cast<QelInplaceTreeListHourSpinEdit *>(e.release()));
        // SetText and Text speak stored minutes, while EditText holds the hours the user sees:
        // "90" goes in, "1.50" is shown, "90" comes back.
        editor->SetText(stored);
        return editor;
    }
    TdxTreeList tree;
    QelTreeListHourSpinColumn *column;
};

} // namespace

// Hours are minutes divided by 60 with two decimals and grouping: 150000 / 60 gives 2,500.00, with
// the two separators swapped in the comma locale. A zero or empty value is blank when HideZero is
// set and a bare "0" otherwise, not "0.00". Text that is not a whole number of minutes appears
// exactly as stored.
TEST(HourSpinColumn, DisplaysMinutesAsHoursInBothLocalesAndNeverRaises)
{
    struct Case {
        const char *name;
        bool comma;
        QString value;
        bool hideZero;
        QString shown;
    } cases[] = {
        {"ninety minutes", false, "90", true, "1.50"},
        {"ninety minutes comma", true, "90", true, "1,50"},
        {"zero hidden", false, "0", true, ""},
        {"empty hidden", false, "", true, ""},
        {"zero shown", false, "0", false, "0"},
        {"empty shown as zero", true, "", false, "0"},
        {"negative", false, "-30", true, "-0.50"},
        {"negative comma", true, "-30", true, "-0,50"},
        {"thousands", false, "150000", true, "2,500.00"},
        {"thousands comma", true, "150000", true, "2.500,00"},
        {"not whole minutes", false, "1.5", true, "1.5"},
        {"not a number", true, "abc", false, "abc"},
    };
    for (const Case &c : cases) {
        HourSpinFixture f(c.comma ? commaLocale() : dotLocale());
        f.column->HideZero = c.hideZero;
        // The marker shows that GetDisplayText really writes its result: a blank expected text
        // could not be told from an untouched variable if this began empty.
        QString text = "unset";
        EXPECT_NO_THROW(f.column->GetDisplayText(nullptr, c.value, text)) << c.name;
        EXPECT_EQ(text, c.shown) << c.name;
    }
}

// Minutes beyond what a whole number holds show as stored, never as a number of the wrong sign; the
// largest that fits still shows as hours.
TEST(HourSpinColumn, StoredMinutesBeyondTheWholeNumbersShowAsStored)
{
    // The cases sit on both sides of the signed 64-bit limit. 9223372036854775807 / 60 is
    // 153722867280912930 with 7 minutes left, and 7 / 60 rounds to .12. Doubles of that size lie
    // 32 apart, so the fraction survives only if the division is not done in a double. One minute
    // more no longer fits and stays as text; 18446744073709551616 is 2 to the 64th and would wrap
    // to zero.
    HourSpinFixture f(dotLocale());
    struct Case {
        QString stored;
        QString cell;
        QString shown;
    } cases[] = {
        {"99999999999999999999", "99999999999999999999", "99999999999999999999"},
        {"-99999999999999999999", "-99999999999999999999", "-99999999999999999999"},
        {"9000000000", "9000000000", "150,000,000.00"},
        {"9223372036854775807", "9223372036854775807", "153,722,867,280,912,930.12"},
        {"9223372036854775808", "9223372036854775808", "9223372036854775808"},
        {"9223372036854775809", "9223372036854775809", "9223372036854775809"},
        {"18446744073709551616", "18446744073709551616", "18446744073709551616"},
        {"-9223372036854775809", "-9223372036854775809", "-9223372036854775809"},
        {"90.4", "90", "1.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QString value = c.stored;
        // ServerToCell rewrites the value in place, and the display and the editor below both work
        // on the result. That is why "90.4" becomes the cell value "90" and then shows as 1.50,
        // while numbers too large to convert pass through unchanged.
        ASSERT_TRUE(f.column->ServerToCell(TQelCellValueContext{}, value));
        EXPECT_EQ(value, c.cell);
        QString shown;
        f.column->GetDisplayText(nullptr, value, shown);
        EXPECT_EQ(shown, c.shown);
        // Opened and left, the editor hands back what the cell holds.
        EXPECT_EQ(f.edit(value)->Text(), value);
    }
}

// The display answers a value that is not whole minutes as a failure, with no error raised; the
// strict conversion raises for exactly those values.
TEST(HourSpinColumn, HoursTextAnswersFailureWhereTheStrictConversionRaises)
{
    // The whole flag is the expected return value of HoursText. Empty and zero count as success
    // with blank hours, so a blank result alone does not mean failure. A single minute is 1 / 60 =
    // 0.0167, shown as 0.02.
    struct Case {
        QString value;
        bool whole;
        QString hours;
    } cases[] = {
        {"", true, ""},
        {"0", true, ""},
        {"1", true, "0.02"},
        {"-1", true, "-0.02"},
        {"9223372036854775807", true, "153,722,867,280,912,930.12"},
        {"9223372036854775808", false, ""},
        {"1.5", false, ""},
        {"9x", false, ""},
        {"abc", false, ""},
    };
    HourSpinFixture f(dotLocale());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QString hours = "unset";
        EXPECT_EQ(f.column->HoursText(c.value, hours), c.whole);
        // The hours are compared only after success; what HoursText leaves in its output after a
        // failure is not fixed by this test.
        if (c.whole) {
            EXPECT_EQ(hours, c.hours);
            EXPECT_EQ(f.column->FormatHours(c.value), c.hours);
        } else {
            EXPECT_THROW(f.column->FormatHours(c.value), EConvertError);
        }
        // The display follows the same split: the formatted hours where the conversion succeeds,
        // the stored text where it does not.
        QString shown;
        f.column->GetDisplayText(nullptr, c.value, shown);
        EXPECT_EQ(shown, c.whole ? c.hours : c.value);
    }
}

// These conversions work without an editor. Cutting the binary product for 1.15 hours would lose a
// minute and give 68, so the decimal text has to be used. 1.2575 hours is 75.45 minutes, and the
// part of a minute is dropped.
TEST(HourSpinColumn, ConvertsOnTheDecimalTextAndRaisesOnlyInTheStrictConversion)
{
    EXPECT_EQ(QelTreeListHourSpinColumn::MinutesFromHours(1.15), "69"); // 1.15 x 60 is 68.999... in binary
    EXPECT_EQ(QelTreeListHourSpinColumn::MinutesFromHours(1.2575), "75");
    EXPECT_EQ(QelTreeListHourSpinColumn::MinutesFromHours(-0.5), "-30");
    EXPECT_DOUBLE_EQ(QelTreeListHourSpinColumn::HoursFromMinutes(""), 0);
    EXPECT_DOUBLE_EQ(QelTreeListHourSpinColumn::HoursFromMinutes("90"), 1.5);
    // Trailing characters make the whole text invalid; the leading 9 is not accepted on its own.
    EXPECT_THROW(QelTreeListHourSpinColumn::HoursFromMinutes("9x"), EConvertError);
    HourSpinFixture f(dotLocale());
    EXPECT_THROW(f.column->FormatHours("1.5"), EConvertError);
    EXPECT_TRUE(f.column->NumericSort);
    // A quarter of an hour is both the grid that typed values snap to and the step of the arrow
    // keys in the editor tests below.
    EXPECT_EQ(f.column->Increment, 0.25);
    EXPECT_EQ(f.column->ValueType, svtFloat);
}

// Snapping goes down to a multiple of 0.25, not to the nearest one: 1.74 / 0.25 is 6.96, cut to 6
// steps, which is 1.50 hours or 90 minutes. Text left alone must not be converted back, because 50
// minutes shows as 0.83 and 0.83 x 60 is only 49.8.
TEST(HourSpinEditor, SnapsTypedHoursAndHandsBackMinutes)
{
    struct Case {
        const char *name;
        bool comma;
        QString stored;
        QString typed; // typed into the cleared editor; empty leaves the opened text
        bool escape;
        QString shownAfter;
        QString handedBack;
    } cases[] = {
        {"quarter snaps down", false, "90", "1.33", false, "1.25", "75"},
        {"quarter snaps down comma", true, "90", "1,33", false, "1,25", "75"},
        {"one decimal", false, "90", "1.3", false, "1.25", "75"},
        {"below the half", false, "0", "1.74", false, "1.50", "90"},
        {"on a quarter", false, "0", "1.75", false, "1.75", "105"},
        {"fifty minutes untouched stays fifty", false, "50", "", false, "0.83", "50"},
        {"untouched comma", true, "50", "", false, "0,83", "50"},
        {"escape after typing", false, "50", "1.6", true, "0.83", "50"},
        {"empty text is zero", false, "90", "", false, "1.50", "90"},
    };
    for (const Case &c : cases) {
        HourSpinFixture f(c.comma ? commaLocale() : dotLocale());
        auto editor = f.edit(c.stored);
        QWidget *line = editor->Widget();
        if (!c.typed.isEmpty()) {
            // The opened text is cleared first so that the typed characters form the whole entry.
            // The keys then go through the widget, and it is this typing that has to set Typed.
            editor->SetEditText(QString());
            typeText(line, c.typed);
            EXPECT_TRUE(editor->Typed) << c.name;
        }
        // Escape comes before validation and must undo the typing completely: 1.6 is gone, the
        // text reads 0.83 again and the original 50 minutes come back.
        if (c.escape)
            sendKey(line, Qt::Key_Escape);
        EXPECT_TRUE(editor->ValidateEdit()) << c.name;
        EXPECT_EQ(editor->EditText(), c.shownAfter) << c.name;
        EXPECT_EQ(editor->Text(), c.handedBack) << c.name;
    }
}

TEST(HourSpinEditor, NegativeHiddenRangeSpinAndTextThatIsNoNumber)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    {
        HourSpinFixture f(dotLocale());
        // The shown text is raised to zero while InitialText keeps the real -1.00. Validation then
        // hands back "0", so the stored -60 is not preserved here even though nothing was typed.
        f.column->HideNegtiveValue = true;
        auto editor = f.edit("-60");
        EXPECT_EQ(editor->EditText(), "0.00");
        EXPECT_EQ(editor->InitialText, "-1.00");
        editor->ValidateEdit();
        EXPECT_EQ(editor->Text(), "0");
    }
    {
        HourSpinFixture f(dotLocale());
        // The limit comes from the handler and is in hours: 12 typed becomes 8.00, and 8 x 60
        // gives 480 minutes.
        f.column->OnGetMaxValue = [](QObject *, double &value) { value = 8; };
        auto editor = f.edit("60");
        editor->SetEditText(QString());
        typeText(editor->Widget(), "12");
        editor->ValidateEdit();
        EXPECT_EQ(editor->EditText(), "8.00");
        EXPECT_EQ(editor->Text(), "480");
    }
    {
        HourSpinFixture f(dotLocale());
        auto editor = f.edit("60");
        // One step up adds the increment, 1.00 + 0.25, and both the text and the minutes follow at
        // once, without a call to ValidateEdit.
        sendKey(editor->Widget(), Qt::Key_Up);
        EXPECT_EQ(editor->EditText(), "1.25");
        EXPECT_EQ(editor->Text(), "75");
    }
    {
        HourSpinFixture f(dotLocale());
        auto editor = f.edit("50");
        editor->SetEditText("abc");
        EXPECT_EQ(editor->Text(), "50"); // no number: the stored minutes come back
    }
    // Hours whose minutes pass 64 bits, or that the editor cannot write back with its 15 digits,
    // are refused with the editor open, never wrapped to a negative number or dropped.
    const char *none = nullptr;
    // A null second value marks a text that must be refused. It needs a typed pointer, as a bare
    // nullptr would give the pairs different types and the list could not be deduced.
    // 922337203685477 has 15 digits and is accepted. 153722867280912930 x 60 still fits 64 bits
    // but has 18 digits, and one hour more passes the limit as well.
    for (const auto &[typed, minutes] :
         {std::pair{"922337203685477", "55340232221128620"},
          std::pair{"-922337203685477", "-55340232221128620"}, std::pair{"153722867280912930", none},
          std::pair{"153722867280912931", none}, std::pair{"1e20", none}, std::pair{"-1e20", none},
          std::pair{"abc", none}}) {
        HourSpinFixture f(dotLocale());
        auto editor = f.edit("50");
        editor->SetEditText(typed);
        EXPECT_EQ(editor->ValidateEdit(), minutes != nullptr) << typed;
        // An accepted text is judged by its minutes, a refused one by its edit text, which must
        // stay exactly as entered so the user can correct it.
        EXPECT_EQ(minutes ? editor->Text() : editor->EditText(), minutes ? minutes : typed);
    }
}

// Two neighbouring columns show one caption between them: the regular one draws the first half
// against its right edge, the special one the second half against its left edge. A normal column
// leaves done false, so the standard header is drawn instead.
TEST(HourSpinColumn, RegularAndSpecialHeadersShareOneCaption)
{
    // Six equal letters make both halves equally wide, so one measured width serves for either
    // column type.
    const QString caption = "WWWWWW";
    struct Case {
        THourColumnType type;
        bool drawsOwnHeader;
    } cases[] = {{htNormal, false}, {htRegular, true}, {htSpecial, true}};
    for (const Case &c : cases) {
        HourSpinFixture f(dotLocale());
        f.column->Caption = caption;
        f.column->HourColumnType = c.type;
        f.column->Loaded();
        QImage image(100, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bool done = false;
        f.column->OnCustomDrawColumnHeader(f.column, painter, image.rect(), caption, done);
        // Painting has to end before the pixels are read, and it has to end ahead of the continue
        // below as well.
        painter.end();
        EXPECT_EQ(done, c.drawsOwnHeader) << int(c.type);
        if (!done)
            continue;
        const QColor text = f.tree.palette().color(QPalette::ButtonText);
        // The split between the counters is the left end of a half caption set against the right
        // edge, moved one pixel further left as tolerance. Only pixels of exactly the text colour
        // count, so blended glyph edges are ignored, and the loop bounds keep the border rows and
        // the shadow line out.
        const int half = QFontMetrics(f.tree.font()).horizontalAdvance(caption.left(3));
        int left = 0, right = 0;
        for (int y = 2; y < 17; ++y)
            for (int x = 1; x < 98; ++x)
                if (image.pixelColor(x, y) == text)
                    ++(x < 100 - half - 1 ? left : right);
        if (c.type == htRegular) {
            EXPECT_EQ(left, 0);
            EXPECT_GT(right, 0); // the first half ends at the right edge
        } else {
            EXPECT_GT(left, 0); // the second half starts at the left edge
        }
        // The shadow line one pixel above the bottom edge runs across the whole header.
        const QColor line = image.pixelColor(5, 18);
        EXPECT_NE(line, image.pixelColor(5, 19));
        EXPECT_EQ(image.pixelColor(95, 18), line);
    }
}
