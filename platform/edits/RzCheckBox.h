// The check box of the edit-control family: a click event for the user's ticks.
#pragma once

#include <QCheckBox>

#include "platform/controls/NotifyEvent.h"

class TRzCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TRzCheckBox(QWidget *parent = nullptr) : QCheckBox(parent)
    {
        connect(this, &QCheckBox::clicked, this, [this] {
            if (OnClick)
                OnClick(this);
        });
    }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    // The user ticked or cleared the box.
    TNotifyEvent OnClick;
};
