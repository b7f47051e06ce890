#include "platform/controls/SingleLineValidator.h"

#include "platform/window/MessageBeep.h"

#include <QLineEdit>

TSingleLineValidator::TSingleLineValidator(QObject *parent, const QValidator *next)
    : QValidator(parent), m_next(next)
{
}

QValidator::State TSingleLineValidator::validate(QString &input, int &pos) const
{
    if (input.contains(u'\r') || input.contains(u'\n')) {
        MessageBeep();
        return Invalid;
    }
    return m_next ? m_next->validate(input, pos) : Acceptable;
}

void TSingleLineValidator::Install(QLineEdit *edit)
{
    if (edit && !dynamic_cast<const TSingleLineValidator *>(edit->validator()))
        edit->setValidator(new TSingleLineValidator(edit, edit->validator()));
}
