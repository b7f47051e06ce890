// The password-change dialog's local rules, its mask check on leaving the field, on OK and on Enter,
// and the modal wrapper and data-field loader it shares the sign-in with.
#include "tests/app/startup/LogOnFixture.h"
#include "tests/support/KeyInput.h"

#include <QLabel>
#include <QTest>

#include "app/startup/LoginNewPassword.h"
#include "broker/PasswordHash.h"
#include "broker/include/PasswordMask.h"
#include "core/QelBusyCursor.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/PasswordMaskCases.h"
#include "ui/controls/QelEdits.h"

namespace
{
using PasswordChange = LogOnFixture;
}

// The rows fix the order of the rules: a mismatch is reported before an empty password, so "" with
// "x" gives 300092, and only "" with "" reaches 300097. The user name comes last and is compared
// with its case, so "BOB" passes for the user "bob".
TEST_F(PasswordChange, CheckNewPasswordReportsTheFirstBrokenRule)
{
    const struct {
        const char *newPassword;
        const char *confirmation;
        const char *code; // nullptr: passes
    } cases[] = {
        {"abc", "abd", "300092"}, {"", "x", "300092"},     {"", "", "300097"},
        {"bob", "bob", "300098"}, {"BOB", "BOB", nullptr}, {"s3cret", "s3cret", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newPassword);
        TDialogScript script;
        if (c.code)
            script.Press("OK");
        EXPECT_EQ(CheckNewPassword(c.newPassword, c.confirmation, "bob"), c.code == nullptr);
        // A passing row expects an empty list, so a message shown beside a true result fails too.
        EXPECT_EQ(codesShown(script), c.code ? QStringList{c.code} : QStringList{});
    }
}

