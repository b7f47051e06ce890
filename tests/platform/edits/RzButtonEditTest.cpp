/*
 * Checks which events an edit with a built-in button reports, and in what order. ButtonEditForm
 * puts the edit below a second field in an active window, and its handlers append to one string
 * list. The tests move the focus, press keys or click the button and then compare the whole list,
 * so an extra event fails just as a missing one does.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/edits/RzButtonEdit.h"

namespace
{

struct ButtonEditForm {
    QWidget window;
    TRzButtonEdit *edit;
    QLineEdit *other;
    QStringList events;

    ButtonEditForm()
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        edit = new TRzButtonEdit(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        edit->OnEnter = [this](QObject *) { events << "enter"; };
        edit->OnExit = [this](QObject *) { events << "exit"; };
        edit->OnChange = [this](QObject *) { events << "change:" + edit->text(); };
        edit->OnButtonClick = [this](QObject *) { events << "button"; };
        window.show();
        window.activateWindow();
        // Focus events depend on an active window, hence the wait. The focus then starts on the
        // other field and the list is emptied, so a test sees just what it causes itself.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        events.clear();
    }
};

TEST(RzButtonEdit, EnterAndExitFollowTheFocusAmongTheWindowsControls)
{
    ButtonEditForm form;
    form.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.events, QStringList{"enter"});

    // Losing and getting back the window's activation, or a popup, is not leaving the edit.
    QFocusEvent windowOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QFocusEvent windowIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QFocusEvent popupIn(QEvent::FocusIn, Qt::PopupFocusReason);
    // Sent directly, these events leave the real focus on the edit, so the setFocus below still
    // causes a true exit.
    for (QFocusEvent *e : {&windowOut, &windowIn, &popupOut, &popupIn})
        QCoreApplication::sendEvent(form.edit, e);
    EXPECT_EQ(form.events, QStringList{"enter"});

    form.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form.events, (QStringList{"enter", "exit"}));
}

TEST(RzButtonEdit, KeyEditCanBeSwitchedOffButTheButtonStillWorks)
{
    ButtonEditForm form;
    form.edit->setText("abc");
    form.edit->setFocus(Qt::TabFocusReason);
    form.events.clear();
    form.edit->AllowKeyEdit = false;
    // With the cursor after c, a Backspace that got through would leave ab.
    form.edit->setCursorPosition(3);
    QTest::keyClicks(form.edit, "xy");
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    EXPECT_EQ(form.edit->text(), "abc");
    QTest::mouseClick(form.edit->Button(), Qt::LeftButton);
    EXPECT_EQ(form.events, QStringList{"button"});

    form.edit->AllowKeyEdit = true;
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    form.edit->setText("code");
    EXPECT_EQ(form.events, (QStringList{"button", "change:ab", "change:code"}));

    form.edit->SetButtonVisible(false);
    EXPECT_FALSE(form.edit->Button()->isVisible());
    // The right margin is the room kept for the button, so it is 0 while the button is hidden.
    EXPECT_EQ(form.edit->textMargins().right(), 0);
    form.edit->SetButtonVisible(true);
    EXPECT_TRUE(form.edit->Button()->isVisible());
    EXPECT_GT(form.edit->textMargins().right(), 0);
}

} // namespace
