#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/window/KeyChar.h"
#include "platform/window/MessageBeep.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <algorithm>

class TdxInplaceLineEditCheck : public QValidator
{
public:
    explicit TdxInplaceLineEditCheck(TdxInplaceLineEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        if (!m_edit->CheckText || m_edit->m_keyTaken)
            return Acceptable;
        const State state = m_edit->CheckText(input);
        if (state == Invalid && m_edit->m_userChange) {
            MessageBeep(); // the change is undone: the text stays as it was
            m_edit->m_refused = true;
        }
        return state;
    }

private:
    TdxInplaceLineEdit *m_edit;
};

TdxInplaceLineEdit::TdxInplaceLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    setValidator(new TdxInplaceLineEditCheck(this));
}

bool TdxInplaceLineEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: // a paste of the selection
    case QEvent::ContextMenu:        // the menu's paste
    case QEvent::ShortcutOverride: {
        if (event->type() == QEvent::KeyPress && TakesKey) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->matches(QKeySequence::Paste)) {
                if (!takeKey(*key)) {
                    MessageBeep(); // no number text holds it: the text stays as it was
                    key->accept();
                    return true;
                }
                const QScopedValueRollback<bool> taken(m_keyTaken, true);
                return QLineEdit::event(event);
            }
        }
        const QScopedValueRollback<bool> user(m_userChange, true);
        const QString before = text();
        const int cursor = cursorPosition();
        const bool inputMethod = event->type() == QEvent::InputMethod;
        if (inputMethod && !m_beforeComposition)
            m_beforeComposition =
                TBeforeComposition{before, selectionStart(), int(selectedText().size()), cursor};
        m_refused = false;
        const bool handled = QLineEdit::event(event);
        // From a text that fails the check (one the editor set), the line edit keeps any change:
        // a change to a text that fails it is undone here, as the check undoes it from a good one.
        if (CheckText && text() != before && CheckText(text()) == QValidator::Invalid) {
            m_userChange = false; // beeped by the check already
            m_refused = true;
            setText(before);
            setCursorPosition(cursor);
        }
        if (inputMethod)
            endComposition(*static_cast<QInputMethodEvent *>(event));
        return handled;
    }
    default:
        return QLineEdit::event(event);
    }
}

bool TdxInplaceLineEdit::takeKey(QKeyEvent &event) const
{
    if (isReadOnly() || !TypesText(event.modifiers(), event.text()))
        return true; // types nothing: a deletion, a move, a chord
    const QString typed = event.text();
    return std::all_of(typed.begin(), typed.end(), [this](QChar c) { return TakesKey(c); });
}

void TdxInplaceLineEdit::endComposition(const QInputMethodEvent &event)
{
    if (!event.preeditString().isEmpty() || !m_beforeComposition)
        return; // still composing
    const TBeforeComposition before = *m_beforeComposition;
    m_beforeComposition.reset();
    if (!m_refused)
        return;
    m_userChange = false;
    before.RestoreTo(*this);
}

void TdxInplaceLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (PassEditKeyToList(*event))
        return;
    if (OnKey && OnKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
