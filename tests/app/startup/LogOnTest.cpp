// The real log-on dialog against an embedded store: the sign-in's broker calls in order, the session,
// the caption and tabs, every refusal, the expired password road and the per-user files it writes.
#include "tests/app/startup/LogOnFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <sqlite3.h>

#include "app/MainFrame.h"
#include "app/startup/LoginNewPassword.h"
#include "app/tabControlMainForm.h"
#include "broker/PasswordHash.h"
#include "core/messages/QelServerCodes.h"
#include "core/messages/QelServerMessages.h"
#include "ui/controls/QelEdits.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Adds the main window to the fixture, because a sign-in that succeeds writes its caption, shows
// it and gives it a page host. The helpers change the store through its own transaction before a
// dialog signs in; the tests then write a profile file, open the dialog, script the boxes it will
// raise and sign in.
class LogOn : public LogOnFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it sets the program folders and loads the dictionary, so the main
        // window is built with both in place.
        LogOnFixture::SetUp();
        main = std::make_unique<TMain>();
        // The global is a plain pointer to the window this class owns; the code under test reaches
        // the main window through it.
        Main = main.get();
    }
    void TearDown() override
    {
        // The base frees the dialog, the splash and the data module while the main window still
        // exists; the window goes last.
        LogOnFixture::TearDown();
        main.reset();
    }
    // Adds an account whose first and sixth clearance words are given bit by bit, so a test can
    // grant or withhold a single right. The password runs out thirty days from now, which keeps
    // the account off the expired password road.
    void addUser(const char *logon, qint64 clearance1, qint64 clearance6, const char *pass)
    {
        withStore([&](EmbeddedStore &store) {
            store.begin();
            store.addUser(logon, logon, office, clearance1, clearance6, pass,
                          QDateTime::currentDateTimeUtc().addDays(30));
            store.commitTransaction();
        });
    }
    // Changes a store setting and commits it at once, so it has to be called before the sign-in
    // that is meant to see it.
    void setSetting(const char *key, const char *value)
    {
        withStore([&](EmbeddedStore &store) {
            store.begin();
            store.setSetting(key, value, value);
            store.commitTransaction();
        });
    }
    std::unique_ptr<TMain> main;
};

} // namespace

