/*
 * Lets a user replace a password, with one dialog for the three fields and a small one that
 * explains the mask. Initialize has to run before the dialog is shown: it stores the account name
 * and puts the mask in the global PasswordMask, which the check reads and the small box displays.
 * OK and Enter lead to the same routine, which applies the local rules, then the mask, then asks a
 * password-update broker; only the answer "0" closes the dialog with OK. Leaving the new password
 * field checks the mask too, and m_inExit stops that check from nesting.
 */
#include "app/startup/LoginNewPassword.h"
#include "core/messages/QelServerCodes.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/GlobalFunctions.h"
#include "app/MainFrame.h"
#include "broker/include/CoQelBroker.h"
#include "broker/include/PasswordMask.h"
#include "core/QelEnums.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"

// The else-if chain reports one broken rule at a time. Two empty entries are equal, so they pass
// the first test and are caught by the second.
bool CheckNewPassword(const QString &newPassword, const QString &confirmation, const QString &userName)
{
    int code = 0;
    if (newPassword != confirmation)
        code = servercodes::PasswordEntriesDiffer;
    else if (newPassword.isEmpty())
        code = servercodes::PasswordEmpty;
    else if (newPassword == userName)
        code = servercodes::PasswordIsUserName;
    if (code)
        ShowServerError(code);
    return code == 0;
}

// ---------------------------------------------------------------- mask error

TPasswordMaskError::TPasswordMaskError(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PasswordMaskError"));
    setWindowTitle(QString::number(servercodes::PasswordMaskMismatch));
    auto *outer = new QVBoxLayout(this);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bevel);
    auto *layout = new QVBoxLayout(bevel);
    lblNoMatch = new QLabel(QStringLiteral("Your entry does not match the password mask."), bevel);
    lblNoMatch->setObjectName(QStringLiteral("lblNoMatch"));
    lblMaskIs = new QLabel(QStringLiteral("The password mask is"), bevel);
    lblMaskIs->setObjectName(QStringLiteral("lblMaskIs"));
    for (QLabel *label : {lblNoMatch, lblMaskIs}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    edtPasswordMask = new TQelEdit(bevel);
    edtPasswordMask->setObjectName(QStringLiteral("edtPasswordMask"));
    // Disabled because the mask is only shown here; nothing reads an edited value back.
    edtPasswordMask->setEnabled(false);
    layout->addWidget(edtPasswordMask);
    for (const char *legend : {"A = Alphanumerica characters (ex. any character, excluding ';')",
                               "L = Alpha characters (ex. A-Z and a-z)", "9 = Numeric characters (ex. 0-9)"})
        layout->addWidget(new QLabel(QString::fromLatin1(legend), bevel));
    cmdOK = new TQelBitBtn(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    outer->addWidget(cmdOK, 0, Qt::AlignHCenter);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    IvTranslator1 = new TTranslator(this);
    // The mask is data, not wording, so its edit is left out of the translation.
    IvTranslator1->Exclude(edtPasswordMask);
    IvTranslator1->Translate();
    FitDialogSize(this, QSize(319, 178));
    FormCreate();
    // Without a main window the position is left to the window system. Otherwise the centres are
    // matched: for a main window centred at (800, 500) and a dialog of 319 by 178, rect().center()
    // is (159, 88) and the dialog moves to (641, 412).
    if (Main)
        move(Main->geometry().center() - rect().center());
}

void TPasswordMaskError::FormCreate()
{
    // Copies the global mask once, at construction, so the mask must be set before the box is
    // built.
    edtPasswordMask->setText(PasswordMask);
}

int TPasswordMaskError::ShowModal()
{
    TDialogRequest request;
    request.Title = windowTitle();
    request.Message = lblNoMatch->text();
    request.Value = edtPasswordMask->text();
    request.Buttons = {cmdOK->objectName()};
    // OK is the only button, so it stands for both the default and the cancel answer.
    request.DefaultButton = request.CancelButton = cmdOK->objectName();
    return RunScriptableDialog(*this, request);
}

// ---------------------------------------------------------------- new password

TLoginNewPassword::TLoginNewPassword(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LoginNewPassword"));
    setWindowTitle(QStringLiteral("Update Password"));
    auto *layout = new QGridLayout(this);
    // The three arrays run in parallel: entry i gives the member to fill, its object name and its
    // caption, so a change of order must be made in all of them. Each field takes two grid rows,
    // caption at i * 2 and edit at i * 2 + 1; the last edit is in row 5 and the buttons follow in
    // row 6.
    TQelEdit **edits[] = {&edtOldPassword, &edtNewPassword, &edtConfirmNewPassword};
    const char *names[] = {"edtOldPassword", "edtNewPassword", "edtConfirmNewPassword"};
    const char *captions[] = {"Old password", "New password", "Confirm new password"};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i * 2, 0, 1, 2);
        auto *edit = new TQelEdit(this);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setEchoMode(QLineEdit::Password);
        // The old password as stored, whatever its length; a new one as long as the store takes.
        if (i > 0)
            edit->SetMaxLength(MaxPasswordBytes);
        // Enter is replaced by a null character before OK runs, so the key is already used up when
        // the routine opens a message or closes the dialog.
        edit->OnKeyPress = [this](QObject *, QChar &key) {
            if (key == u'\r') {
                key = QChar();
                cmdOKClick();
            }
        };
        layout->addWidget(edit, i * 2 + 1, 0, 1, 2);
        *edits[i] = edit;
    }
    cmdOK = new TQelBitBtn(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setText(QStringLiteral("OK"));
    cmdCancel = new TQelBitBtn(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setText(QStringLiteral("Cancel"));
    // Enter runs OK through the fields' key press only, never a second time as the default button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    layout->addWidget(cmdOK, 6, 0);
    layout->addWidget(cmdCancel, 6, 1);
    connect(cmdOK, &QPushButton::clicked, this, &TLoginNewPassword::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The application-wide signal is used because it names the widget that receives the focus,
    // which the exit check needs to let Cancel through. The visibility test skips focus changes
    // while the dialog is hidden.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == edtNewPassword && isVisible())
            edtNewPasswordExit(now);
    });
    IvTranslator1 = new TTranslator(this);
    IvTranslator1->Translate();
    FitDialogSize(this, QSize(214, 182));
}

