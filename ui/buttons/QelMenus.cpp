/*
 * Popup menus and a button that opens its menu above itself, kept below the top of the screen.
 */
#include "ui/buttons/QelMenus.h"

#include <QScreen>

TQELTreePopupMenu::TQELTreePopupMenu(QWidget *parent) : TPopupMenu(parent) {}

void TQELTreePopupMenu::Popup(int X, int Y)
{
    exec(QPoint(X, Y));
    if (OnPopDown)
        OnPopDown(this);
}

TQelMenuItem::TQelMenuItem(const QString &caption, QObject *parent) : TMenuItem(caption, parent) {}

TQelPopupButton::TQelPopupButton(QWidget *parent) : TRzButton(parent) {}

QPoint TQelPopupButton::PopupPoint() const
{
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    const int menuHeight = m_menu ? m_menu->sizeHint().height() : 0;
    // With the button's top at 30 and a menu 200 high, y is -170, which the clamp raises to the
    // screen's top, for example 0.
    int y = corner.y() - menuHeight;
    if (QScreen *s = screen())
        y = qMax(y, s->geometry().top());
    return {corner.x(), y};
}

void TQelPopupButton::Click()
{
    TRzButton::Click();
    if (m_menu)
        m_menu->popup(PopupPoint());
}
