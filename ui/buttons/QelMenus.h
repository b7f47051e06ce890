// The tree popup menu that reports when it has closed, menu items that carry an element type, and
// the button that opens its popup menu above itself.
#pragma once

#include <QPointer>

#include "platform/controls/PopupMenu.h"
#include "platform/edits/RzButton.h"
#include "ui/controls/QelControlsUnit.h"

enum TMenuAutoFlag : quint8 { maAutomatic, maManual, maParent };

class TQELTreePopupMenu : public TPopupMenu
{
    Q_OBJECT
public:
    explicit TQELTreePopupMenu(QWidget *parent = nullptr);

    TMenuAutoFlag AutoHotkeys = maManual;
    // Raised after the menu has closed.
    TNotifyEvent OnPopDown;

    // Shows the menu at the screen point until it closes, then raises OnPopDown.
    void Popup(int X, int Y);
};

class TQelMenuItem : public TMenuItem, public TQelDisabledOnCheckOut
{
    Q_OBJECT
public:
    explicit TQelMenuItem(const QString &caption = {}, QObject *parent = nullptr);
    TQelElementType ElementType = pmeNONE;
};

class TQelPopupButton : public TRzButton,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckOut,
                        public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelPopupButton(QWidget *parent = nullptr);

    QMenu *QelPopupMenu() const { return m_menu; }
    void SetQelPopupMenu(QMenu *menu) { m_menu = menu; }
    // The screen point of the menu's top-left corner: the menu ends at the button's top edge, at the
    // button's left, kept on the screen.
    QPoint PopupPoint() const;

protected:
    void Click() override;

private:
    QPointer<QMenu> m_menu;
};
