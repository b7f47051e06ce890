// The one-line text window of the number and date in-place editors: every key press goes to its
// editor first, which may take it; Return, Enter and Escape go on to the tree list.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>
#include <optional>

#include "platform/edits/LineEditSelection.h"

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
    // Set, a typed key is judged on its own instead: a character it takes goes into the text whatever
    // the text then reads as (the editor judges the whole text when it is left), any other is refused
    // with a beep. A key that types nothing (a deletion) is taken; a paste by a key passes CheckText.
    std::function<bool(QChar)> TakesKey;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TdxInplaceLineEditCheck;
    using TBeforeComposition = TLineEditSelection;
    void endComposition(const QInputMethodEvent &event);
    // Whether a typed key is judged by TakesKey; false refuses it with a beep.
    bool takeKey(QKeyEvent &event) const;
    bool m_userChange = false; // inside the handling of a user's input
    bool m_keyTaken = false;   // inside a key TakesKey took: no check of the text it leaves
    bool m_refused = false;    // the last user's change was refused
    std::optional<TBeforeComposition> m_beforeComposition;
};
