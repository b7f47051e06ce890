/*
 * Builds a fixed-size log-on dialog with a banner and two buttons. A click on Sign in creates the
 * data module, shows the splash, gives the main window its page host and then accepts the dialog.
 * ShowModal names the buttons to the dialog runner by their object names, so the names set in the
 * constructor matter beyond styling.
 */
#include "LoginFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogScript.h"
#include "MainFrame.h"
#include "SplashFrm.h"
#include "Translation.h"
#include "dmMains.h"
#include "tabControlMainForm.h"

QPointer<TLoginForm> LoginForm;

TLoginForm::TLoginForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(TranslateText(QStringLiteral("Log on : ")));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/assets/LogOnBanner.png")));
    layout->addWidget(Image1);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SignIn = new QPushButton(TranslateText(QStringLiteral("Sign in")), this);
    SignIn->setObjectName(QStringLiteral("SignIn"));
    SignIn->setDefault(true);
    QelBitBtn2 = new QPushButton(TranslateText(QStringLiteral("Cancel")), this);
    QelBitBtn2->setObjectName(QStringLiteral("QelBitBtn2"));
    buttons->addWidget(SignIn);
    buttons->addWidget(QelBitBtn2);
    layout->addLayout(buttons);
    setFixedSize(272, 194);

    connect(SignIn, &QPushButton::clicked, this, &TLoginForm::SignInClick);
    connect(QelBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TLoginForm::~TLoginForm() = default;

int TLoginForm::ShowModal()
{
    TDialogRequest request;
    request.Title = windowTitle();
    // Read from the buttons themselves, so that a renamed button stays in step with the request.
    request.Buttons = {SignIn->objectName(), QelBitBtn2->objectName()};
    request.DefaultButton = SignIn->objectName();
    request.CancelButton = QelBitBtn2->objectName();
    return RunScriptableDialog(*this, request);
}

void TLoginForm::SignInClick()
{
    CreateDataModule();
    ShowSplash(this);
    // An existing page host is kept, since setting a new one would free it with its pages. Without
    // a main window the step is skipped and the dialog still closes as accepted.
    if (Main && !Main->PageHost())
        Main->SetPageHost(new TtabControlMain);
    accept();
}
