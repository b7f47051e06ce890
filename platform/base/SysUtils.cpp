/*
 * Turns text into integers along one path: TryStrToInt64 parses, TryStrToInt narrows its result to
 * int, and the other functions turn a failure into an exception or a default.
 */
#include "platform/base/SysUtils.h"

bool TryStrToInt64(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    bool negative = false;
    QStringView v(t);
    // The sign comes off first so that it may stand before a hex prefix: "-$1F" gives -31.
    if (v.startsWith(u'-') || v.startsWith(u'+')) {
        negative = v.front() == u'-';
        v = v.mid(1);
    }
    qint64 r = 0;
    if (v.startsWith(u'$'))
        r = v.mid(1).toLongLong(&ok, 16);
    else if (v.startsWith(u"0x", Qt::CaseInsensitive))
        r = v.mid(2).toLongLong(&ok, 16);
    else if (!v.isEmpty() && v.front().isDigit())
        r = v.toLongLong(&ok, 10);
    if (!ok)
        return false;
    // The output is written on success alone; refused text leaves the caller's variable as it was.
    value = negative ? -r : r;
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int StrToIntDef(const QString &text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}
