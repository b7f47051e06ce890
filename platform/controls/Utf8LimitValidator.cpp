/*
 * Checks the edit's whole text against the byte limit; returning Invalid, not Intermediate, makes
 * Qt refuse the change.
 */
#include "platform/controls/Utf8LimitValidator.h"

#include "platform/base/UTF8Utils.h"
#include "platform/window/MessageBeep.h"

QValidator::State Utf8LimitValidator::validate(QString &input, int &) const
{
    if (Utf8LengthFits(input, QString(), m_maxBytes))
        return Acceptable;
    if (!m_quiet || !*m_quiet)
        MessageBeep();
    return Invalid;
}
