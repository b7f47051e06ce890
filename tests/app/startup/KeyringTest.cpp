// The saved password in a real desktop keyring (Secret Service). These tests run inside the private
// D-Bus session of scripts/with-keyring.sh and skip elsewhere; the no-keyring road is in LogOnTest.
#include "tests/app/startup/LogOnFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace
{

// Runs the saved-password store against a real Secret Service, first on its own and then through
// the log-on dialog. An environment variable tells whether the private session is there, and the
// tests that need it skip otherwise. KeyringLogOn puts a keyring store in place for the length of
// a test and keeps a plain pointer to it, so that a test can look into the keyring beside the
// dialog. The entries outlive a test, so those it depends on are removed beforehand.
bool inKeyringSession()
{
    return qEnvironmentVariableIsSet("SORVATH_KEYRING_TESTS");
}

class KeyringLogOn : public LogOnFixture
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so no store or dialog is prepared in vain.
        if (!inKeyringSession())
            GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring.sh";
        LogOnFixture::SetUp();
        auto store = std::make_unique<TKeyringPasswordStore>(QStringLiteral("SorvathTest"));
        // The pointer is taken before the ownership moves into the scope below, and is valid as
        // long as that scope holds the store.
        keyring = store.get();
        ASSERT_TRUE(keyring->Available());
        m_keyring.emplace(std::move(store));
        // An entry left by an earlier run would fill in the password and falsify the first show of
        // the dialog.
        keyring->Remove("Test", "admin");
    }
    void TearDown() override
    {
        // Ends the scope before the base class clears up. After a skipped SetUp the optional is
        // empty and the reset does nothing.
        m_keyring.reset();
        LogOnFixture::TearDown();
    }
    TKeyringPasswordStore *keyring = nullptr;
    // Optional because the scope can start only once SetUp has found a keyring, and has to end
    // before the base TearDown.
    std::optional<TSavedPasswordStoreScope> m_keyring;
};

} // namespace

TEST(KeyringStore, KeepsOnePasswordPerProfileAndUser)
{
    if (!inKeyringSession())
        GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring.sh";
    TKeyringPasswordStore store(QStringLiteral("SorvathTest"));
    ASSERT_TRUE(store.Available());
    EXPECT_TRUE(store.Write("P", "u", "first"));
    EXPECT_TRUE(store.Write("P", "v", "second"));
    // The profile name contains a colon and a slash, which must not mix its entry up with that of
    // another profile or user.
    EXPECT_TRUE(store.Write("P:1/u", "x", "third"));
    EXPECT_EQ(store.Read("P", "u"), "first");
    EXPECT_EQ(store.Read("P", "v"), "second");
    EXPECT_EQ(store.Read("P:1/u", "x"), "third");
    // A profile without an entry reads as an empty text, the same as a removed one.
    EXPECT_EQ(store.Read("Q", "u"), "");
    EXPECT_TRUE(store.Write("P", "u", ""));
    EXPECT_EQ(store.Read("P", "u"), "") << "an empty password removes the entry";
    store.Remove("P", "v");
    EXPECT_EQ(store.Read("P", "v"), "");
    // Joined by a bare colon, both pairs would give a:b:c and share one entry, so the key has to
    // keep the two parts apart.
    EXPECT_NE(TKeyringPasswordStore::EntryKey("a:b", "c"), TKeyringPasswordStore::EntryKey("a", "b:c"));
}

