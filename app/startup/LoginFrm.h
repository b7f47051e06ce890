// TLoginForm: the log-on dialog that the start-up shows modally. It offers the user name, the password,
// the connection profile, the language and a saved password; Sign in runs the whole session set-up and
// only a sign-in that succeeds closes it with OK.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "app/tabControlMainForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;
class TQelBitBtn;
class TQelEdit;
class TRzEdit;
class TTranslator;
class Exception;
class Variant;

class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *owner = nullptr);
    ~TLoginForm() override;

    QLabel *Image1;
    QWidget *panMain;
    QLabel *lblUserName;
    QLabel *lblPassword;
    TQelEdit *userName;
    TQelEdit *password;
    TQelBitBtn *SignIn;
    TQelBitBtn *QelBitBtn2;
    TQelBitBtn *bitBtnAdvances;
    QWidget *panelOptions;
    QLabel *lblProfile;
    QComboBox *ProfileName;
    TQelBitBtn *btnConfiguration;
    QLabel *lblLanguage;
    QComboBox *cboLanguage;
    QCheckBox *PasswordCheck;
    // Why the password cannot be saved (no desktop keyring); hidden while it can.
    QLabel *lblKeyringHint;
    QLabel *lblVersionNumber;
    QWidget *Panel1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    TRzEdit *Edit1;
    QCheckBox *CheckBox1;
    QAction *Action1;
    TTranslator *IvTranslator1;

    // Shows the dialog modally (answered by the active dialog script in tests); returns the modal result.
    int ShowModal();

    void FormCreate();
    void FormShow();
    void userNameChange();
    void userNameExit();
    void cboLanguageChange();
    // bySender: the user chose the profile.
    void ProfileNameChange(bool bySender);
    void bitBtnAdvancesClick();
    void btnConfigurationClick();
    void Action1Execute();
    void SignInClick();
    int GetLanguageByName(const QString &name) const;

    void LoadLogOnMemory();
    void FillLanguageList();
    void ApplyUserLanguage();
    void PrepareSession();

    const QStringList &LanguageIndexes() const { return m_languageIndexes; }
    bool LanguageApplied() const { return m_languageApplied; }
    // The page host the last successful sign-in created.
    TtabControlMain *PageHost() const { return m_pageHost; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The options panel (profile, language, saved password, version) and the record/replay panel.
    void buildOptionsPanel();
    void buildRecordPanel();
    void focusUserName();
    // The steps of a sign-in. A failure shows its server message with the splash gone.
    void failSignIn(int code, const QString &detail = {});
    // A log-on broker with the profile's connection; broker holds it from its creation on, so that a
    // failed connection reads the broker's own error.
    void connectLogOnBroker(Variant &broker);
    // Sends the typed user name and password; the clear password is wiped from the record and the
    // edit whatever the answer, and handed over in typed.
    bool submitLogOn(Variant &broker, QString &typed);
    // The server refused the log-on: its message, and the password change when the password expired.
    void logOnRefused(Variant &broker);
    // The log-on memory: no password in the file in any form; a saved one goes to the keyring.
    // Writes the log-on memory; what kept it from the files, naming them (empty when kept).
    QString rememberLogOn(const QString &typed);
    // The page host of the session, with the pages the repository and the rights allow.
    void openPages(bool complexWbsAllowed);
    void signInFailed(const Variant &broker, const Exception &e);
    // Labels and buttons too narrow for their texts in this platform's fonts grow, and the dialog with them.
    void fitTexts();
    int m_clientWidth;
    void setSavePasswordAvailable(bool available);
    void migrateLegacyPasswords(class TProfileFile &file, const QString &profile);
    QStringList m_languageIndexes;
    bool m_languageApplied = false;
    bool m_firstShow = true;
    bool m_keyringAvailable = false;
    QString m_legacyPassword;
    bool m_toldMemoryNotKept = false;
    QPointer<TtabControlMain> m_pageHost;
};

// The log-on dialog reference: created by the start-up after the splash wait, kept until the end.
extern QPointer<TLoginForm> LoginForm;
