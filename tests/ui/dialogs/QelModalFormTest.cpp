/*
 * Checks how a modal form finds its default and cancel buttons among its children and routes
 * closing, Escape and Return to them. A fixture logs the button clicks, so a test can tell a
 * result that came through a button from one the form gave by itself. The script that acts on the
 * form is always queued before ShowModal, which blocks until the form closes. The remembered
 * buttons are valid only during a show, unless FindDialogButtons is called directly.
 */
#include "platform/window/DialogScreenFit.h"
#include "platform/window/DialogScript.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/dialogs/QelModalFormUnit.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// A modal form with an OK button and a Cancel button whose clicks are logged.
struct TFormFixture {
    // Must stay the first member: the initialisers of the two buttons take its address, and as
    // their parent it also deletes them.
    TQelModalForm form;
    TQelButton *ok = new TQelButton(&form);
    TQelButton *cancel = new TQelButton(&form);
    QStringList clicks;

    TFormFixture()
    {
        ok->setObjectName("ok");
        ok->Default = true;
        cancel->setObjectName("cancel");
        cancel->Cancel = true;
        // OK only logs and leaves the form open. A test that wants it to close the form connects a
        // further slot.
        QObject::connect(ok, &QPushButton::clicked, [this] { clicks << "ok"; });
        QObject::connect(cancel, &QPushButton::clicked, [this] {
            clicks << "cancel";
            form.done(QVNDialogs::mrCancel);
        });
    }
    // Shows the form and closes it through its window's close box.
    int showAndClose()
    {
        TDialogScript script;
        script.Interact([](QDialog &d) { d.close(); });
        return form.ShowModal();
    }
};

TEST(TQelModalForm, ClosingTheWindowClicksTheCancelButton)
{
    TFormFixture f;
    // The result alone proves little, as a form without a usable Cancel button gives mrCancel too.
    // The log shows that the button was clicked.
    EXPECT_EQ(f.showAndClose(), QVNDialogs::mrCancel);
    EXPECT_EQ(f.clicks, QStringList{"cancel"});
    // Forgotten once the show is over.
    EXPECT_EQ(f.form.CancelButton(), nullptr);
    EXPECT_EQ(f.form.DefaultButton(), nullptr);
}

TEST(TQelModalForm, AHiddenOrDisabledCancelButtonIsNotClicked)
{
    // With the button out of reach the form must still close with mrCancel, but without a logged
    // click.
    for (bool hide : {true, false}) {
        TFormFixture f;
        if (hide)
            f.cancel->hide();
        else
            f.cancel->setEnabled(false);
        EXPECT_EQ(f.showAndClose(), QVNDialogs::mrCancel) << hide;
        EXPECT_TRUE(f.clicks.isEmpty()) << hide;
    }
}

TEST(TQelModalForm, TheLaterOfTwoButtonsIsRemembered)
{
    TFormFixture f;
    auto *second = new TQelButton(&f.form);
    second->Default = true;
    second->Cancel = true;
    // Made last and marked as default, so a search that went below the direct children would end
    // with this button instead of second.
    auto *nested = new TQelButton(new QWidget(&f.form)); // not a direct child
    nested->Default = true;
    // Called directly, so the choice can be checked without showing the form.
    f.form.FindDialogButtons();
    EXPECT_EQ(f.form.DefaultButton(), second);
    EXPECT_EQ(f.form.CancelButton(), second);
    // Enter presses the remembered default button while the form is shown.
    bool pressedByEnter = false;
    TDialogScript script;
    script.Interact([&](QDialog &d) {
        // No key is sent. The test reads Qt's own default flag, which decides the button Return
        // presses, and it reads it during the show.
        pressedByEnter = second->isDefault();
        d.close();
    });
    f.form.ShowModal();
    EXPECT_TRUE(pressedByEnter);
}

