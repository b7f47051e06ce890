// The push buttons of the edit-control family that carry a glyph: the menu button, which opens
// its drop-down menu under itself when clicked, and the bitmap button. Both may follow an action.
#pragma once

#include <QMenu>
#include <QPointer>

#include "platform/controls/Action.h"
#include "platform/edits/RzButton.h"

class TRzGlyphButton : public TRzButton
{
    Q_OBJECT
public:
    explicit TRzGlyphButton(QWidget *parent = nullptr) : TRzButton(parent) {}

    // The action the button follows; nullptr for none.
    TBasicAction *Action() const { return m_action; }
    void SetAction(TBasicAction *action) { m_action = action; }

private:
    QPointer<TBasicAction> m_action;
};

class TRzMenuButton : public TRzGlyphButton
{
    Q_OBJECT
public:
    explicit TRzMenuButton(QWidget *parent = nullptr) : TRzGlyphButton(parent) {}

    // Shown under the button when it is clicked; not owned.
    QMenu *DropDownMenu() const { return m_menu; }
    void SetDropDownMenu(QMenu *menu)
    {
        m_menu = menu;
        setMenu(menu);
    }

private:
    QPointer<QMenu> m_menu;
};

class TRzBitBtn : public TRzGlyphButton
{
    Q_OBJECT
public:
    explicit TRzBitBtn(QWidget *parent = nullptr) : TRzGlyphButton(parent) {}
};
