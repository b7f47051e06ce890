/*
 * Runs a dialog modally and leads both Escape and closing the window to its cancel button.
 * ShowModal looks the buttons up before the form appears and drops them when it returns;
 * cancelForm relies on them in between. With no remembered cancel button, cancelling just ends the
 * form with mrCancel.
 */
#include "ui/dialogs/QelModalFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopeGuard>

#include "platform/window/DialogScreenFit.h"
#include "platform/window/DialogScript.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/dialogs/QVNDialogs.h"

TQelModalForm::TQelModalForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelModalForm"));
    setWindowTitle(QStringLiteral("QelModalForm"));
    resize(870, 640);
    move(201, 174);
}

TQelButton *TQelModalForm::DefaultButton() const
{
    return m_defaultButton;
}

TQelButton *TQelModalForm::CancelButton() const
{
    return m_cancelButton;
}

void TQelModalForm::FindDialogButtons()
{
    for (QObject *child : DialogContent(*this)->children()) {
        auto *button = qobject_cast<TQelButton *>(child);
        // isVisibleTo asks whether the button will show once the form does; isVisible would reject
        // every button here, because the form is still hidden.
        if (!button || !button->isVisibleTo(this) || !button->isEnabled())
            continue;
        if (button->Default)
            m_defaultButton = button;
        if (button->Cancel)
            m_cancelButton = button;
    }
}

int TQelModalForm::ShowModal()
{
    const auto forget = qScopeGuard([this] {
        m_defaultButton = nullptr;
        m_cancelButton = nullptr;
    });
    FindDialogButtons();
    if (m_defaultButton)
        m_defaultButton->setDefault(true);
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        for (QObject *child : DialogContent(*this)->children())
            if (auto *label = qobject_cast<TQelLabel *>(child); label && label->Alignment() == taLeftJustify)
                label->SetAlignment(taRightJustify);
    TDialogRequest request;
    request.Title = windowTitle();
    // This search goes through all levels, so the request also names nested buttons that
    // FindDialogButtons does not consider.
    for (const TQelButton *button : findChildren<TQelButton *>())
        request.Buttons << button->objectName();
    if (m_defaultButton)
        request.DefaultButton = m_defaultButton->objectName();
    if (m_cancelButton)
        request.CancelButton = m_cancelButton->objectName();
    return RunScriptableDialog(*this, request);
}

void TQelModalForm::closeEvent(QCloseEvent *event)
{
    cancelForm();
    event->accept();
}

void TQelModalForm::keyPressEvent(QKeyEvent *event)
{
    // Caught before QDialog sees it, since QDialog would reject the form without clicking the
    // cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancelForm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQelModalForm::cancelForm()
{
    if (m_cancelButton) {
        // Focus moves first, so the control being edited loses it before the click is handled.
        m_cancelButton->setFocus();
        m_cancelButton->click();
    }
    // A click handler that has already ended the form has hidden it; its result must not be
    // replaced by mrCancel.
    if (isVisible())
        done(QVNDialogs::mrCancel);
}
