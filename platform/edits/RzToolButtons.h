// The flat buttons of the edit-control family: the tool-bar button, the tool-bar button with a
// drop-down menu, the speed button (with group, down and all-up states) and the rapid-fire button
// that repeats its click while held; and the tool bar.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <functional>

#include "platform/controls/Action.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/controls/ToolBar.h"

class TRzFlatButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TRzFlatButton(QWidget *parent = nullptr);
    // The action the button follows; nullptr for none.
    TBasicAction *Action() const { return m_action; }
    virtual void SetAction(TBasicAction *action) { m_action = action; }
    TNotifyEvent OnClick;

private:
    QPointer<TBasicAction> m_action;
};

class TRzToolbarButton : public TRzFlatButton
{
    Q_OBJECT
public:
    explicit TRzToolbarButton(QWidget *parent = nullptr) : TRzFlatButton(parent) {}
};

// Opens its drop-down menu under itself when clicked.
class TRzMenuToolbarButton : public TRzFlatButton
{
    Q_OBJECT
public:
    explicit TRzMenuToolbarButton(QWidget *parent = nullptr);
    QMenu *DropDownMenu() const { return m_menu; }
    void SetDropDownMenu(QMenu *menu);

private:
    QPointer<QMenu> m_menu;
};

// With a GroupIndex above 0 the button stays down when clicked and the other buttons of its group
// and parent come up; a down button comes up on a click only with AllowAllUp.
class TSpeedButton : public TRzFlatButton
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    bool AllowAllUp = false;

private:
    void clickedInGroup();
    int m_groupIndex = 0;
};

// Repeats its click every RepeatInterval ms after a first Delay while the left button is held.
class TRzRapidFireButton : public TRzFlatButton
{
    Q_OBJECT
public:
    explicit TRzRapidFireButton(QWidget *parent = nullptr);
    int Delay() const { return autoRepeatDelay(); }
    void SetDelay(int ms) { setAutoRepeatDelay(ms); }
    int RepeatInterval() const { return autoRepeatInterval(); }
    void SetRepeatInterval(int ms) { setAutoRepeatInterval(ms); }
};

class TRzToolbar : public TToolBar
{
    Q_OBJECT
public:
    explicit TRzToolbar(QWidget *parent = nullptr) : TToolBar(parent) {}
};
