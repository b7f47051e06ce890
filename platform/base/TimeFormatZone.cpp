/*
 * Copies a time format without its unquoted zone letters, tracking apostrophe quotes on the way,
 * and trims the result.
 */
#include "platform/base/TimeFormatZone.h"

QString TimeFormatWithoutZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == u't')
            ++i;
        // A zone in brackets ("(t)") takes its brackets with it.
        if (!out.isEmpty() && i + 1 < format.size()) {
            // For "h:mm (tt)", out ends in "(" and ")" follows the run, so both go, the blank
            // after them, and "h:mm" remains.
            const QChar open = out.back(), close = format.at(i + 1);
            if ((open == u'(' && close == u')') || (open == u'[' && close == u']')) {
                out.chop(1);
                ++i;
            }
        }
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
    }
    return out.trimmed();
}
