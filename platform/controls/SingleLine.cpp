/*
 * Detects line breaks and strips a single trailing one, working on a copy so that a refused text
 * stays unchanged.
 */
#include "platform/controls/SingleLine.h"

#include <QString>

bool HoldsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar::LineSeparator) ||
           text.contains(QChar::ParagraphSeparator);
}

bool TakeSingleLine(QString &text)
{
    qsizetype end = text.size();
    // CR LF counts as one line end: "a\r\n" becomes "a", while "a\n\n" is refused.
    if (text.endsWith(QStringLiteral("\r\n")))
        end -= 2;
    else if (end > 0 && HoldsLineBreak(text.right(1)))
        end -= 1;
    const QString line = text.left(end);
    if (HoldsLineBreak(line))
        return false;
    text = line;
    return true;
}
