/*
 * Sets up flat tool buttons and keeps the speed buttons of a group exclusive. Qt's checked state
 * is the down state, and the group is put in order after a click or a SetDown(true).
 */
#include "platform/edits/RzToolButtons.h"

TRzFlatButton::TRzFlatButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TRzMenuToolbarButton::TRzMenuToolbarButton(QWidget *parent) : TRzFlatButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
}

void TRzMenuToolbarButton::SetDropDownMenu(QMenu *menu)
{
    m_menu = menu;
    setMenu(menu);
}

TSpeedButton::TSpeedButton(QWidget *parent) : TRzFlatButton(parent)
{
    // Connected after the base class's slot, so OnClick runs before the group is put in order.
    connect(this, &QToolButton::clicked, this, &TSpeedButton::clickedInGroup);
}

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = qMax(0, index);
    setCheckable(m_groupIndex > 0);
}

void TSpeedButton::SetDown(bool down)
{
    if (m_groupIndex <= 0)
        return;
    setChecked(down);
    // setChecked emits no clicked, so the group is updated by hand and OnClick stays silent.
    if (down)
        clickedInGroup();
}

void TSpeedButton::clickedInGroup()
{
    if (m_groupIndex <= 0)
        return;
    if (!isChecked() && !AllowAllUp) {
        setChecked(true); // the down button of a group stays down
        return;
    }
    if (!isChecked() || !parentWidget())
        return;
    // The others come up through setChecked, which emits no clicked, so this does not run again
    // for them.
    for (TSpeedButton *other : parentWidget()->findChildren<TSpeedButton *>(Qt::FindDirectChildrenOnly))
        if (other != this && other->m_groupIndex == m_groupIndex)
            other->setChecked(false);
}

TRzRapidFireButton::TRzRapidFireButton(QWidget *parent) : TRzFlatButton(parent)
{
    setAutoRepeat(true);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(100);
}
