/*
 * Vetoes cell edits and turns cell texts into sort keys. A key request enters at GetSortVariant,
 * where the column's own handler answers if assigned; otherwise GetSortValue picks a padded text,
 * a fraction of a day, a number or plain text from the column's settings and class name. The first
 * matching branch wins, so CombinSort goes ahead of the class name.
 */
#include "platform/treelistbase/TdxTreeList.h"

#include "platform/base/SysUtils.h"

#include <QLocale>

TdxTreeList::TdxTreeList(QWidget *parent) : TCustomdxTreeListControl(parent) {}

bool TdxTreeList::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    bool allow = true;
    if (OnAllowValue)
        OnAllowValue(this, node, column, text, allow);
    if (!allow)
        return false;
    return TCustomdxTreeListControl::SetEditedText(node, column, text);
}

QString TdxTreeList::PadSortNumber(const QString &text, const TdxTreeListColumn *column)
{
    // Without a column the length is 5, so "42" gets 5 + 1 - 2 = 4 zeros and becomes "000042".
    const int length = column ? column->SortIntMaxLength : 5;
    if (text.size() > length)
        return text;
    return QString(length + 1 - text.size(), QLatin1Char('0')) + text;
}

QVariant TdxTreeList::GetSortVariant(TdxTreeListNode *node, int column)
{
    TdxTreeListColumn *c = Columns(column);
    if (c && c->OnQelGetNodeVariantSort) {
        QString value = node->Strings(column);
        c->OnQelGetNodeVariantSort(this, c, node, value);
        return value;
    }
    return GetSortValue(node, column);
}

namespace
{
// Hour texts: whole minutes, "#" and the minutes per day; the value is a count of days.
QVariant hourSortValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    // Nothing before the "#" yields a value near the lowest double, so such cells sort below
    // ordinary hour values.
    if (hash == 0)
        return -1.7E308;
    if (hash < 0 || hash == text.size() - 1)
        return 0;
    int perDay = 0;
    if (!TryStrToInt(text.mid(hash + 1), perDay))
        return text;
    if (perDay == 0)
        return 0;
    int minutes = 0;
    if (!TryStrToInt(text.left(hash), minutes))
        return text;
    // "90#480" gives 90 / 480 = 0.1875 of a day; a zero divisor has already returned 0.
    return double(minutes) / double(perDay);
}
} // namespace

QVariant TdxTreeList::GetSortValue(TdxTreeListNode *node, int column)
{
    TdxTreeListColumn *c = Columns(column);
    if (!c)
        return TCustomdxTreeListControl::GetSortValue(node, column);
    const QString text = node->Strings(column);
    if (c->CombinSort) {
        int number = 0;
        // Padding makes text order follow number order: "000009" sorts before "000010", while "9"
        // would sort after "10".
        return TryStrToInt(text, number) ? PadSortNumber(text, c) : text;
    }
    const QString className = c->ClassName();
    if (className == QLatin1String("QelHourColumn"))
        return hourSortValue(text);
    if (IsNumericSortColumn(column) && className != QLatin1String("QelTreeListDateColumn") &&
        className != QLatin1String("QelTreeListDateTimeColumn")) {
        if (text.isEmpty())
            return 0;
        const QLocale locale;
        QString plain = text;
        plain.remove(locale.groupSeparator());
        bool ok = false;
        const double number = locale.toDouble(plain.trimmed(), &ok);
        return ok ? QVariant(number) : QVariant(text);
    }
    return Options().testFlag(aoCaseInsensitive) ? text.toUpper() : text;
}
