/*
 * Checks the one-line edit and the memo in use: byte limits for typed, pasted and assigned text,
 * Enter and Tab, the first click, hover tracking and the frame. Tests that need focus put the
 * control into a shown window and send it real key, mouse and clipboard input, while plain
 * property tests use a bare control. Limits count UTF-8 bytes, and a memo's line break counts as
 * two. The tests watch the text, the beeps and the change events together, since a refused key
 * should beep without a change, while a cut paste gives one beep and one change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "platform/base/UTF8Utils.h"
#include "platform/window/MessageBeep.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/PasswordMaskCases.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelEdits.h"

namespace
{

// One QChar but two bytes in UTF-8, so it tells a limit in bytes from a limit in characters.
const QString eAcute = QStringLiteral("\u00e9");

// A shown window with the control under test (and a second edit to take the focus).
template <class Control> class Window
{
public:
    // Exposure and focus arrive asynchronously, so both are waited for before a test sends keys.
    // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
    // constructor.
    Window()
    {
        form = std::make_unique<QWidget>();
        form->setObjectName("form");
        auto *layout = new QVBoxLayout(form.get());
        control = new Control(form.get());
        control->setObjectName("control");
        next = new TQelEdit(form.get());
        next->setObjectName("next");
        layout->addWidget(control);
        layout->addWidget(next);
        form->resize(300, 200);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        control->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return control->hasFocus(); }));
    }
    // Owns both controls through the Qt parent, which is why the pointers below are plain. A test
    // may delete the control itself, since a deleted child leaves its parent.
    std::unique_ptr<QWidget> form;
    Control *control = nullptr;
    TQelEdit *next = nullptr;
};

void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Qt::Key uses the upper case codes for the letters A to Z. The character that gets typed
        // comes from the text argument and keeps its case.
        const Qt::Key key = c == eAcute.at(0) ? Qt::Key_Eacute : Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

void moveOver(QWidget *w, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Goes through the application's clipboard and Ctrl+V, so the control's own paste path runs. The
// old clipboard content is lost.
void paste(QWidget *w, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// ---- one-line edit

TEST(QelEditTest, NewEditCarriesTheKeyedDefaultsAndItsOwnFrame)
{
    TQelEdit edit;
    EXPECT_EQ(edit.QelKey, "");
    EXPECT_EQ(edit.QelBroker, pebNONE);
    EXPECT_EQ(edit.MaxLength(), 0);
    EXPECT_FALSE(edit.DisabledOnCheckOut);
    EXPECT_FALSE(edit.TabOnEnter);
    const std::vector<int> bytes = {edit.SecureReadByte1,  edit.SecureReadByte2, edit.SecureWriteByte3,
                                    edit.SecureWriteByte4, edit.SecureReadByte5, edit.SecureWriteByte6,
                                    edit.SecureWriteByte7, edit.SecureWriteByte8};
    EXPECT_EQ(bytes, (std::vector<int>{soB1_NONE, soB2_NonSecureData, soB3_NONE, soB4_NonSecureData,
                                       soB5_NONE, soB6_NONE, soB7_NONE, soB8_NONE}));

    edit.SecurID = 42;
    // The cast through QWidget hides the static type, so the interface has to be found at run
    // time, as by code that knows only the widget.
    auto *data = dynamic_cast<IQelDataControl *>(static_cast<QWidget *>(&edit));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSecurID(), 42);
    EXPECT_NE(dynamic_cast<IDragTarget *>(static_cast<QWidget *>(&edit)), nullptr);

    const TFrameSettings &f = edit.FrameLook();
    EXPECT_EQ(f.FrameStyle, fsStatus);
    EXPECT_EQ(f.FrameFlatStyle, fsGroove);
    EXPECT_EQ(f.FrameFocusStyle, fsLowered);
    EXPECT_TRUE(f.FrameVisible);
    EXPECT_EQ(f.FrameColor, FrameColorBtnShadow);
    EXPECT_EQ(f.FrameSides, sdAllSides);
    // The look matches the shared settings, but the edit draws its own frame and is not on the
    // shared controller's list.
    EXPECT_FALSE(QelFrameController().HasControl(&edit));
}

TEST(QelEditTest, WithoutMaxLengthNoLengthTestApplies)
{
    // Longer than the 32767 characters that a QLineEdit allows by default, so a MaxLength of 0
    // really has to lift that limit too.
    const QString loaded(40000, QLatin1Char('x'));
    Window<TQelEdit> w;
    testsupport::BeepCounter beeps;
    w.control->setText(loaded);
    EXPECT_EQ(w.control->text(), loaded);
    w.control->end(false);
    QTest::keyClicks(w.control, "yz");
    EXPECT_EQ(w.control->text(), loaded + "yz");
    w.control->clear();
    paste(w.control, loaded + loaded);
    EXPECT_EQ(w.control->text().size(), 80000);
    EXPECT_EQ(beeps.count, 0);

    // A limit above the line edit's own default still counts bytes only.
    w.control->SetMaxLength(40001);
    w.control->setText(loaded);
    // 40000 letters are 40000 bytes. The a brings them to the limit of 40001, and the b is refused
    // with the one beep.
    QTest::keyClicks(w.control, "ab");
    EXPECT_EQ(w.control->text(), loaded + "a");
    EXPECT_EQ(beeps.count, 1);
}

struct TypingCase {
    const char *name;
    int maxLength;
    QString start;
    // A selStart of -1 means no selection, with the caret at the end.
    int selStart, selLength;
    QString typed;
    QString expected;
    int beeps;
};

TEST(QelEditTest, TypedCharactersAreRefusedWithABeepWhenTheirBytesPassTheLimit)
{
    const QString nine = QStringLiteral("abcdefghi");
    // With a limit of 5, abcd plus e-acute would need 4 + 2 = 6 bytes and is refused. Over two
    // selected letters of abcde it needs 5 - 2 + 2 = 5 and fits, so the selection has to be
    // subtracted before the test.
    const TypingCase cases[] = {
        {"e-acute needs six bytes after four letters", 5, "abcd", -1, 0, eAcute, "abcd", 1},
        {"a plain letter fits after four letters", 5, "abcd", -1, 0, "e", "abcde", 0},
        {"e-acute replaces two selected letters", 5, "abcde", 1, 2, eAcute, "a" + eAcute + "de", 0},
        {"a full edit refuses a letter", 5, "abcde", -1, 0, "f", "abcde", 1},
        {"two e-acute fill four bytes, the third is refused", 5, "", -1, 0, eAcute + eAcute + eAcute,
         eAcute + eAcute, 1},
        {"no limit", 0, nine, -1, 0, eAcute + eAcute, nine + eAcute + eAcute, 0},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        Window<TQelEdit> w;
        w.control->SetMaxLength(c.maxLength);
        w.control->setText(c.start);
        if (c.selStart >= 0)
            w.control->setSelection(c.selStart, c.selLength);
        else
            w.control->end(false);
        // Beeps and changes are watched only from here on, so the text set as the start does not
        // count.
        testsupport::BeepCounter beeps;
        int changes = 0;
        w.control->OnChange = [&](QObject *) { ++changes; };
        typeText(w.control, c.typed);
        EXPECT_EQ(w.control->text(), c.expected);
        EXPECT_EQ(beeps.count, c.beeps);
        // A refused key never reaches the text: no change at all.
        EXPECT_EQ(changes, int(c.typed.size()) - c.beeps);
        // The type of the last beep is only looked at in cases where a beep is expected.
        if (c.beeps) {
            EXPECT_EQ(beeps.lastType, 0);
        }
    }
}

TEST(QelEditTest, ControlKeysStillWorkInAFullEdit)
{
    Window<TQelEdit> w;
    w.control->SetMaxLength(3);
    w.control->setText("abc");
    testsupport::BeepCounter beeps;
    // Backspace and Home must not be tested as typed text, or a full edit could no longer be
    // corrected. After the Backspace one byte is free, and the x takes it.
    QTest::keyClick(w.control, Qt::Key_Backspace);
    EXPECT_EQ(w.control->text(), "ab");
    QTest::keyClick(w.control, Qt::Key_Home);
    typeText(w.control, "x");
    EXPECT_EQ(w.control->text(), "xab");
    EXPECT_EQ(beeps.count, 0);
}

// Used by the paste tests of the edit and of the memo, both with a limit of 5 bytes.
struct ChangeCase {
    const char *name;
    QString pasted;
    QString expected;
};

TEST(QelEditTest, PastedTextIsCutToTheLongestBeginningThatFits)
{
    // Three e-acute need 6 bytes. A cut at byte 5 would split the third, so only two stay, with 4
    // bytes. In the mixed case ab and one e-acute make 4, and the second would make 6.
    const ChangeCase cases[] = {
        {"eight letters keep five", "abcdefgh", "abcde"},
        {"never half a character", eAcute + eAcute + eAcute, eAcute + eAcute},
        {"mixed", "ab" + eAcute + eAcute, "ab" + eAcute},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Window<TQelEdit> w;
        w.control->SetMaxLength(5);
        QStringList changes;
        // Stores the text at the moment of the event, so a report made before the cut would show
        // up with the full text.
        w.control->OnChange = [&](QObject *sender) {
            EXPECT_EQ(sender, w.control);
            changes.append(w.control->text());
        };
        testsupport::BeepCounter beeps;
        paste(w.control, c.pasted);
        EXPECT_EQ(w.control->text(), c.expected);
        EXPECT_EQ(beeps.count, 1);
        // One change is reported, with the cut text; the caret goes back to where it was before.
        EXPECT_EQ(changes, QStringList{c.expected});
        // The edit was empty before the paste, so the remembered caret is 0 and not the end of the
        // new text.
        EXPECT_EQ(w.control->cursorPosition(), 0);
        EXPECT_FALSE(w.control->hasSelectedText());
    }
}

TEST(QelEditTest, AfterACutTheSelectionOfTheLastAcceptedChangeComesBack)
{
    Window<TQelEdit> w;
    w.control->SetMaxLength(6);
    typeText(w.control, "abc");
    w.control->setSelection(1, 1); // no text change: the remembered range stays (3, 3)
    testsupport::BeepCounter beeps;
    // Replacing the b gives awxyzqc with 7 bytes, which is cut to 6. The caret goes to 3, where it
    // stood after the last accepted change, and not to the selection at 1.
    paste(w.control, "wxyzq");
    EXPECT_EQ(w.control->text(), "awxyzq");
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(w.control->cursorPosition(), 3);
}

TEST(QelEditTest, TextSetByTheProgramIsCutUnlessTheFormIsLoadingOrThereIsNoLimit)
{
    TQelEdit edit;
    testsupport::BeepCounter beeps;
    edit.setText("0123456789");
    EXPECT_EQ(edit.text(), "0123456789");

    edit.SetMaxLength(4);
    // While loading, the text is taken whole and without a beep, even above the limit. The limit
    // applies again to the first text set afterwards.
    edit.SetLoading(true);
    edit.setText("abcdefgh");
    EXPECT_EQ(edit.text(), "abcdefgh");
    EXPECT_EQ(beeps.count, 0);

    edit.SetLoading(false);
    edit.setText("ijklmnop");
    EXPECT_EQ(edit.text(), "ijkl");
    EXPECT_EQ(beeps.count, 1);
}

TEST(QelEditTest, EnterReachesOnKeyPressAndIsDroppedUnlessItMovesOnAsTab)
{
    Window<TQelEdit> w;
    w.control->setText("abc");
    QList<QChar> pressed;
    // The key comes by reference, so the control can use the same variable to hand over a dropped
    // key as a null character.
    w.control->OnKeyPress = [&](QObject *, QChar &key) { pressed.append(key); };
    int returns = 0;
    QObject::connect(w.control, &QLineEdit::returnPressed, [&] { ++returns; });

    QTest::keyClick(w.control, Qt::Key_Return);
    // Once with Enter, then the platform's own raise with the dropped key.
    EXPECT_EQ(pressed, (QList<QChar>{QLatin1Char('\r'), QChar()}));
    // The line edit's own returnPressed must stay silent, so a form cannot rely on it here.
    EXPECT_EQ(returns, 0);
    EXPECT_TRUE(w.control->hasFocus());
    EXPECT_EQ(w.control->text(), "abc");

    pressed.clear();
    w.control->TabOnEnter = true;
    QTest::keyClick(w.control, Qt::Key_Return);
    // With TabOnEnter the key is turned into a focus move before OnKeyPress would be raised.
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.next->hasFocus(); }));
}

TEST(QelEditTest, TabMovesTheFocusOn)
{
    Window<TQelEdit> w;
    w.control->setText("abc");
    QTest::keyClick(w.control, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.next->hasFocus(); }));
    EXPECT_EQ(w.control->text(), "abc");
}

TEST(QelEditTest, TheFirstClickAfterEnteringSelectsTheWholeText)
{
    Window<TQelEdit> w;
    w.next->setText("some text");
    int clicks = 0;
    // The click event runs while nothing is selected yet; the selection follows after the handler
    // returns.
    w.next->OnClick = [&](QObject *) {
        ++clicks;
        EXPECT_FALSE(w.next->hasSelectedText()); // the click event comes first
    };
    QTest::mouseClick(w.next, Qt::LeftButton, {}, QPoint(10, w.next->height() / 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.next->selectedText(), "some text");

    // A second click is a plain click again.
    QTest::mouseClick(w.next, Qt::LeftButton, {}, QPoint(10, w.next->height() / 2));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(w.next->hasSelectedText());

    // Leaving and entering arms it again.
    w.control->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.control->hasFocus(); }));
    QTest::mouseClick(w.next, Qt::LeftButton, {}, QPoint(10, w.next->height() / 2));
    EXPECT_EQ(w.next->selectedText(), "some text");
}

TEST(QelEditTest, MatchesMaskTestsLettersDigitsAndSemicolonsByPosition)
{
    TQelEdit edit;
    // One edit serves all cases, so each text has to replace the one before it completely.
    for (const PasswordMaskCase &c : PasswordMaskCases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.text);
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.MatchesMask(QString::fromUtf8(c.mask)), c.matches);
    }
}

TEST(QelEditTest, HoverTrackingFollowsThePlugInFlagAndEndsWithTheEdit)
{
    // The flag belongs to the whole application, so its value is kept and put back at the end. The
    // blocks destroy each window before the flag changes again.
    const bool saved = AppFormX.PlugIn;
    AppFormX.PlugIn = true;
    {
        Window<TQelEdit> w;
        moveOver(w.control, QPoint(5, 5));
        EXPECT_EQ(HoverTrackedControl(), w.control);
        // Deleting only the control, with its window still open, shows that the edit ends the
        // tracking itself.
        delete w.control;
        EXPECT_EQ(HoverTrackedControl(), nullptr);
        EXPECT_FALSE(HoverHookInstalled());
    }
    AppFormX.PlugIn = false;
    {
        Window<TQelEdit> w;
        moveOver(w.control, QPoint(5, 5));
        moveOver(w.control, QPoint(8, 6));
        EXPECT_EQ(HoverTrackedControl(), nullptr);
        EXPECT_FALSE(HoverHookInstalled());
    }
    AppFormX.PlugIn = saved;
}

// ---- memo

TEST(QelMemoTest, NewMemoCarriesTheKeyedPropertiesAndItsOwnFrame)
{
    TQelMemo memo;
    EXPECT_EQ(memo.QelKey, "");
    EXPECT_EQ(memo.MaxLength(), 0);
    memo.SecurID = 7;
    auto *data = dynamic_cast<IQelDataControl *>(static_cast<QWidget *>(&memo));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSecurID(), 7);
    EXPECT_NE(dynamic_cast<IDragTarget *>(static_cast<QWidget *>(&memo)), nullptr);
    EXPECT_EQ(memo.FrameLook().FrameStyle, fsStatus);
    EXPECT_EQ(memo.FrameLook().FrameFlatStyle, fsGroove);
    EXPECT_EQ(memo.FrameLook().FrameFocusStyle, fsLowered);
    EXPECT_TRUE(memo.FrameLook().FrameVisible);
    EXPECT_FALSE(QelFrameController().HasControl(&memo));

    // Lines wrap at the window edge whatever WordWrap says.
    memo.SetWordWrap(false);
    EXPECT_FALSE(memo.WordWrap());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Tab and Shift+Tab move on from a memo and type nothing; a memo that asks for tabs types them.
TEST(QelMemoTest, TabMovesTheFocusOnUnlessTheMemoWantsTabs)
{
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        Window<TQelMemo> w;
        EXPECT_FALSE(w.control->WantTabs());
        w.control->SetText("ab");
        w.control->moveCursor(QTextCursor::End);
        QTest::keyClick(w.control, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(w.control->Text(), "ab");
        // Checks only that the memo lost the focus, so the same wait serves both directions.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.control->hasFocus(); }));
    }
    Window<TQelMemo> w;
    w.control->SetWantTabs(true);
    w.control->SetText("ab");
    w.control->moveCursor(QTextCursor::End);
    QTest::keyClick(w.control, Qt::Key_Tab);
    EXPECT_EQ(w.control->Text(), "ab\t");
    EXPECT_TRUE(w.control->hasFocus());
}

TEST(QelMemoTest, TextJoinsLinesWithCrLf)
{
    TQelMemo memo;
    // A line feed, a CR LF pair and a lone carriage return each count as one break. The three
    // breaks give four blocks, and reading gives them all back as CR LF.
    memo.SetText("ab\ncd\r\nef\rgh");
    EXPECT_EQ(memo.Text(), "ab\r\ncd\r\nef\r\ngh");
    EXPECT_EQ(memo.blockCount(), 4);
}

TEST(QelMemoTest, EnterAndTypedCharactersCountLineBreaksAsTwoBytes)
{
    // Enter adds 2 bytes, so at a limit of 10 nine letters refuse it (11) and eight take it (10).
    // The text ab, break, cd has 6 bytes: the x makes 7 and fits, and the y is refused.
    const struct {
        const char *name;
        int maxLength;
        QString start;
        QString typed; // "\r" is Enter
        QString expected;
        int beeps;
    } cases[] = {
        {"nine characters refuse Enter at ten", 10, "123456789", "\r", "123456789", 1},
        {"eight characters take Enter at ten", 10, "12345678", "\r", "12345678\r\n", 0},
        {"a line break counts two bytes", 7, "ab\r\ncd", "xy", "ab\r\ncdx", 1},
        {"e-acute after nine characters", 10, "123456789", eAcute, "123456789", 1},
        {"no limit", 0, "123456789", "\r" + eAcute, "123456789\r\n" + eAcute, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window<TQelMemo> w;
        w.control->SetMaxLength(c.maxLength);
        w.control->SetText(c.start);
        w.control->moveCursor(QTextCursor::End);
        testsupport::BeepCounter beeps;
        int changes = 0;
        w.control->OnChange = [&](QObject *) { ++changes; };
        for (QChar ch : c.typed) {
            // Enter is sent as a real Return key, since typeText would send only a character.
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(w.control, Qt::Key_Return);
            else
                typeText(w.control, QString(ch));
        }
        EXPECT_EQ(w.control->Text(), c.expected);
        EXPECT_EQ(beeps.count, c.beeps);
        EXPECT_EQ(changes, int(c.typed.size()) - c.beeps);
    }
}

TEST(QelMemoTest, TypingOverASelectionCountsOnlyWhatRemains)
{
    Window<TQelMemo> w;
    w.control->SetMaxLength(5);
    w.control->SetText("abcde");
    // The arguments are start and end, not start and length: b and c are selected. Replacing them
    // gives 5 - 2 + 2 = 5 bytes, just within the limit.
    w.control->SetSelection(1, 3);
    testsupport::BeepCounter beeps;
    typeText(w.control, eAcute);
    EXPECT_EQ(w.control->Text(), "a" + eAcute + "de");
    EXPECT_EQ(beeps.count, 0);
}

TEST(QelMemoTest, PastedTextIsCutAndNeverKeepsHalfALineBreak)
{
    // abcd with a break needs 4 + 2 = 6 bytes, so the break goes as a whole. With abc it needs
    // exactly 5 and stays, although no text follows it.
    const ChangeCase cases[] = {
        {"eight letters keep five", "abcdefgh", "abcde"},
        {"a line break that does not fit whole goes", "abcd\nefgh", "abcd"},
        {"a line break that fits stays", "abc\nefgh", "abc\r\n"},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Window<TQelMemo> w;
        w.control->SetMaxLength(5);
        int changes = 0;
        w.control->OnChange = [&](QObject *) { ++changes; };
        testsupport::BeepCounter beeps;
        paste(w.control, c.pasted);
        EXPECT_EQ(w.control->Text(), c.expected);
        EXPECT_EQ(beeps.count, 1);
        EXPECT_EQ(changes, 1);
        // Measures the result in bytes with CR LF breaks, apart from the expected text, so the
        // limit itself is checked too.
        EXPECT_LE(Utf8Length(w.control->Text()), 5);
    }
}

TEST(QelMemoTest, TextSetByTheProgramIsCutUnlessTheFormIsLoading)
{
    TQelMemo memo;
    memo.SetMaxLength(4);
    testsupport::BeepCounter beeps;
    // The loading flag has to be set before the text, since the cut happens when the text is set.
    memo.SetLoading(true);
    memo.SetText("abcdefgh");
    EXPECT_EQ(memo.Text(), "abcdefgh");
    memo.SetLoading(false);
    memo.SetText("ijklmnop");
    EXPECT_EQ(memo.Text(), "ijkl");
    EXPECT_EQ(beeps.count, 1);
}

TEST(QelMemoTest, WhileTheMainWindowIsLockedTheSizeHandlingRunsWithoutTheFrame)
{
    testsupport::ScopedFakeWindowSystem ws;
    TQelMemo memo;
    for (const bool frame : {true, false}) {
        SCOPED_TRACE(frame);
        memo.SetFrameVisible(frame);
        QList<bool> seen;
        // Records the frame state as the resize handler sees it, which can differ from the state
        // before and after the resize.
        memo.OnResize = [&](QObject *) { seen.append(memo.FrameVisible()); };

        memo.resize(200, 100);
        memo.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&memo));
        // The resize under the lock must see no frame, and the one after the unlock must see the
        // chosen value again.
        LockMainWindowUpdate(true);
        memo.resize(220, 120);
        LockMainWindowUpdate(false);
        memo.resize(240, 140);
        memo.hide();

        // Showing the memo may add resizes of its own, so the two that matter are read from the
        // end. Fewer than two entries would make the index invalid, hence ASSERT.
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen.at(seen.size() - 2), false);
        EXPECT_EQ(seen.last(), frame);
        // Hiding the frame under the lock must be temporary: afterwards the property has the value
        // that was set.
        EXPECT_EQ(memo.FrameVisible(), frame);
    }
}

} // namespace
