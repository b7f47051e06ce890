#include "platform/edits/ComboChordKeys.h"

#include "platform/window/KeyChar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{
class TChordKeys final : public QObject
{
public:
    explicit TChordKeys(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!IsKeyChord(modifiers))
            return false;
        if (!m_combo->lineEdit() && key->matches(QKeySequence::SelectAll)) {
            key->accept(); // a drop-down list has no text to select
            return true;
        }
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false; // a chord that types nothing (Ctrl+Home, Alt+Down) is the combo's
        // An editable combo's text field takes its own Ctrl keys (select all, copy, paste) and types
        // none of them; it would type the text of an Alt or Meta chord.
        if (m_combo->lineEdit() && !modifiers.testAnyFlags(Qt::AltModifier | Qt::MetaModifier))
            return false;
        key->ignore(); // the chord goes on to the parent, never to the combo's search or text
        return true;
    }

private:
    QComboBox *m_combo;
};
} // namespace

void KeepChordsFromPicking(QComboBox *combo)
{
    if (combo)
        new TChordKeys(combo);
}
