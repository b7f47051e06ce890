// TLoginForm: the log-on dialog that the start-up shows modally; only a sign-in that succeeds closes it
// with OK. This first form carries the banner and the two buttons: Sign in prepares the session's
// forms (data module, page host) and closes with OK; Cancel closes with Cancel. The user name,
// password, profiles, languages and the server log-on are not part of it yet.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *owner = nullptr);
    ~TLoginForm() override;

    QLabel *Image1;
    QPushButton *SignIn;
    QPushButton *QelBitBtn2;

    // Shows the dialog modally (answered by the active dialog script in tests); returns the modal result.
    int ShowModal();
    void SignInClick();
};

// The log-on dialog reference: created by the start-up after the splash wait, kept until the end.
extern QPointer<TLoginForm> LoginForm;
