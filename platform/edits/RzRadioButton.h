// The radio button of the edit-control family: a click event for the user's choice.
#pragma once

#include <QRadioButton>

#include "platform/controls/NotifyEvent.h"

class TRzRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TRzRadioButton(QWidget *parent = nullptr) : QRadioButton(parent)
    {
        connect(this, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick(this);
        });
    }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    TNotifyEvent OnClick;
};
