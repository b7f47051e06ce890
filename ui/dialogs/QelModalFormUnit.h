// TQelModalForm: the base of the modal dialogs. It remembers its default and cancel buttons while
// it is shown, and closing its window (close box, Alt+F4) clicks the cancel button.
#pragma once

#include <QDialog>
#include <QPointer>

class TQelButton;

class TQelModalForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQelModalForm(QWidget *owner = nullptr);

    // Walks the direct child controls in order (inside the scroll area of a dialog that did not fit its
    // screen, DialogContent): a visible, enabled TQelButton that is Default or
    // Cancel becomes the remembered default or cancel button (a later one replaces an earlier one).
    virtual void FindDialogButtons();
    // Finds the buttons, right-justifies left-justified direct child labels in a right-to-left
    // application, shows the form modally and returns its modal result; the remembered buttons
    // are forgotten afterwards, also when the show raised.
    virtual int ShowModal();

    TQelButton *DefaultButton() const;
    TQelButton *CancelButton() const;

protected:
    // A remembered cancel button takes the focus and is clicked; a form still open afterwards
    // closes with Cancel.
    void closeEvent(QCloseEvent *event) override;
    // Escape cancels as closing the window does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelForm();
    QPointer<TQelButton> m_defaultButton;
    QPointer<TQelButton> m_cancelButton;
};
