/*
 * Checks, cleans and shortens names through free functions that keep no state, so they may be
 * called in any order.
 */
#include "columns/pivotgrid/QelDxDBGridNames.h"

#include <QChar>

bool IsQelServerName(const QString &name)
{
    int length = 0;
    // Counting code points lets a letter outside the basic plane count once; the loop stops at
    // character 129.
    for (const char32_t c : name.toUcs4()) {
        if (++length > QelServerNameMaxLength)
            return false;
        if (c != U'_' && !QChar::isLetter(c) && !QChar::isDigit(c))
            return false;
    }
    return length > 0;
}

QString QelCleanCaption(const QString &caption)
{
    QString clean;
    clean.reserve(caption.size());
    for (const QChar c : caption)
        if (c.category() != QChar::Other_Control)
            clean += c;
    return clean;
}

QString QelTraceName(const QString &name)
{
    constexpr int shown = 64;
    QString text = name.left(shown);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    // A name of 70 characters gives 64 and the dots, 67 in all.
    if (name.size() > shown)
        text += QStringLiteral("...");
    return text;
}

const char *QelNameOriginText(TQelNameOrigin origin)
{
    switch (origin) {
    case TQelNameOrigin::Designed:
        return "designed";
    case TQelNameOrigin::Dynamic:
        return "dynamic";
    case TQelNameOrigin::Attribute:
        return "attribute";
    case TQelNameOrigin::PerValue:
        return "per-value";
    case TQelNameOrigin::Calculated:
        return "calculated";
    }
    // Reached only by a value outside the enumeration.
    return "";
}