// Pins the whole successful sign-in: the broker calls, then the session globals, the main window
// and the files. The call list is compared as a whole, so a call added, lost or moved fails the
// test.
TEST_F(LogOn, SignInRunsTheBrokerCallsInOrderAndSetsUpTheSession)
{
    writeTestProfile();
    openDialog();
    EXPECT_EQ(form->windowTitle(), "Log on : Test") << "the profile's name, as a profile chosen later";
    EXPECT_EQ(form->lblVersionNumber->text(), "481 (7.1.1.2)");
    EXPECT_TRUE(form->panelOptions->isVisible()) << "ShowOptions is true by default";
    QStringList calls;
    // Observing starts after the dialog is open, so the list holds just what the sign-in calls.
    // The observer writes into a local list and is taken off again below; if the assertion ends
    // the test early, TearDown takes it off as its first step.
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    // No answer is scripted, since a clean sign-in raises no box; the check on the empty list of
    // shown boxes depends on that.
    TDialogScript script;
    ASSERT_TRUE(signIn("admin", AdminPassword)) << codesShown(script).join(' ').toStdString();
    BrokerTestHooks::ObserveCalls({});
    // The name, password and version are handed over before the submit. The session, user id and
    // both clearance words are asked for after it, and the data-field definitions are loaded last.
    const QStringList expected = {"setHttpConnection",
                                  "brokerType=91",
                                  "update:USER_NAME",
                                  "update:PASSWORD",
                                  "update:VERSION",
                                  "submit",
                                  "getNotice",
                                  "getSessionID",
                                  "getuserid",
                                  "getBroker",
                                  "CLEARANCE_LEVEL",
                                  "getBroker",
                                  "CLEARANCE_LEVEL6",
                                  "loadSettings",
                                  "SetBrokerType=90",
                                  "GetRowSet",
                                  "EndRequest",
                                  "brokerType=21",
                                  "find"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(script.Shown().isEmpty());

    EXPECT_FALSE(SessionId.isEmpty());
    EXPECT_EQ(UserId, adminId);
    EXPECT_TRUE(LogOnBroker.isObject());
    EXPECT_TRUE(ComplexRepository);
    // The profile line "Test=test,http,VARKONQVN71,,," names no port: http gives 80, and the third
    // field becomes the middle of the path "webapp/VARKONQVN71/".
    EXPECT_EQ(LoginParamRecord.Port, 80);
    EXPECT_EQ(LoginParamRecord.Path, "webapp/VARKONQVN71/");
    EXPECT_TRUE(LoginParamRecord.Password.isEmpty()) << "the clear password is wiped after the submit";
    EXPECT_TRUE(form->password->text().isEmpty());
    EXPECT_FALSE(DataFieldTypes().isEmpty()) << "the data-field definitions fill the lookup lists";
    // Stops the test on a missing list, because the next line dereferences it.
    ASSERT_NE(GetDataFieldLookupList("37"), nullptr);
    EXPECT_EQ(GetDataFieldLookupList("37")->size(), 6);
    // The caption is put together from the profile name, the connection type, the server, the
    // application, the language and the user, in that order.
    EXPECT_EQ(Main->windowTitle(), "Test: http://test/VARKONQVN71/English/~admin");
    EXPECT_TRUE(Main->isVisible());

    const QByteArray file = profileFileText();
    EXPECT_TRUE(file.contains("NAME=admin"));
    EXPECT_TRUE(file.contains("MOSTRECENT=Test"));
    EXPECT_FALSE(file.contains(AdminPassword)) << "no password in the file";
    // The encoded form is looked for as well, because older profile files carried passwords in
    // that form and it can be decoded again.
    EXPECT_FALSE(file.contains(EncodeSavedPassword(AdminPassword).toLatin1()));
    EXPECT_EQ(ReadUserLanguage("admin"), "9");
    // These settings are shared by the whole process; the fixture saved them in SetUp and puts
    // them back in TearDown, so later tests don't inherit this format.
    EXPECT_EQ(SystemFormatSettings().ShortDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(SystemFormatSettings().DateSeparator, u'-');
    EXPECT_EQ(TTimeLetter::Hour, "h");
}

// Two things decide the pages: the repository type decides the first page, and the fourth needs a
// complex repository together with the extended bit in the sixth clearance word. The accounts
// separate that bit from all the others: one has it with nothing but the administration bit,
// another has all bits except it.
TEST_F(LogOn, TabsFollowTheRepositoryTypeAndTheExtendedBit)
{
    addUser("nowbs", storekinds::AdministrationRight, 0, "N0wbsSecret");
    // Every other bit of both words does not show the page; the two bits alone do.
    addUser("allbutwbs", -1, qint32(~storekinds::ExtendedRight), "A11butSecret");
    addUser("twobits", storekinds::AdministrationRight, storekinds::ExtendedRight, "Tw0bitsSecret");
    const struct {
        const char *name;
        const char *repositoryType;
        const char *user;
        const char *pass;
        // Indexed by page number: entry 0 is the page with TPage value 0, and so on up to 3.
        std::array<bool, 4> visible;
        TtabControlMain::TPage active;
    } cases[] = {
        {"complex repository, both bits",
         "2",
         "admin",
         AdminPassword,
         {true, true, true, true},
         TtabControlMain::EmployeesFiltering},
        {"complex repository, no extended bit",
         "2",
         "nowbs",
         "N0wbsSecret",
         {true, true, true, false},
         TtabControlMain::EmployeesFiltering},
        {"complex repository, every bit but the extended one",
         "2",
         "allbutwbs",
         "A11butSecret",
         {true, true, true, false},
         TtabControlMain::EmployeesFiltering},
        {"complex repository, only the two bits",
         "2",
         "twobits",
         "Tw0bitsSecret",
         {true, true, true, true},
         TtabControlMain::EmployeesFiltering},
        {"other repository",
         "1",
         "admin",
         AdminPassword,
         {false, true, true, false},
         TtabControlMain::CorvexAddressBook},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The type is read during the sign-in, so it has to be in the store before the dialog
        // opens for this case.
        setSetting("REPOSITORY_TYPE", c.repositoryType);
        writeTestProfile();
        openDialog();
        TDialogScript script;
        ASSERT_TRUE(signIn(c.user, c.pass));
        TtabControlMain *host = form->PageHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(Main->PageHost(), host);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(host->IsPageVisible(TtabControlMain::TPage(p)), c.visible[p]) << p;
        EXPECT_EQ(host->ActivePage(), c.active);
        EXPECT_EQ(ComplexRepository, QByteArray(c.repositoryType) == "2");
        // The main window gives up this case's page host before the dialog goes, and the broker
        // component is reset after it, so the next case starts with neither.
        Main->SetPageHost(nullptr);
        form.reset();
        CoQelBroker::ResetComponent();
    }
}

// Runs refusals that come from the dialog itself, from the connection, from the server and from
// the clearance check. Each must show one box titled with its code, leave no page host or splash
// behind and wipe the clear password from the session record.
TEST_F(LogOn, RefusalsKeepTheDialogOpenWithTheirMessage)
{
    const struct {
        const char *name;
        QByteArray profileFile;
        const char *user;
        const char *pass;
        // Null stands for "481", the version this client reports; "482" makes the store turn the
        // client away.
        const char *acceptedVersions;
        const char *code;
        // Checked through the selection: when set, the whole user name must be selected, ready to
        // be typed over.
        bool userNameFocused;
    } cases[] = {
        {"wrong password", {}, "admin", "wrong", nullptr, "200005", false},
        {"unknown server", "[Server_Settings]\r\nTest=nosuch,HTTPS,VARKONQVN71,,,\r\n", "admin",
         AdminPassword, nullptr, "100012", false},
        {"no profile at all", "[winuser]\r\nNAME=admin\r\n", "admin", AdminPassword, nullptr, "300005", true},
        {"the Default profile", "[Server_Settings]\r\nDefault=test,http,A,,,\r\n", "admin", AdminPassword,
         nullptr, "300006", true},
        {"incompatible client", {}, "admin", AdminPassword, "482", "200026", true},
        {"no administration bit", {}, "plain", PlainPassword, nullptr, "400008", true},
        {"every bit but the administration bit", {}, "allbutadmin", "A11butSecret", nullptr, "400008", true},
        {"the administration bit in the sixth word", {}, "wrongword", "Wr0ngSecret", nullptr, "400008", true},
    };
    // The cast makes a negative 32-bit number that widens with its sign, so the upper half of the
    // 64-bit word is filled too and the administration bit alone is missing. The sixth word is
    // full, to show that it can't make up for that bit.
    addUser("allbutadmin", qint32(~storekinds::AdministrationRight), -1, "A11butSecret");
    // The right bit in the wrong word: the check has to look at the first word.
    addUser("wrongword", 0, storekinds::AdministrationRight, "Wr0ngSecret");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withStore([&](EmbeddedStore &store) {
            // Written in each pass, also for the cases that don't care, because the store is kept
            // through the loop and "482" would otherwise refuse the cases after it.
            store.setMeta("accepted_versions", c.acceptedVersions ? c.acceptedVersions : "481");
        });
        if (c.profileFile.isEmpty())
            writeTestProfile();
        else
            writeProfileFile(c.profileFile);
        // Drops what the previous case left in the session globals, so the checks on the login
        // record below speak of this case.
        ClearSessionValues();
        openDialog();
        form->activateWindow();
        // Taken before the attempt, because the caption depends on the profile file and differs
        // between cases.
        const QString title = form->windowTitle();
        TDialogScript script;
        script.Press("OK");
        EXPECT_FALSE(signIn(c.user, c.pass));
        EXPECT_EQ(form->windowTitle(), title) << "a refusal keeps the caption";
        EXPECT_EQ(codesShown(script), QStringList({c.code}));
        EXPECT_EQ(form->result(), 0);
        EXPECT_EQ(form->PageHost(), nullptr);
        EXPECT_TRUE(frmSplash.isNull()) << "the sign-in's splash is freed";
        EXPECT_TRUE(LoginParamRecord.Password.isEmpty());
        // Codes beginning with "3000" are raised before anything is submitted, so the typed
        // password stays in the field: 300005 keeps it, while 200005, 100012 and 400008 find it
        // emptied.
        const bool beforeSubmit = QByteArray(c.code).startsWith("3000");
        EXPECT_EQ(form->password->text().isEmpty(), !beforeSubmit) << "the field is wiped after the submit";
        if (c.userNameFocused) {
            EXPECT_EQ(form->userName->selectedText(), c.user);
        }
        if (QByteArray(c.code) == "100012") {
            // The profile says "HTTPS"; the type is put in small letters, and from it comes port
            // 443 where http gives 80.
            EXPECT_EQ(LoginParamRecord.ConnectionType, "https") << "HTTPS in capitals is https";
            EXPECT_EQ(LoginParamRecord.Port, 443);
        }
        form.reset();
        CoQelBroker::ResetComponent();
    }
}

TEST_F(LogOn, ARefusalShowsWhatTheStoreSaidOfItBesideTheServerMessage)
{
    // The sessions live beside the store: a folder without write permission refuses the log-on, and the
    // message names the folder.
    const QString folder = QFileInfo(storePath()).absolutePath();
    // Takes away the write permission alone; with read and execute left, the files in the folder
    // can still be found and opened.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Gives the permission back on any way out, a failed assertion included, so the scratch folder
    // can be cleaned up afterwards.
    const auto back = qScopeGuard([&] {
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    writeTestProfile();
    openDialog();
    TDialogScript script;
    script.Press("OK");
    EXPECT_FALSE(signIn("admin", AdminPassword));
    EXPECT_EQ(codesShown(script), QStringList({"100014"}));
    ASSERT_EQ(script.Shown().size(), 1);
    const QString message = script.Shown().front().Message;
    // The general text for the code comes first, translated; the store's own words, with the
    // folder's path, follow somewhere after it.
    EXPECT_TRUE(message.startsWith(TranslateText(GetServerErrorText(100014)))) << message.toStdString();
    EXPECT_TRUE(message.contains(folder + " is not writable")) << message.toStdString();
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(form->userName->text(), "admin");
}

TEST_F(LogOn, AStoreLeftByAProgramThatEndedAbruptlySaysOnceThatItsLogWasApplied)
{
    // A commit still in the log, and no program at the store: the last one ended without closing it.
    CoQelBroker::ResetComponent();
    // The helper makes fatal assertions of its own, and those leave just the helper. The wrapper
    // ends this test as well, instead of signing in to a store without the leftover log.
    ASSERT_NO_FATAL_FAILURE(leaveLog(storePath()));
    writeTestProfile();
    // The first pass finds the log and must tell of it; the second opens the same store after a
    // proper close and must say nothing. The sign-in succeeds in both, so the box is a notice and
    // not a refusal.
    for (int signInNo = 1; signInNo <= 2; ++signInNo) {
        SCOPED_TRACE(signInNo);
        openDialog();
        TDialogScript script;
        // Scripted for the first pass alone; in the second pass a box would be one too many.
        if (signInNo == 1)
            script.Press("OK");
        ASSERT_TRUE(signIn("admin", AdminPassword)) << codesShown(script).join(' ').toStdString();
        if (signInNo == 1) {
            ASSERT_EQ(script.Shown().size(), 1);
            const QString message = script.Shown().front().Message;
            // SQLite keeps its write-ahead log beside the database, under the same name with
            // "-wal" added.
            EXPECT_TRUE(message.contains(storePath() + "-wal")) << message.toStdString();
            EXPECT_TRUE(message.contains("sorvath-store restore")) << message.toStdString();
        } else {
            EXPECT_TRUE(script.Shown().isEmpty()) << "said once";
        }
        Main->SetPageHost(nullptr);
        form.reset();
        // Lets go of the store between the passes, so the second sign-in has to open it again.
        CoQelBroker::ResetComponent();
    }
    // The commit of the log is in the store.
    EXPECT_TRUE(withStore([&](EmbeddedStore &store) { return store.setting("LEFT_MARK"); }));
}

TEST_F(LogOn, AnExpiredPasswordIsChangedAndTheNewOneSignsIn)
{
    writeTestProfile();
    openDialog();
    const QString fresh = "N3wSecret9";
    // The steps are used up in the order the boxes appear, nested ones included. The first OK
    // answers the expiry notice and Interact takes the password dialog. The presses queued after
    // it answer the boxes raised while that interaction is still running: the mask, the reused
    // password, the wrong old password and the confirmation.
    TDialogScript script;
    script.Press("OK"); // 200011
    script.Interact([&](QDialog &dialog) {
        auto &change = dynamic_cast<TLoginNewPassword &>(dialog);
        EXPECT_EQ(change.AccountName(), "expired");
        EXPECT_EQ(PasswordMask, "AAAAAAAA");
        change.edtOldPassword->setText(ExpiredPassword);
        // The mask, checked on Enter: too short.
        change.edtNewPassword->setText("Short1");
        // Six characters against a mask of eight: the dialog refuses by itself, with 300094, and
        // stays open.
        change.edtConfirmNewPassword->setText("Short1");
        QTest::keyClick(change.edtConfirmNewPassword, Qt::Key_Return);
        EXPECT_TRUE(change.isVisible());
        // Reusing the old password: the server refuses; what was typed stays.
        change.edtNewPassword->setText(ExpiredPassword);
        change.edtConfirmNewPassword->setText(ExpiredPassword);
        change.cmdOK->click();
        EXPECT_EQ(change.edtNewPassword->text(), ExpiredPassword);
        EXPECT_EQ(change.edtConfirmNewPassword->text(), ExpiredPassword);
        // A wrong old password: the new ones stay, the old one is selected, so typing replaces it.
        change.activateWindow();
        // QApplication::focusWidget() answers for the active window, so without this wait the
        // focus check below could find nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&change));
        change.edtOldPassword->setText("wrongOld1");
        change.edtNewPassword->setText(fresh);
        change.edtConfirmNewPassword->setText(fresh);
        change.cmdOK->click();
        EXPECT_TRUE(change.isVisible());
        EXPECT_EQ(change.edtNewPassword->text(), fresh);
        EXPECT_EQ(change.edtConfirmNewPassword->text(), fresh);
        EXPECT_EQ(QApplication::focusWidget(), change.edtOldPassword);
        // Nine is the length of "wrongOld1": the whole text is selected, so the next keys replace
        // it and don't append to it.
        EXPECT_EQ(change.edtOldPassword->selectedText().size(), 9);
        QTest::keyClicks(change.edtOldPassword, ExpiredPassword);
        EXPECT_EQ(change.edtOldPassword->text(), ExpiredPassword);
        // Enter in the old password field submits too; both new fields still hold the fresh
        // password from the attempt before.
        QTest::keyClick(change.edtOldPassword, Qt::Key_Return);
    });
    script.Press("cmdOK"); // the mask explanation
    script.Press("OK");    // 200091
    script.Press("OK");    // 200092
    script.Press("OK");    // changed
    // False although the change succeeds: changing the password doesn't sign in. The dialog stays
    // open with the new password filled in, and a second press of the button below completes the
    // log-on.
    EXPECT_FALSE(signIn("expired", ExpiredPassword));
    EXPECT_EQ(codesShown(script),
              QStringList({"200011", "Update Password", "300094", "200091", "200092", "Information"}));
    EXPECT_EQ(script.Shown().last().Message, "Your password has been changed. Sign in to continue.");
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join('\n').toStdString();
    EXPECT_EQ(form->userName->text(), "expired");
    EXPECT_EQ(form->password->text(), fresh);
    form->SignIn->click();
    EXPECT_EQ(form->result(), QDialog::Accepted) << codesShown(script).join(' ').toStdString();
}

TEST_F(LogOn, AnExpiredGeneratedPasswordIsTypedWholeAndChangedToAnotherGeneratedOne)
{
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    // Runs once with the default separators and once with comma and point exchanged, because a
    // generated password must pass through the edit fields unchanged whatever the number format
    // is.
    for (const TFormatSettings &format : {TFormatSettings(), comma}) {
        SCOPED_TRACE(QString(format.DecimalSeparator).toStdString());
        SetSystemFormatSettings(format);
        const QString generated = passwordhash::generatePassword();
        const QString next = passwordhash::generatePassword();
        ASSERT_EQ(generated.size(), 20);
        withStore([&](EmbeddedStore &store) {
            // Set anew in each round, with an expiry date one day in the past, because the round
            // before has changed this account's password.
            store.setPassword("expired", generated, QDateTime::currentDateTimeUtc().addDays(-1));
        });
        writeTestProfile();
        openDialog();
        TDialogScript script;
        script.Press("OK"); // 200011
        script.Interact([&](QDialog &dialog) {
            auto &change = dynamic_cast<TLoginNewPassword &>(dialog);
            // Sent key by key and not with setText, so each character goes through the field's own
            // key handling as it does for a user.
            QTest::keyClicks(change.edtOldPassword, generated);
            QTest::keyClicks(change.edtNewPassword, next);
            QTest::keyClicks(change.edtConfirmNewPassword, next);
            EXPECT_EQ(change.edtOldPassword->text(), generated) << "typed whole";
            QTest::keyClick(change.edtConfirmNewPassword, Qt::Key_Return);
            // If Enter didn't close the dialog, Cancel does, so the test goes on to fail on its
            // checks and isn't left waiting inside the dialog.
            if (change.isVisible())
                change.cmdCancel->click();
        });
        script.Press("OK"); // changed
        EXPECT_FALSE(signIn("expired", generated));
        EXPECT_EQ(codesShown(script), QStringList({"200011", "Update Password", "Information"}));
        EXPECT_EQ(form->password->text(), next);
        // The other way to sign in: Enter in the password field in place of the button.
        QTest::keyClick(form->password, Qt::Key_Return);
        EXPECT_EQ(form->result(), QDialog::Accepted) << codesShown(script).join(' ').toStdString();
        // Asks the broker directly, past the dialog: the new password is accepted and the one it
        // replaced is refused.
        logOn("expired", next);
        EXPECT_TRUE(lastSubmit == Variant(true)) << "the store holds the new password";
        logOn("expired", generated);
        EXPECT_TRUE(lastSubmit == Variant(false));
        form.reset();
        // The next round must start like a fresh program: no data module, no session values and no
        // open broker component.
        FreeDataModule();
        ClearSessionValues();
        CoQelBroker::ResetComponent();
    }
}

// The focus follows the remembered name: without one the keys go to the user name, with one
// straight to the password. Both starts are played with the keyboard alone, to show that a user
// can type at once.
TEST_F(LogOn, ASecondStartKeepsTheRememberedNameAndTheKeysGoToThePassword)
{
    const struct {
        const char *name;
        QByteArray userLines;
        const char *focused;
    } starts[] = {
        {"first start", "", "userName"},
        {"second start", "NAME=admin\r\n", "password"},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        // Overwrites the file in both passes, so the second start sees the name from this table
        // and not what the first sign-in saved.
        writeTestProfile(start.userLines);
        openDialog();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), start.focused);
        // On the first start the name is typed and Tab has to lead to the password; on the second
        // this step falls away.
        if (focused == form->userName) {
            QTest::keyClicks(focused, "admin");
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        }
        ASSERT_EQ(focused, form->password);
        QTest::keyClicks(focused, AdminPassword);
        EXPECT_EQ(form->userName->text(), "admin");
        TDialogScript script;
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(form->result(), QDialog::Accepted) << codesShown(script).join(' ').toStdString();
        form.reset();
        FreeDataModule();
        ClearSessionValues();
    }
}

TEST_F(LogOn, SignInStaysDisabledWithoutAUserName)
{
    writeTestProfile();
    openDialog();
    // The button follows each edit: cleared text disables it, one typed letter enables it, and
    // deleting that letter disables it again.
    form->userName->clear();
    EXPECT_FALSE(form->SignIn->isEnabled());
    QTest::keyClick(form->userName, Qt::Key_A);
    EXPECT_TRUE(form->SignIn->isEnabled());
    QTest::keyClick(form->userName, Qt::Key_Backspace);
    EXPECT_FALSE(form->SignIn->isEnabled());
}

// With the fixture's store that has no keyring, old encoded passwords are used for this start and
// removed from the file, while the user names and options around them stay.
TEST_F(LogOn, WithoutAKeyringSavePasswordIsOffAndLegacyValuesLeaveTheFile)
{
    // Two old passwords that differ: SESSION_ID holds the right one and SERVER_Test_SID holds
    // "other". The check on the password field shows that the first one wins.
    writeTestProfile("NAME=admin\r\nSESSION_ID=" + EncodeSavedPassword(AdminPassword).toLatin1() +
                     "\r\nSERVER_Test_UID=admin\r\nSERVER_Test_SID=" +
                     EncodeSavedPassword("other").toLatin1() + "\r\nShowOptions=1\r\n");
    openDialog();
    EXPECT_FALSE(form->PasswordCheck->isEnabled());
    EXPECT_FALSE(form->PasswordCheck->isChecked());
    EXPECT_TRUE(form->lblKeyringHint->isVisible());
    EXPECT_EQ(form->password->text(), AdminPassword) << "the legacy value is read once";
    // Read before any sign-in: opening the dialog is enough to rewrite the file without the
    // passwords.
    const QByteArray file = profileFileText();
    EXPECT_FALSE(file.contains("SESSION_ID=0")) << file.constData();
    EXPECT_FALSE(file.contains("_SID"));
    EXPECT_TRUE(file.contains("SERVER_Test_UID=admin"));
    EXPECT_TRUE(file.contains("ShowOptions=1"));
    TDialogScript script;
    EXPECT_TRUE(signIn("admin", form->password->text()));
    EXPECT_FALSE(profileFileText().contains(AdminPassword));
}

TEST_F(LogOn, AProfileFileNotReadAsTextIsNeverRewrittenAndTheSignInSaysSoOnce)
{
    // The byte 0xff can't occur in UTF-8, and the section [winuser] stands there twice. Writing
    // such a file back could lose what wasn't understood, so it has to stay byte for byte as it
    // is, even with a clear password in it.
    const QByteArray text =
        "[Server_Settings]\r\nTest=test,http,VARKONQVN71,,,\r\n[winuser]\r\nMOSTRECENT=Test\r\n"
        "PASSWORD=" +
        QByteArray(AdminPassword) + "\r\n[winuser]\r\nNAME=adm\xff\r\n";
    writeProfileFile(text);
    openDialog();
    EXPECT_EQ(form->ProfileName->currentText(), "Test");
    EXPECT_EQ(form->password->text(), AdminPassword);
    EXPECT_EQ(profileFileText(), text) << "not rewritten by the first show";
    {
        TDialogScript script;
        script.Press("OK");
        // The sign-in itself succeeds; the single box says that this log-on won't be remembered,
        // and names the file.
        EXPECT_TRUE(signIn("admin", AdminPassword));
        ASSERT_EQ(script.Shown().size(), 1);
        const QString said = script.Shown()[0].Message;
        EXPECT_TRUE(said.contains(dataFile("user.qld"))) << said.toStdString();
        EXPECT_TRUE(said.contains("could not be read as text")) << said.toStdString();
        EXPECT_TRUE(said.contains("not remembered")) << said.toStdString();
    }
    EXPECT_EQ(profileFileText(), text) << "nor by the sign-in";
}

TEST_F(LogOn, AProfileFileThatCannotBeReadIsNamedWithItsCauseBySignIn)
{
    // Making "inside" below it turns user.qld into a folder, so opening it as a file fails
    // whatever the permissions are.
    ASSERT_TRUE(QDir().mkpath(dataFile("user.qld") + "/inside"));
    openDialog();
    TDialogScript script;
    script.Press("OK");
    EXPECT_FALSE(signIn("admin", AdminPassword));
    ASSERT_EQ(script.Shown().size(), 1);
    const TDialogRequest &shown = script.Shown()[0];
    // A file that can't be read must not be reported as if no profile had been set up.
    EXPECT_NE(shown.Title, QString::number(servercodes::NoConfiguration));
    EXPECT_TRUE(shown.Message.contains(dataFile("user.qld"))) << shown.Message.toStdString();
    EXPECT_TRUE(shown.Message.contains("cannot be read") || shown.Message.contains("Cannot open"))
        << shown.Message.toStdString();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LogOn, ProfileChoiceTakesTheProfilesUserAndReadsItsLine)
{
    // B is second in the list but most recent, so it is the one selected at first. In a profile
    // line the first field is the server, the second the connection type, the third the
    // application and the sixth the Talmora server.
    writeProfileFile("[Server_Settings]\r\nA=hostA,https,AppA,rep,NT,tal\r\nB=hostB/x,http,AppB,,,\r\n"
                     "[winuser]\r\nMOSTRECENT=B\r\nSERVER_A_UID=alice\r\nShowOptions=0\r\n");
    openDialog();
    EXPECT_FALSE(form->panelOptions->isVisible());
    EXPECT_EQ(form->height(), 194);
    form->bitBtnAdvances->click();
    EXPECT_TRUE(form->panelOptions->isVisible());
    // The options panel adds its 121 to the closed height of 194, which makes 315.
    EXPECT_EQ(form->height(), 194 + 121);
    // The choice is saved on the click itself, without waiting for a sign-in.
    EXPECT_TRUE(profileFileText().contains("ShowOptions=1"));
    EXPECT_EQ(form->ProfileName->currentText(), "B");
    EXPECT_EQ(LoginParamRecord.Server, "hostB/x");
    form->ProfileName->setCurrentIndex(0);
    // Called by hand after the index is set. It loads A's line into the login record and takes the
    // user name from SERVER_A_UID.
    form->ProfileNameChange(true);
    EXPECT_EQ(form->userName->text(), "alice");
    EXPECT_EQ(LoginParamRecord.Server, "hostA");
    EXPECT_EQ(LoginParamRecord.ApplicationName, "AppA");
    EXPECT_EQ(LoginParamRecord.TalmoraServer, "tal");
    EXPECT_EQ(form->windowTitle(), "Log on : A");
    // Texts wider than their places in this platform's fonts widen the dialog by as much.
    const int grown = form->width() - 272;
    EXPECT_GE(grown, 0);
    form->Action1->trigger();
    EXPECT_TRUE(form->Panel1->isVisible());
    EXPECT_EQ(form->width(), 480 + grown);
    form->Action1->trigger();
    EXPECT_EQ(form->width(), 280 + grown);
}

// A text that needs more room than its place widens the right-hand column as a whole: its controls
// keep their right edges as laid out, and every text of the column fits.
TEST_F(LogOn, WiderTextsWidenTheRightHandColumnAsAWhole)
{
    writeTestProfile();
    const QFont font = QApplication::font();
    for (const double scale : {1.0, 1.6, 2.5}) {
        SCOPED_TRACE(scale);
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * scale);
        // Set before the dialog is opened, because the widths are fitted to the font in force at
        // that time.
        QApplication::setFont(larger);
        // Restored at the end of each pass, after the dialog has gone, and also when a pass is
        // left early.
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        openDialog();
        const auto right = [&](const QWidget *w) {
            // The controls sit in different parents, so each right edge is mapped from its parent
            // to the dialog before they are compared.
            return w->parentWidget()->mapTo(form.get(), w->geometry().topRight()).x();
        };
        const int columnRight = right(form->cboLanguage);
        // The offsets of 4 and 6 are those of the layout. They must hold at each font size, which
        // shows that the column moves as one piece.
        EXPECT_EQ(right(form->btnConfiguration), columnRight + 4);
        EXPECT_EQ(right(form->PasswordCheck), columnRight);
        EXPECT_EQ(right(form->lblVersionNumber), columnRight);
        EXPECT_EQ(right(form->userName), columnRight - 6);
        EXPECT_EQ(right(form->password), columnRight - 6);
        EXPECT_GE(form->btnConfiguration->width(), form->btnConfiguration->sizeHint().width());
        EXPECT_GE(form->PasswordCheck->width(), form->PasswordCheck->sizeHint().width());
        // The right edge is the last pixel inside the button, so it has to be smaller than the
        // width: in a dialog 272 wide, 271 at most.
        EXPECT_LT(right(form->btnConfiguration), form->width());
        form.reset();
    }
}

