/*
 * Builds a modal note dialog: the memo takes the spare height and a right-aligned row of OK and
 * Cancel sits below, each button ending the dialog with its own modal result. No text is loaded or
 * stored here, so the code that opens the dialog fills and reads the memo itself.
 */
#include "app/pages/TimeSheetNoteEditForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"

TTimeSheetNoteEditForm::TTimeSheetNoteEditForm(QWidget *owner) : TQelModalForm(owner)
{
    setObjectName(QStringLiteral("TimeSheetNoteEditForm"));
    setWindowTitle(TranslateText(QStringLiteral("Edit Note")));
    resize(297, 218);
    auto *layout = new QVBoxLayout(this);
    memo = new TQelMemo(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->SetMaxLength(255);
    layout->addWidget(memo, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = new TQelButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setText(TranslateText(QStringLiteral("OK")));
    cmdOk->Default = true;
    cmdCancel = new TQelButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setText(TranslateText(QStringLiteral("Cancel")));
    cmdCancel->Cancel = true;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // Neither button touches the memo, so an edited text is still there after Cancel; only the
    // modal result tells the two apart.
    connect(cmdOk, &QAbstractButton::clicked, this, [this] { done(QVNDialogs::mrOk); });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] { done(QVNDialogs::mrCancel); });
}
