// Every one-line field of the dialogs takes a pasted, dropped or committed line without its line end
// and refuses a text of two lines with a beep, keeping what it held, whichever way the text comes:
// what reaches the store, and the password a typed log-on then takes, is the one line. The notes keep
// their lines.
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/AssignFerrowACCFrm.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/startup/LoginNewPassword.h"
#include "platform/controls/ToolBar.h"
#include "tests/app/pages/PageFixture.h"
#include "tests/support/ActiveDialog.h"
#include "tests/support/LineEditEntry.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPageControls.h"

using testsupport::LineEntry;

namespace
{

// The four pastes of the address book's cells around a field's word: a line end after it in each
// form, or a line before it.
struct TPaste {
    const char *form;
    bool refused;
};
const TPaste Pastes[] = {
    {"%1\r\n", false},
    {"%1\n", false},
    {"two\r\n%1", true},
    {"%1\r", false},
};

class DialogFields : public PageFixture
{
protected:
    // Brings the paste into the field by the entry so that the field should end up holding target:
    // a refused paste over the target typed before, a taken one over a typo (after the target's first
    // half for a drop, which lands after the text). The field is checked for the beep and the target.
    static void pasteInto(QLineEdit *field, const QString &target, const TPaste &paste, LineEntry entry)
    {
        ASSERT_NE(field, nullptr);
        SCOPED_TRACE(field->objectName().toStdString());
        const bool drop = entry == LineEntry::Drop;
        const QString held = paste.refused ? target : drop ? target.left(target.size() / 2) : "typo";
        const QString word = paste.refused || !drop ? target : target.mid(held.size());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, held);
        ASSERT_EQ(field->text(), held);
        testsupport::BeepCounter beeps;
        ASSERT_NO_FATAL_FAILURE(
            testsupport::bringLineIn(field, QString::fromLatin1(paste.form).arg(word), entry));
        EXPECT_EQ(beeps.count, paste.refused ? 1 : 0);
        EXPECT_EQ(field->text(), target);
    }

    // Every entry with every paste, as one trace each.
    template <class Fn> static void forEachPaste(Fn fn)
    {
        int run = 0;
        for (const LineEntry entry : testsupport::AllLineEntries)
            for (const TPaste &paste : Pastes) {
                SCOPED_TRACE(QString("%1, %2")
                                 .arg(testsupport::lineEntryName(entry),
                                      QString(paste.form).replace("\r", "\\r").replace("\n", "\\n"))
                                 .toStdString());
                fn(entry, paste, run++);
            }
    }

    static QStringList titles(const TDialogScript &script)
    {
        QStringList list;
        for (const TDialogRequest &r : script.Shown())
            list << r.Title;
        return list;
    }

    // The session and the log-on dialog end, so that the next log-on starts afresh.
    void endSession()
    {
        form.reset();
        FreeDataModule();
        ClearSessionValues();
        CoQelBroker::ResetComponent();
    }

    // A log-on typed by keys into a fresh dialog; true when it signed in.
    bool typedLogOn(const QString &user, const QString &pass)
    {
        writeTestProfile();
        openDialog();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        for (auto [field, text] : {std::pair{form->userName, user}, std::pair{form->password, pass}}) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, text);
        }
        TDialogScript script;
        script.Press("OK");
        form->SignIn->click();
        const bool signedIn = form->result() == QDialog::Accepted;
        EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join('\n').toStdString();
        endSession();
        return signedIn;
    }
};

} // namespace

TEST_F(DialogFields, NewRepositoryStoresEachFieldsLineAndTheNoteItsLines)
{
    TtabControlMain *host = signInAdmin();
    ASSERT_NE(host, nullptr);
    auto *page = dynamic_cast<TNameAndAddressBook *>(host->NameAndAddressBook);
    ASSERT_NE(page, nullptr);
    QTabBar *bar = host->tabControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(TtabControlMain::CorvexAddressBook)).center());
    forEachPaste([&](LineEntry entry, const TPaste &paste, int run) {
        const QString n = QString::number(run);
        const struct {
            const char *field;
            const char *key;
            QString target;
        } fields[] = {
            {"edtName", "ELEMENT_NAME", "QELR" + n},
            {"edtHost", "HOST_NAME", "FIN.Q" + n},
            {"edtContactName", "ADMIN_NAME", "Dana Smith " + n},
            {"edtContactEmail", "ADMIN_E_MAIL", "dana" + n + "@example.org"},
            {"edtContactPhone", "ADMIN_PHONE", "+1 555 01" + n},
            {"edtWebserverPath", "WEB_SERVER_PATH", "/fin/q" + n},
        };
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            TNewRepositoryFrm *d = nullptr;
            ASSERT_NO_FATAL_FAILURE(testsupport::activeForm(dialog, d));
            for (const auto &f : fields)
                ASSERT_NO_FATAL_FAILURE(
                    pasteInto(dialog.findChild<TQelEdit *>(f.field), f.target, paste, entry));
            // The note keeps the lines of a paste.
            d->memoUserNote->setFocus();
            QApplication::clipboard()->setText("two\r\nlines");
            QTest::keyClick(d->memoUserNote, Qt::Key_V, Qt::ControlModifier);
            d->cmdOK->click();
            if (dialog.isVisible())
                d->cmdCancel->click();
        });
        page->cmdAdd->click();
        EXPECT_EQ(titles(script), QStringList({"New Repository"}));
        RowPtr stored;
        for (const RowPtr &r :
             withStore([](EmbeddedStore &store) { return store.children({}, {storekinds::pmeQUEUE}); }))
            if (r->value("ELEMENT_NAME") == fields[0].target)
                stored = storedElement(r->value("ELEMENT_ID"));
        ASSERT_TRUE(stored) << "the repository is stored under its name";
        for (const auto &f : fields)
            EXPECT_EQ(stored->value(f.key), f.target) << f.key;
        EXPECT_EQ(stored->value("USER_NOTES").split(QRegularExpression("\r?\n")),
                  QStringList({"two", "lines"}));
    });
}

