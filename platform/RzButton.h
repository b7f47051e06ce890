// The push button of the edit-control family: a click event.
#pragma once

#include <QPushButton>

#include "NotifyEvent.h"

class TRzButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TRzButton(QWidget *parent = nullptr) : QPushButton(parent)
    {
        connect(this, &QPushButton::clicked, this, [this] { Click(); });
    }
    TNotifyEvent OnClick;

protected:
    // The button was clicked: raises OnClick.
    virtual void Click()
    {
        if (OnClick)
            OnClick(this);
    }
};