TEST(TQelModalForm, EscapeClicksTheCancelButtonAsClosingDoes)
{
    const struct {
        const char *name;
        bool cancelShown;
        QStringList clicks;
    } cases[] = {
        {"a Cancel button", true, {"cancel"}},
        {"a hidden Cancel button", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFormFixture f;
        f.cancel->setVisible(c.cancelShown);
        auto *field = new TQelEdit(&f.form);
        TDialogScript script;
        script.Interact([&](QDialog &) {
            // The key goes to a focused edit, not to the form, so it has to get from the edit to
            // the Cancel button.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
        });
        EXPECT_EQ(f.form.ShowModal(), QVNDialogs::mrCancel);
        EXPECT_EQ(f.clicks, c.clicks);
    }
}

TEST(TQelModalForm, ReturnInAnEditPressesTheDefaultButtonUnlessTheEditTookIt)
{
    for (bool editTakesIt : {false, true}) {
        SCOPED_TRACE(editTakesIt);
        TFormFixture f;
        // Runs besides the fixture's logging slot, so OK now also closes the form.
        QObject::connect(f.ok, &QPushButton::clicked, [&f] { f.form.done(QVNDialogs::mrOk); });
        auto *field = new TQelEdit(&f.form);
        int handled = 0;
        if (editTakesIt)
            field->OnKeyPress = [&](QObject *, QChar &key) {
                // Return reaches OnKeyPress as a carriage return. Clearing the character passed by
                // reference marks the key as taken, and the default button must then stay
                // unpressed.
                if (key == QLatin1Char('\r'))
                    ++handled;
                key = QChar();
            };
        TDialogScript script;
        script.Interact([&](QDialog &d) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            // Closes the form if the key did not, which is the expected course when the edit took
            // Return. The visibility test keeps a result already set by OK from being overwritten.
            if (d.isVisible())
                d.reject();
        });
        const int result = f.form.ShowModal();
        EXPECT_EQ(result, editTakesIt ? QDialog::Rejected : QVNDialogs::mrOk);
        EXPECT_EQ(f.clicks, editTakesIt ? QStringList() : QStringList{"ok"});
        EXPECT_EQ(handled, editTakesIt ? 1 : 0);
    }
}

TEST(TQelModalForm, RightToLeftJustifiesLeftLabelsToTheRight)
{
    TFormFixture f;
    auto *left = new TQelLabel(&f.form);
    auto *centred = new TQelLabel(&f.form);
    centred->SetAlignment(taCenter);
    // Set after the labels were made, so the change of alignment has to come from showing the
    // form. The direction is application-wide and must be put back for the tests that follow.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    f.showAndClose();
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Read after the direction was restored: the new alignment stays on the label. Centred text
    // has no side to swap.
    EXPECT_EQ(left->Alignment(), taRightJustify);
    EXPECT_EQ(centred->Alignment(), taCenter);
}

} // namespace

// A form taller than its screen scrolls its controls; its default and cancel buttons still work,
// also when it shows again.
TEST(TQelModalForm, AFormTallerThanItsScreenKeepsItsDefaultAndCancelButtons)
{
    TFormFixture f;
    auto *layout = new QVBoxLayout(&f.form);
    auto *tall = new QWidget(&f.form);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Derived from the real screen, so the form is too tall by at least 100 pixels on whatever
    // display runs the test.
    tall->setMinimumHeight(room.height() + 100);
    layout->addWidget(tall);
    layout->addWidget(f.ok);
    layout->addWidget(f.cancel);
    // Both rounds use the same form. The second show proves that the buttons are found again after
    // the first one has ended.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        f.clicks.clear();
        bool found = false;
        TDialogScript script;
        script.Interact([&](QDialog &d) {
            EXPECT_TRUE(room.contains(d.frameGeometry()));
            EXPECT_NE(DialogContent(d), &d) << "the controls scroll";
            // Has to be read inside the script, since the form forgets both buttons when the show
            // is over.
            found = f.form.DefaultButton() == f.ok && f.form.CancelButton() == f.cancel;
            if (key == Qt::Key_Return)
                f.ok->setFocus();
            QTest::keyClick(&d, key);
            // OK only logs in this fixture, so after Return the form is still open and has to be
            // closed here.
            if (d.isVisible())
                d.reject();
        });
        f.form.ShowModal();
        EXPECT_TRUE(found);
        EXPECT_EQ(f.clicks, QStringList{key == Qt::Key_Escape ? "cancel" : "ok"});
    }
}