// Both dialogs are wide enough for their whole caption beside the title bar's icon and buttons, and
// for every text of their own.
TEST_F(PasswordChange, TheDialogsShowTheirWholeCaptionsAndTexts)
{
    TLoginNewPassword change;
    TPasswordMaskError mask(nullptr);
    // The casts give both pointers one type; a braced list of two different pointer types does not
    // compile here.
    for (QDialog *dialog : {static_cast<QDialog *>(&change), static_cast<QDialog *>(&mask)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // Widths count only once the window is shown, because its layout has placed the labels by
        // then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The caption in a title-bar face, bold and a quarter larger, beside an icon and three buttons.
        QFont bold = dialog->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.25);
        const QFontMetrics fm(bold);
        // The allowance grows with the font: at a text height of 20 pixels the dialog must be 120
        // pixels wider than its caption.
        EXPECT_GE(dialog->width(), fm.horizontalAdvance(dialog->windowTitle()) + 6 * fm.height());
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    EXPECT_EQ(change.windowTitle(), "Update Password");
}

TEST_F(PasswordChange, TheMaskIsCheckedOnLeavingTheFieldButNotTowardsCancel)
{
    for (const PasswordMaskCase &c : PasswordMaskCases) {
        SCOPED_TRACE(c.mask);
        TLoginNewPassword dialog;
        dialog.Initialize("bob", QString::fromUtf8(c.mask));
        dialog.edtNewPassword->setText(QString::fromUtf8(c.text));
        // Checking the matcher on its own first tells a wrong match from a wrong reaction to it
        // below.
        EXPECT_EQ(dialog.edtNewPassword->MatchesMask(PasswordMask), c.matches);
        TDialogScript script;
        if (!c.matches)
            script.Press("cmdOK");
        // The handler is given the control that the focus goes to, so calling it directly needs no
        // real focus change.
        dialog.edtNewPasswordExit(dialog.edtConfirmNewPassword);
        EXPECT_EQ(codesShown(script), c.matches ? QStringList{} : QStringList{"300094"});
        TDialogScript towardsCancel;
        // The text is still the same, so for a row that breaks the mask only the target can
        // explain the silence.
        dialog.edtNewPasswordExit(dialog.cmdCancel);
        EXPECT_TRUE(towardsCancel.Shown().isEmpty()) << "Cancel always works";
    }
}

TEST_F(PasswordChange, TheFieldsTakeWhatTheStoreTakes)
{
    // The limit counts UTF-8 bytes, not characters. With a limit of 10, for example, five e-acutes
    // fill it and the "a" after them is refused with one beep. That row needs an even limit: with
    // an odd one the "a" would still fit.
    const struct {
        const char *name;
        int field; // 0 old, 1 new, 2 confirmation
        QString typed;
        QString kept;
        int beeps;
    } cases[] = {
        {"a new password at the limit", 1, QString(MaxPasswordBytes, u'a'), QString(MaxPasswordBytes, u'a'),
         0},
        {"one byte past the limit", 1, QString(MaxPasswordBytes + 1, u'a'), QString(MaxPasswordBytes, u'a'),
         1},
        {"two-byte letters up to the limit", // e-acute is two bytes in UTF-8
         2, QString(MaxPasswordBytes / 2, QChar(0xE9)) + u'a', QString(MaxPasswordBytes / 2, QChar(0xE9)), 1},
        {"an old password of any length", 0, QString(200, u'x'), QString(200, u'x'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLoginNewPassword dialog;
        TQelEdit *fields[] = {dialog.edtOldPassword, dialog.edtNewPassword, dialog.edtConfirmNewPassword};
        testsupport::BeepCounter beeps;
        testsupport::typeText(fields[c.field], c.typed);
        EXPECT_EQ(fields[c.field]->text(), c.kept);
        EXPECT_EQ(beeps.count, c.beeps);
    }
    // A longer generated password could not be typed whole into the new password or its
    // confirmation.
    static_assert(passwordhash::GeneratedPasswordLength <= MaxPasswordBytes);
}

TEST_F(PasswordChange, EnterInTheOldPasswordFieldSubmitsTheChange)
{
    logOn("expired", ExpiredPassword); // refused as expired; the connection stands
    TLoginNewPassword dialog;
    dialog.Initialize("expired", "AAAAAAAA");
    dialog.edtOldPassword->setText(ExpiredPassword);
    dialog.edtNewPassword->setText("Fr3shSecret");
    dialog.edtConfirmNewPassword->setText("Fr3shSecret");
    // No answer is queued, as this path expects no message; any code shown is printed by the check
    // below.
    TDialogScript script;
    QTest::keyClick(dialog.edtOldPassword, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << codesShown(script).join(' ').toStdString();
    // Logging on again proves that the stored password changed, not just that the dialog closed.
    logOn("expired", "Fr3shSecret");
    EXPECT_TRUE(lastSubmit == Variant(true)) << "the store took the new password";
}

TEST_F(PasswordChange, ExecuteModalSuspendsBusyLevelsAndLocksAndRestoresThem)
{
    QWidget mainForm;
    AppFormX.MainForm = &mainForm;
    SetBusyCursor(crHourGlass);
    SetBusyCursor(crHourGlass);
    LockMainWindowUpdate(true);
    QDialog dialog;
    // These starting values differ from the expected ones, so the checks fail if the callback
    // never runs.
    int seenBusy = -1, seenLock = -1;
    TCursor seenCursor = crHourGlass;
    const int result = ExecuteModal(&dialog, [&] {
        seenBusy = BusyCursorLevel;
        seenLock = WindowLockLevel;
        seenCursor = TheWindowSystem().screenCursor();
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seenBusy, 0);
    EXPECT_EQ(seenLock, 0);
    EXPECT_EQ(seenCursor, crDefault);
    // Two busy levels against one lock make a mix-up of the two counters visible.
    EXPECT_EQ(BusyCursorLevel, 2);
    EXPECT_EQ(WindowLockLevel, 1);
    EXPECT_FALSE(KeepMainWindowEnabled);
    EXPECT_EQ(ExecuteModal(nullptr), 0);
    // The levels and the main form outlive this test, so they are undone here; MainForm would
    // otherwise point to a destroyed local widget.
    LockMainWindowUpdate(false);
    SetBusyCursor(crDefault);
    SetBusyCursor(crDefault);
    AppFormX.MainForm = nullptr;
}

TEST_F(PasswordChange, DataFieldDefinitionsFillTheLookupListsOrRaise)
{
    logOnAdmin();
    LoadDataFieldDefinitions();
    ASSERT_NE(GetDataFieldLookupList("37"), nullptr);
    EXPECT_EQ(GetDataFieldLookupList("37")->size(), 6);
    EXPECT_EQ(DataFieldEntriesById().size(), 9);
    FreeLookupLists();
    // The hook hits the next request, so nothing that sends one may come between it and the load.
    BrokerTestHooks::FailNextRequest("100012");
    EXPECT_THROW(LoadDataFieldDefinitions(), EOleException);
}
