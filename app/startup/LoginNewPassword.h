// TLoginNewPassword ("Update Password"): the old password and a new one twice, checked locally and
// against the server's password mask, then sent through a password-update broker. TPasswordMaskError
// explains the mask.
#pragma once

#include <QDialog>

class QLabel;
class TQelEdit;
class TQelBitBtn;
class TTranslator;

// The local rules, in order, case-sensitive: confirmation differs (300092), new password empty
// (300097), new password equals the user name (300098). Shows the message of the first broken rule.
bool CheckNewPassword(const QString &newPassword, const QString &confirmation, const QString &userName);

class TPasswordMaskError : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordMaskError(QWidget *owner = nullptr);

    QLabel *lblNoMatch;
    QLabel *lblMaskIs;
    TQelEdit *edtPasswordMask;
    TQelBitBtn *cmdOK;
    TTranslator *IvTranslator1;

    void FormCreate();
    int ShowModal();
};

class TLoginNewPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginNewPassword(QWidget *owner = nullptr);
    ~TLoginNewPassword() override;

    TQelEdit *edtOldPassword;
    TQelEdit *edtNewPassword;
    TQelEdit *edtConfirmNewPassword;
    TQelBitBtn *cmdOK;
    TQelBitBtn *cmdCancel;
    TTranslator *IvTranslator1;

    // Keeps the user name and stores the mask in PasswordMask.
    void Initialize(const QString &userName, const QString &mask);
    int ShowModal();

    // The local rules and the mask; then the change goes to the server; OK only when it took it.
    void cmdOKClick();
    // The new password leaves the field towards nextFocus: a mismatch with the mask explains it and
    // puts the focus back, unless the focus goes to Cancel.
    void edtNewPasswordExit(QWidget *nextFocus);
    // Clears the three fields (the caller has taken the new password).
    void WipeFields();

    const QString &AccountName() const { return m_accountName; }

private:
    bool newPasswordMatchesMask();
    void showMaskError();
    QString m_accountName;
    bool m_inExit = false;
};
