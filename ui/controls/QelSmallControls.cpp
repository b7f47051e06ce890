/*
 * Registers three platform controls with the shared frame controller at construction, pushes a
 * check box's name and date into companion widgets, and switches a left-aligned label one way to
 * right alignment.
 */
#include "ui/controls/QelSmallControls.h"

TQelCheckBox::TQelCheckBox(QWidget *parent) : TRzCheckBox(parent)
{
    RegisterWithFrameController(this);
}

bool TQelCheckBox::SetQelDate(QWidget *picker)
{
    if (picker && !dynamic_cast<IQelCompanionDate *>(picker))
        return false;
    m_date = picker;
    return true;
}

void TQelCheckBox::UpdateCompanions(bool checked, const QString &userName, TDateTime today)
{
    if (m_label)
        m_label->setText(checked ? userName : QString());
    // The cast yields null when no date companion is set or its widget has been destroyed, so
    // nothing is called then.
    if (auto *date = dynamic_cast<IQelCompanionDate *>(m_date.data()))
        date->SetCompanionDate(checked ? today : 0);
}

TQelRadioButton::TQelRadioButton(QWidget *parent) : TRzRadioButton(parent)
{
    RegisterWithFrameController(this);
}

TQelLabel::TQelLabel(QWidget *parent) : TRzLabel(parent)
{
    RegisterWithFrameController(this);
}

bool TQelLabel::IsMirrored() const
{
    return Alignment() == taRightJustify || AutoSize();
}

void TQelLabel::Mirror()
{
    if (Alignment() == taLeftJustify && !AutoSize())
        SetAlignment(taRightJustify);
}
