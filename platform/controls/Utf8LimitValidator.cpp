#include "Utf8LimitValidator.h"

#include "MessageBeep.h"
#include "UTF8Utils.h"

QValidator::State Utf8LimitValidator::validate(QString &input, int &) const
{
    if (Utf8LengthFits(input, QString(), m_maxBytes))
        return Acceptable;
    if (!m_quiet || !*m_quiet)
        MessageBeep();
    return Invalid;
}
