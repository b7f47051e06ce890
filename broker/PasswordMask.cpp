#include "broker/include/PasswordMask.h"

bool PasswordFitsLimit(const QString &password)
{
    return password.toUtf8().size() <= MaxPasswordBytes;
}

bool PasswordMaskUsable(const QString &mask)
{
    if (mask.size() > MaxPasswordBytes)
        return false;
    for (const QChar c : mask) {
        const char16_t u = c.unicode();
        const bool bidi = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
                          (u >= 0x2066 && u <= 0x2069);
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || bidi)
            return false;
    }
    return true;
}

bool MatchesPasswordMask(const QString &text, const QString &mask)
{
    if (mask.isEmpty())
        return true;
    if (text.size() < mask.size())
        return false;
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
