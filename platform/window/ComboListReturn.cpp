/*
 * Repeats a Return pressed in a combo box's open list as a new key press for the box. An event
 * filter on the list notes the key and lets it through, so the list picks and closes as usual. A
 * zero timer then sends the copy once control is back in the event loop.
 */
#include "platform/window/ComboListReturn.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "platform/window/KeyChar.h"

namespace
{

class TListReturnToBox : public QObject
{
public:
    explicit TListReturnToBox(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        combo->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries the keypad flag, so that flag is masked out; Return with Shift,
        // Ctrl or Alt is not repeated.
        if (!IsReturnOrEnter(key->key()) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const Qt::Key which = Qt::Key(key->key());
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Once the list has picked and closed, the key goes on to the box (or its line edit).
        QTimer::singleShot(0, m_combo, [combo = m_combo, which, modifiers] {
            // By now the box may be deleted, which makes the QPointer null, or hidden, or its list
            // may still be open.
            if (!combo || !combo->isVisible() || combo->view()->isVisible())
                return;
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && (focus == combo || combo->isAncestorOf(focus)) ? focus : combo.data();
            QKeyEvent press(QEvent::KeyPress, which, modifiers);
            QApplication::sendEvent(target, &press);
        });
        return false; // the list picks the item and closes
    }

private:
    QPointer<QComboBox> m_combo;
};

} // namespace

void PassListReturnToBox(QComboBox *combo)
{
    new TListReturnToBox(combo);
}
