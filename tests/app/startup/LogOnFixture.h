// The real log-on dialog against an embedded store made in the test: the store "test" of the broker
// fixture, the program's data folder in the same scratch folder, a profile file written by the test and
// a saved-password store chosen by the test (no keyring unless a test sets one).
#pragma once

#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "tests/support/BrokerFixture.h"

#include <QDir>
#include <QFile>
#include <optional>

#include "TestPaths.h"
#include "app/GlobalFunctions.h"
#include "app/dmMains.h"
#include "app/startup/LoginFrm.h"
#include "app/startup/ProfileFiles.h"
#include "app/startup/SavedPasswords.h"
#include "app/startup/SplashFrm.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "platform/base/FormatSettings.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/controls/QelEdits.h"

class LogOnFixture : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        m_savedExeDir = AppFormX.ExeDir;
        m_savedDataDir = AppFormX.DataDir;
        AppFormX.ExeDir = QStringLiteral(SORVATH_ASSETS_DIR) + u'/';
        AppFormX.DataDir = m_dir.path() + u'/';
        Dictionary().LoadFromFile(QStringLiteral(SORVATH_ASSETS_DIR "/QVNMulti.mld"));
        TProfileFileHooks hooks = ProfileFileHooks();
        hooks.WindowsUserName = [] { return QStringLiteral("winuser"); };
        m_user.emplace(std::move(hooks));
        m_passwords.emplace(std::make_unique<TNoKeyringPasswordStore>());
        ClearSessionValues();
        m_savedFormat = SystemFormatSettings();
        m_setUp = true;
    }
    void TearDown() override
    {
        if (!m_setUp) // a skipped test
            return;
        BrokerTestHooks::ObserveCalls({});
        form.reset();
        FreeSplash();
        FreeDataModule();
        FreeLookupLists();
        ClearSessionValues();
        SetSystemFormatSettings(m_savedFormat);
        TTimeLetter::Hour = "h";
        TTimeLetter::Day = "d";
        TTimeLetter::Week = "w";
        TTimeLetter::Month = "m";
        m_passwords.reset();
        m_user.reset();
        Dictionary().Clear();
        AppFormX.ExeDir = m_savedExeDir;
        AppFormX.DataDir = m_savedDataDir;
        BrokerFixture::TearDown();
    }

    QString dataFile(const QString &name) const { return QDir(AppFormX.DataDir).filePath(name); }
    void writeProfileFile(const QByteArray &text) const
    {
        QFile f(dataFile(QStringLiteral("user.qld")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray profileFileText() const
    {
        QFile f(dataFile(QStringLiteral("user.qld")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The profile "Test" on the test store, remembered for the Windows user.
    void writeTestProfile(const QByteArray &userLines = {})
    {
        writeProfileFile(
            "[Server_Settings]\r\nTest=test,http,VARKONQVN71,,,\r\n[winuser]\r\nMOSTRECENT=Test\r\n" +
            userLines);
    }

    // Runs the job on the store the fixture made, as its owner holds it now (a look or change of the test's
    // own); returns what the job returns.
    template <class Job> auto withStore(Job job) const
    {
        return BrokerTestHooks::WithStore(storePath(), job);
    }
    // The element as the store holds it now; nullptr when there is none.
    RowPtr storedElement(const QString &id) const
    {
        return withStore([&](EmbeddedStore &store) { return store.element(id); });
    }

    // A fresh dialog, shown (its first show reads the files).
    TLoginForm &openDialog()
    {
        form = std::make_unique<TLoginForm>();
        form->show();
        return *form;
    }
    // Types the log-on and presses Sign in; true when the dialog closed with OK.
    bool signIn(const QString &user, const QString &pass)
    {
        form->userName->setText(user);
        form->password->setText(pass);
        form->SignIn->click();
        return form->result() == QDialog::Accepted;
    }
    static QStringList codesShown(const TDialogScript &script)
    {
        QStringList codes;
        for (const TDialogRequest &r : script.Shown())
            codes << r.Title;
        return codes;
    }

    std::unique_ptr<TLoginForm> form;

private:
    QString m_savedExeDir, m_savedDataDir;
    std::optional<TProfileFileHooksScope> m_user;
    std::optional<TSavedPasswordStoreScope> m_passwords;
    bool m_setUp = false;
    TFormatSettings m_savedFormat;
};
