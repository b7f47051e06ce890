/*
 * Checks passwords against the size limit, counted in UTF-8 bytes, and against a mask that sets a
 * pattern for their first characters.
 */
#include "broker/include/PasswordMask.h"

#include "broker/include/ControlCharacters.h"

bool PasswordFitsLimit(const QString &password)
{
    return password.toUtf8().size() <= MaxPasswordBytes;
}

bool PasswordMaskUsable(const QString &mask)
{
    if (mask.size() > MaxPasswordBytes)
        return false;
    for (const QChar c : mask)
        if (IsRefusedControlCharacter(c.unicode()))
            return false;
    return true;
}

bool MatchesPasswordMask(const QString &text, const QString &mask)
{
    if (mask.isEmpty())
        return true;
    if (text.size() < mask.size())
        return false;
    // Characters beyond the mask are not looked at: "L9" accepts "a7;x" but refuses "a;" and "7a".
    // Mask characters other than L and 9 refuse only a semicolon.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(';'))
            return false;
        const QChar m = mask.at(i).toUpper();
        if (m == QLatin1Char('L') && !c.isLetter())
            return false;
        if (m == QLatin1Char('9') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}