TLoginNewPassword::~TLoginNewPassword()
{
    // The focused field gives up the focus while the widgets go: no longer this dialog's business.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    WipeFields();
}

// The account name serves twice later: the new password may not equal it, and it is sent to the
// server as USERNAME.
void TLoginNewPassword::Initialize(const QString &userName, const QString &mask)
{
    m_accountName = userName;
    PasswordMask = mask;
}

int TLoginNewPassword::ShowModal()
{
    // The request carries the title and the buttons but no field text, so the typed passwords stay
    // out of it.
    TDialogRequest request;
    request.Title = windowTitle();
    request.Buttons = {cmdOK->objectName(), cmdCancel->objectName()};
    request.CancelButton = cmdCancel->objectName();
    return RunScriptableDialog(*this, request);
}

bool TLoginNewPassword::newPasswordMatchesMask()
{
    return edtNewPassword->MatchesMask(PasswordMask);
}

// The focus is set only after the modal box has closed; set earlier, it would be lost to the box.
void TLoginNewPassword::showMaskError()
{
    TPasswordMaskError box(this);
    box.ShowModal();
    edtNewPassword->setFocus();
}

void TLoginNewPassword::edtNewPasswordExit(QWidget *nextFocus)
{
    // Opening the box takes the focus from the field and would report another exit; the flag ends
    // that second call here. Cancel is let through so that a user with an unsuitable entry can
    // still leave.
    if (m_inExit || nextFocus == cmdCancel || newPasswordMatchesMask())
        return;
    m_inExit = true;
    showMaskError();
    m_inExit = false;
}

void TLoginNewPassword::cmdOKClick()
{
    // A broken local rule returns before the broker is created, with the dialog open and the
    // entries kept.
    if (!CheckNewPassword(edtNewPassword->text(), edtConfirmNewPassword->text(), m_accountName))
        return;
    // Enter in a field, and OK, check the mask too: leaving the field is not the only road here.
    if (!newPasswordMatchesMask()) {
        m_inExit = true;
        showMaskError();
        m_inExit = false;
        return;
    }
    Variant broker = CoQelBroker::Create();
    // The type is set before the updates because each of them passes it back as its last argument.
    broker.put("brokerType", int(pebPASSWORD_UPDATE));
    Variant account(m_accountName);
    broker.call("update",
                {QStringLiteral("%0"), QStringLiteral("USERNAME"), ByRef(account), broker.get("brokerType")});
    broker.call("update", {QStringLiteral("%0"), QStringLiteral("OLD_PASSWORD"), edtOldPassword->text(),
                           broker.get("brokerType")});
    broker.call("update", {QStringLiteral("%0"), QStringLiteral("NEW_PASSWORD"), edtNewPassword->text(),
                           broker.get("brokerType")});
    broker.call("submit", {ByRef(broker)});
    // Success is exactly the text "0"; with any other answer the dialog stays open.
    const QString error = broker.call("getBroker").call("getError").toString();
    if (error == u"0") {
        // The fields keep their text here so that the caller can still read the new password;
        // WipeFields or the destructor clears them afterwards.
        done(QVNDialogs::mrOk);
        return;
    }
    // The new password stays as typed; the old one, the usual culprit, is selected for retyping.
    ShowServerError(error.toInt(), broker.call("getErrorText").toString());
    edtOldPassword->setFocus();
    edtOldPassword->selectAll();
}

void TLoginNewPassword::WipeFields()
{
    for (TQelEdit *edit : {edtOldPassword, edtNewPassword, edtConfirmNewPassword})
        edit->clear();
}