TEST_F(LogOn, AUserNameThatWouldBreakTheLanguageFileIsRefused)
{
    writeTestProfile();
    openDialog();
    TDialogScript script;
    script.Press("OK");
    QStringList calls;
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    // Square brackets mark a section in a file of this kind, so a user called "[admin]" would be
    // read back as a header. The name is refused before the first broker call.
    EXPECT_FALSE(signIn("[admin]", AdminPassword));
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(calls.isEmpty()) << "nothing reaches the broker";
}

TEST_F(LogOn, AFailedDefinitionsLoadShowsTheBrokersErrorAndKeepsTheDialogOpen)
{
    writeTestProfile();
    openDialog();
    TDialogScript script;
    script.Press("OK");
    form->userName->setText("admin");
    form->password->setText(AdminPassword);
    // The log-on succeeds; the next request (loadSettings) fails as a lost connection.
    BrokerTestHooks::ObserveCalls([](const QString &call) {
        // Armed when the call is announced, so the failure meets that request and not the log-on
        // before it.
        if (call == "loadSettings")
            BrokerTestHooks::FailNextRequest("100012");
    });
    form->SignIn->click();
    EXPECT_NE(form->result(), QDialog::Accepted);
    // One box, titled with the code of the injected failure: the log-on had gone through, yet the
    // dialog isn't accepted.
    EXPECT_EQ(codesShown(script), QStringList({"100012"}));
    EXPECT_TRUE(frmSplash.isNull());
}

TEST_F(LogOn, TheHiddenRecordPanelPassesItsOptionsToTheBrokerWhichRecordsNothing)
{
    writeTestProfile();
    openDialog();
    form->Action1->trigger();
    ASSERT_TRUE(form->Panel1->isVisible());
    QStringList calls;
    BrokerTestHooks::ObserveCalls([&](const QString &call) { calls << call; });
    TDialogScript script;
    ASSERT_TRUE(signIn("admin", AdminPassword));
    BrokerTestHooks::ObserveCalls({});
    // Compared with a plain sign-in, two calls are added between the broker type and the user
    // name, so the options are in place before the name and password are handed over.
    EXPECT_EQ(calls.mid(0, 5), QStringList({"setHttpConnection", "brokerType=91", "getbroker",
                                            "setRecordReplayOption", "update:USER_NAME"}));
    EXPECT_FALSE(QFile::exists(dataFile("QELScript.scr"))) << "no recording holds the password";
}
