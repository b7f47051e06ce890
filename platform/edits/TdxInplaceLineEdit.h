// The one-line text window of the number and date in-place editors: every key press goes to its
// editor first, which may take it; Return, Enter and Escape go on to the tree list.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>
#include <optional>

class QInputMethodEvent;

class TdxInplaceLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TdxInplaceLineEdit(QWidget *parent);

    // True when the editor took the key (refused or handled it); the edit does nothing more.
    std::function<bool(QKeyEvent *)> OnKey;
    // The editor's check of the text a user's change would leave, whatever brings it: a typed key,
    // a paste, a drop or an input method's commit. Invalid refuses the change with a beep and the
    // text stays as it was; unset, every text passes. Texts the editor sets itself are not refused.
    std::function<QValidator::State(const QString &)> CheckText;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TdxInplaceLineEditCheck;
    // The text and selection from before an input method's composition, put back when its commit is
    // refused (its pre-edit removed the selected text).
    struct TBeforeComposition {
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;
        int cursor = 0;
    };
    void endComposition(const QInputMethodEvent &event);
    bool m_userChange = false; // inside the handling of a user's input
    bool m_refused = false;    // the last user's change was refused
    std::optional<TBeforeComposition> m_beforeComposition;
};
