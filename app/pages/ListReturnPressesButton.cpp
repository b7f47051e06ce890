/*
 * Turns the Return key in a list into a click on a button by filtering the events of the list's
 * view before the view handles them.
 */
#include "app/pages/ListReturnPressesButton.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/KeyChar.h"

TListReturnPressesButton::TListReturnPressesButton(TCustomdxTreeList *list, QAbstractButton *button)
    : QObject(list), m_list(list), m_button(button)
{
    list->View()->installEventFilter(this);
}

bool TListReturnPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so the keypad's Enter counts too, while Return with
        // Shift, Ctrl or Alt stays with the list. m_button turns null when the button is deleted.
        if (IsReturnOrEnter(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            !m_list->Editing() && m_button && m_button->isEnabled() && m_button->isVisible()) {
            m_button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