// Outside the keyring session (its own suite, which ctest runs one by one).
TEST(NoKeyring, NothingIsKeptWithoutASecretService)
{
    // A session bus set in the environment could lead to a real keyring, so the test skips there
    // too.
    if (inKeyringSession() || qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is reachable here";
    TKeyringPasswordStore store;
    EXPECT_FALSE(store.Available());
    // A failed write is reported by the return value, and the read that follows finds nothing.
    EXPECT_FALSE(store.Write("P", "u", "secret"));
    EXPECT_EQ(store.Read("P", "u"), "");
}

TEST_F(KeyringLogOn, SavePasswordOnKeepsItInTheKeyringOnlyAndOffForgetsIt)
{
    writeTestProfile();
    openDialog();
    EXPECT_TRUE(form->PasswordCheck->isEnabled());
    EXPECT_FALSE(form->lblKeyringHint->isVisible());
    form->PasswordCheck->setChecked(true);
    {
        TDialogScript script;
        ASSERT_TRUE(signIn("admin", AdminPassword));
    }
    EXPECT_EQ(keyring->Read("Test", "admin"), AdminPassword);
    // The profile file is searched for the password both as plain text and in its encoded form, as
    // either would mean a copy outside the keyring.
    EXPECT_FALSE(profileFileText().contains(AdminPassword));
    EXPECT_FALSE(profileFileText().contains(EncodeSavedPassword(AdminPassword).toLatin1()));

    // The next first show fills the password from the keyring and checks the box.
    CoQelBroker::ResetComponent();
    openDialog();
    EXPECT_EQ(form->userName->text(), "admin");
    EXPECT_EQ(form->password->text(), AdminPassword);
    EXPECT_TRUE(form->PasswordCheck->isChecked());
    // The password filled in from the keyring is used once more, but with the box off, so this
    // sign-in has to remove the entry.
    form->PasswordCheck->setChecked(false);
    {
        TDialogScript script;
        ASSERT_TRUE(signIn("admin", form->password->text()));
    }
    EXPECT_EQ(keyring->Read("Test", "admin"), "");
    CoQelBroker::ResetComponent();
    openDialog();
    EXPECT_TRUE(form->password->text().isEmpty());
    EXPECT_FALSE(form->PasswordCheck->isChecked());
}

TEST_F(KeyringLogOn, LegacyValuesMoveToTheKeyringAndLeaveTheFile)
{
    // SetUp clears just the entry of Test and admin, so the second user's is cleared here.
    keyring->Remove("Other", "olga");
    // The file holds two encoded passwords: SESSION_ID for the user of the most recent profile,
    // and a _SID value for the profile Other.
    writeProfileFile(
        "[Server_Settings]\r\nTest=test,http,VARKONQVN71,,,\r\nOther=test,http,VARKONQVN71,,,\r\n"
        "[winuser]\r\nMOSTRECENT=Test\r\nNAME=admin\r\nSESSION_ID=" +
        EncodeSavedPassword(AdminPassword).toLatin1() + "\r\nSERVER_Other_UID=olga\r\nSERVER_Other_SID=" +
        EncodeSavedPassword("0lgaSecret").toLatin1() + "\r\n");
    // Opening the dialog is enough to move both passwords; no sign-in takes place in this test.
    openDialog();
    EXPECT_EQ(form->password->text(), AdminPassword);
    EXPECT_TRUE(form->PasswordCheck->isChecked());
    EXPECT_EQ(keyring->Read("Test", "admin"), AdminPassword);
    EXPECT_EQ(keyring->Read("Other", "olga"), "0lgaSecret");
    const QByteArray file = profileFileText();
    EXPECT_FALSE(file.contains("SESSION_ID=0"));
    EXPECT_FALSE(file.contains("_SID"));
    // The user name stays in the file, since only the passwords move.
    EXPECT_TRUE(file.contains("SERVER_Other_UID=olga"));

    // Choosing the other profile takes its user and its saved password.
    form->ProfileName->setCurrentIndex(form->ProfileName->findText("Other"));
    // The handler is called directly because setCurrentIndex does not send the activated signal
    // that a user's choice would.
    form->ProfileNameChange(true);
    EXPECT_EQ(form->userName->text(), "olga");
    EXPECT_EQ(form->password->text(), "0lgaSecret");
    EXPECT_TRUE(form->PasswordCheck->isChecked());
}
