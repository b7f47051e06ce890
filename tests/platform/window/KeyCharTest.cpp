/*
 * Checks how single key presses are turned into characters, handed on to a parent or refused. The
 * helper functions run on key events built by hand, where the return value and the event's
 * accepted flag must agree on who has dealt with the key. An in-place editor inside a counting
 * parent then shows the same rule with Qt's own event delivery. The last test covers a validator
 * that limits text by its UTF-8 length.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/controls/Utf8LimitValidator.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/window/KeyChar.h"
#include "tests/support/TestSupport.h"

#include <QTest>

namespace
{

// The step gets the character by reference, and a change to it is what marks the key as eaten. 'a'
// turned into 'b' types 'b'; turned into null or QChar(8) it is eaten and nothing is typed, while
// a carriage return is still typed. Enter hands over '\r' even when the event has no text.
TEST(KeyPressChar, HandsTheTypedCharacterToTheStepAndTypesWhatItReplacesItWith)
{
    // Null cannot mean "left alone", because a step that sets null swallows the character; a
    // character that no row types is used instead.
    const QChar leave = QLatin1Char('-');
    const struct {
        const char *name;
        int key;
        QString text;
        QChar stepGives; // '-': the step leaves the character
        QChar handed;    // what the step is given; null: the step is not called
        bool eaten;
        QChar typed; // what goes to type; null: nothing
    } cases[] = {
        {"letter left", Qt::Key_A, "a", leave, 'a', false, QChar()},
        {"letter replaced", Qt::Key_A, "a", 'b', 'a', true, 'b'},
        {"letter swallowed", Qt::Key_A, "a", QChar(), 'a', true, QChar()},
        {"replaced by a control character", Qt::Key_A, "a", QChar(8), 'a', true, QChar()},
        {"letter replaced by a carriage return", Qt::Key_A, "a", '\r', 'a', true, '\r'},
        {"return is a carriage return", Qt::Key_Return, "\r", leave, '\r', false, QChar()},
        {"enter is a carriage return", Qt::Key_Enter, "", 'x', '\r', true, 'x'},
        {"no text: step not called", Qt::Key_Left, "", 'x', QChar(), false, QChar()},
        {"two characters: step not called", Qt::Key_unknown, "ab", 'x', QChar(), false, QChar()},
    };
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        // A new QKeyEvent starts out accepted. Clearing the flag means that only KeyPressChar can
        // have set it by the time it is checked.
        event.ignore();
        QChar handed;
        QChar typed;
        const bool eaten = KeyPressChar(
            event,
            [&](QChar &ch) {
                handed = ch;
                if (c.stepGives != leave)
                    ch = c.stepGives;
            },
            [&](QChar ch) { typed = ch; });
        EXPECT_EQ(handed, c.handed) << c.name;
        EXPECT_EQ(eaten, c.eaten) << c.name;
        EXPECT_EQ(event.isAccepted(), c.eaten) << c.name;
        EXPECT_EQ(typed, c.typed) << c.name;
    }
}

TEST(IsReturnOrEnter, TellsTheTwoPostingKeysFromTheirNeighbours)
{
    const struct {
        int key;
        bool posts;
    } cases[] = {
        {Qt::Key_Return, true},
        {Qt::Key_Enter, true},
        {Qt::Key_Backspace, false}, // the key code just below Return
        {Qt::Key_Insert, false},    // the key code just above Enter
        {Qt::Key_Escape, false},
        {Qt::Key_Tab, false},
        {Qt::Key_Space, false},
        {'\r', false}, // the character, not the key
        {0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsReturnOrEnter(c.key), c.posts) << c.key;
}

TEST(PassEditKeyToList, LeavesReturnEnterAndEscapeToTheList)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool passed;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true}, {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, true}, {Qt::Key_Return, Qt::ShiftModifier, true},
        {Qt::Key_Tab, Qt::NoModifier, false},   {Qt::Key_Space, Qt::NoModifier, false},
        {Qt::Key_F2, Qt::NoModifier, false},    {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // Set beforehand so that a cleared flag must come from the function. Qt offers an ignored
        // key to the parent widget, which is how the list gets it.
        event.accept();
        EXPECT_EQ(PassEditKeyToList(event), c.passed) << c.key;
        EXPECT_EQ(event.isAccepted(), !c.passed) << c.key;
    }
}

// A parent that counts the keys its child editor leaves to it.
class KeyCountingParent : public QWidget
{
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
};

TEST(PassEditKeyToList, TheInplaceLineEditHandsTheKeysOnAndTypesTheRest)
{
    KeyCountingParent parent;
    auto *edit = new TdxInplaceLineEdit(&parent);
    int handed = 0;
    // Returning false leaves the key to the editor, so "a" is counted here and typed as well.
    edit->OnKey = [&handed](QKeyEvent *) {
        ++handed;
        return false;
    };
    parent.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape}));
    EXPECT_EQ(handed, 1); // the keys left to the list never reach the editor's own step
}

TEST(Utf8LimitValidator, ReadsTheLimitAndQuietFlagAtEachCheck)
{
    testsupport::BeepCounter beeps;
    int limit = 3;
    bool quiet = false;
    // The validator keeps hold of both variables rather than their values, so the later
    // assignments take effect without a new validator. Both must outlive it.
    Utf8LimitValidator validator(nullptr, limit, &quiet);
    int pos = 0;
    QString twoBytes = QStringLiteral("a\u00e9"); // 3 bytes
    QString fourBytes = QStringLiteral("ab\u00e9");
    EXPECT_EQ(validator.validate(twoBytes, pos), QValidator::Acceptable);
    // One byte each for "a" and "b" and two for the accented letter make 4, over the limit of 3.
    // The quiet flag only silences the beep; the text is still refused.
    EXPECT_EQ(validator.validate(fourBytes, pos), QValidator::Invalid);
    EXPECT_EQ(beeps.count, 1);
    quiet = true;
    EXPECT_EQ(validator.validate(fourBytes, pos), QValidator::Invalid);
    EXPECT_EQ(beeps.count, 1);
    limit = 0; // no limit
    EXPECT_EQ(validator.validate(fourBytes, pos), QValidator::Acceptable);
}

} // namespace