// The search fields and the input box take the same line; the input box answers it.
TEST_F(DialogFields, TheSearchFieldsAndTheInputBoxTakeTheLine)
{
    TtabControlMain *host = signInAdmin();
    ASSERT_NE(host, nullptr);
    auto *filter = dynamic_cast<TEmployeeFilterFrm *>(host->EmployeeFilterFrm);
    ASSERT_NE(filter, nullptr);
    TQelEdit *soundsLike = filter->EmployeeFilteringTree->edtSoundsLike;
    QTabBar *bar = host->tabControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(TtabControlMain::EmployeesFiltering)).center());
    ASSERT_TRUE(soundsLike->isVisible());
    forEachPaste([&](LineEntry entry, const TPaste &paste, int) {
        ASSERT_NO_FATAL_FAILURE(pasteInto(soundsLike, "Smith", paste, entry));

        TAssignFerrowACCFrm accounts(main.get());
        accounts.show();
        accounts.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&accounts));
        ASSERT_NO_FATAL_FAILURE(pasteInto(accounts.edSearchString, "Account One", paste, entry));
        accounts.close();

        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            ASSERT_NO_FATAL_FAILURE(
                pasteInto(dialog.findChild<QLineEdit *>("Edit"), "Band One", paste, entry));
            dialog.findChild<QPushButton *>("OK")->click();
        });
        QString band = "old";
        EXPECT_TRUE(QVNDialogs::InputQuery("Create Band", "Input band name:", band));
        EXPECT_EQ(band, "Band One");
    });
}

// The log-on dialog signs in with the pasted user name and password; Update Password stores the pasted
// new password, which a typed log-on then takes.
TEST_F(DialogFields, TheLogOnAndUpdatePasswordTakeThePastedLineAndATypedLogOnThenSignsIn)
{
    forEachPaste([&](LineEntry entry, const TPaste &paste, int run) {
        {
            writeTestProfile();
            openDialog();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            ASSERT_NO_FATAL_FAILURE(pasteInto(form->userName, "admin", paste, entry));
            ASSERT_NO_FATAL_FAILURE(pasteInto(form->password, AdminPassword, paste, entry));
            TDialogScript script;
            form->SignIn->click();
            EXPECT_EQ(form->result(), QDialog::Accepted) << titles(script).join(' ').toStdString();
            endSession();
        }

        const QString old = "Exp1redOld" + QString::number(run);
        const QString fresh = "Fr3shSecret" + QString::number(run);
        withStore([&](EmbeddedStore &store) {
            store.setPassword("expired", old, QDateTime::currentDateTimeUtc().addDays(-1));
        });
        writeTestProfile();
        openDialog();
        TDialogScript script;
        script.Press("OK"); // expired
        script.Interact([&](QDialog &dialog) {
            auto &change = dynamic_cast<TLoginNewPassword &>(dialog);
            change.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&change));
            ASSERT_NO_FATAL_FAILURE(pasteInto(change.edtOldPassword, old, paste, entry));
            ASSERT_NO_FATAL_FAILURE(pasteInto(change.edtNewPassword, fresh, paste, entry));
            ASSERT_NO_FATAL_FAILURE(pasteInto(change.edtConfirmNewPassword, fresh, paste, entry));
            change.cmdOK->click();
            if (change.isVisible())
                change.cmdCancel->click();
        });
        script.Press("OK"); // changed
        form->userName->setText("expired");
        form->password->setText(old);
        form->SignIn->click();
        EXPECT_EQ(titles(script), QStringList({"200011", "Update Password", "Information"}));
        endSession();
        EXPECT_TRUE(typedLogOn("expired", fresh)) << "the new password is the line";
        EXPECT_FALSE(typedLogOn("expired", old));
    });
}
