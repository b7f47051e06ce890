// The grid's filter conditions: condition groups, operators, their text form and their evaluation;
// and the grid's filter steps built on them (a pass over the records, value captions, the drop-down
// list box, applying a column's chosen values).
#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/window/Translation.h"

#include "platform/dbgrid/TdxPopupCheckList.h"

#include <QRegularExpression>
#include <functional>

// ---------------------------------------------------------------- criteria

namespace
{
// Field names match regardless of case, so a condition on "city" belongs to the field "City"; the
// text form's check for repeated fields follows the same rule.
bool sameField(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether an item names the field: a condition on it, a value group of it, or a group holding one.
bool names(const TdxDBGridFilterItem &item, const QString &field)
{
    if (!item.IsGroup)
        return sameField(item.Condition.FieldName, field);
    // The group's own field is tested before its children because a value group can be empty and
    // still belong to its field.
    if (!item.GroupField.isEmpty() && sameField(item.GroupField, field))
        return true;
    for (const TdxDBGridFilterItem &child : item.Items)
        if (names(child, field))
            return true;
    return false;
}

// Whether every condition of an item is on the field (a value group of it counts).
bool onlyNames(const TdxDBGridFilterItem &item, const QString &field)
{
    if (!item.IsGroup)
        return sameField(item.Condition.FieldName, field);
    // A group that carries another field's name is ruled out at once, whatever its conditions are
    // on.
    if (!item.GroupField.isEmpty() && !sameField(item.GroupField, field))
        return false;
    for (const TdxDBGridFilterItem &child : item.Items)
        if (!onlyNames(child, field))
            return false;
    // A group with neither a field name nor items belongs to no field, so SetGroup leaves it where
    // it is.
    return !item.GroupField.isEmpty() || !item.Items.empty();
}

// Walks the tree depth first, left to right, and hands visit references to the stored conditions
// themselves; ConditionsOn relies on that when it keeps their addresses.
void forEachCondition(const std::vector<TdxDBGridFilterItem> &items,
                      const std::function<void(const TdxDBGridFilterCondition &)> &visit)
{
    for (const TdxDBGridFilterItem &item : items) {
        if (item.IsGroup)
            forEachCondition(item.Items, visit);
        else
            visit(item.Condition);
    }
}

// Keeps the spelling met first: after "City", a later "CITY" adds nothing.
void addField(QStringList &out, const QString &field)
{
    for (const QString &f : out)
        if (sameField(f, field))
            return;
    out << field;
}

// Removes the field's conditions and value groups; groups emptied by that go too.
void removeField(std::vector<TdxDBGridFilterItem> &items, const QString &field)
{
    // erase invalidates the iterator but returns the next position, so each branch assigns the
    // iterator itself and the loop header has no increment.
    for (auto it = items.begin(); it != items.end();) {
        if (!it->IsGroup) {
            it = sameField(it->Condition.FieldName, field) ? items.erase(it) : it + 1;
            continue;
        }
        if (!it->GroupField.isEmpty() && sameField(it->GroupField, field)) {
            it = items.erase(it);
            continue;
        }
        // Noted before the recursion so that only a group emptied by this call is erased. With A
        // removed, an unnamed group (A = 1 or A = 2) goes, while one that was already empty, or
        // one named for another field, stays.
        const bool hadItems = !it->Items.empty();
        removeField(it->Items, field);
        it = hadItems && it->Items.empty() && it->GroupField.isEmpty() ? items.erase(it) : it + 1;
    }
}

// Stops at the first child that settles the group: a true one for OR, a false one for AND. Child
// results false, true end an OR group with true at the second child; true, false end an AND group
// with false there.
bool evaluate(const TdxDBGridFilterItem &item, const std::function<QString(const QString &)> &textOf,
              const TdxFilterMatchOptions &options)
{
    if (!item.IsGroup)
        return TdxDBGridFilterCriteria::Matches(item.Condition, textOf(item.Condition.FieldName), options);
    for (const TdxDBGridFilterItem &child : item.Items)
        if (evaluate(child, textOf, options) == item.Or)
            return item.Or;
    return !item.Or; // an empty OR group keeps nothing, an empty AND group everything
}

std::optional<double> numberOf(const QString &text, const TdxFilterMatchOptions &options)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    double value = 0;
    if (TryStrToFloat(trimmed, value, options.Settings ? *options.Settings : SystemFormatSettings()))
        return value;
    bool ok = false;
    value = trimmed.toDouble(&ok); // stored number texts use "."
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Builds the expression character by character: % becomes .* and _ becomes a single dot, while the
// rest is escaped to stand for itself. "a.b%" thus becomes "a\.b.*", where the first dot matches
// only a dot.
QRegularExpression makeLikePattern(const QString &pattern, bool caseInsensitive)
{
    QString expression;
    for (QChar c : pattern) {
        if (c == u'%')
            expression += QLatin1String(".*");
        else if (c == u'_')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole text, so "ab" does not match "cab"; that takes
    // "%ab".
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
}

// The expression of the last pattern asked for: a pass over the rows asks for the same few.
const QRegularExpression &likePattern(const QString &pattern, bool caseInsensitive)
{
    // Each thread has its own cache, so no lock is needed. The returned reference points into it
    // and may dangle after the next call, so use it at once, as Matches does.
    thread_local QHash<QString, QRegularExpression> cache;
    // The leading letter keeps the two case modes of one pattern apart, since the compiled options
    // differ.
    const QString key = (caseInsensitive ? u'i' : u's') + pattern;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Bounds the cache: when a new pattern finds 65 entries, all are dropped before it is
        // added.
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(key, makeLikePattern(pattern, caseInsensitive));
    }
    return *it;
}

// Indexed by the operator's number, so the order here must follow the fo constants; DisplayText
// reads it.
const char *const kOperatorSymbols[kFilterOperatorCount] = {
    "=", "<", "<=", ">", ">=", "like", "begins with", "<>", "not like"};
} // namespace

// Appends at the top level, where Evaluate joins the items with AND. Earlier conditions on the
// field stay, unlike with Set, so two calls can build a range such as >= 5 and <= 9.
void TdxDBGridFilterCriteria::AddCondition(const QString &field, int op, const QVariant &value,
                                           const QString &caption)
{
    TdxDBGridFilterItem item;
    item.Condition = {field, op, value, caption};
    m_items.push_back(std::move(item));
}

// Lists each field once in the order of first appearance. A group's own field is added before its
// children's, so a value group without values still reports its field.
QStringList TdxDBGridFilterCriteria::FieldNames() const
{
    QStringList out;
    std::function<void(const std::vector<TdxDBGridFilterItem> &)> walk =
        [&](const std::vector<TdxDBGridFilterItem> &items) {
            for (const TdxDBGridFilterItem &item : items) {
                if (!item.IsGroup) {
                    addField(out, item.Condition.FieldName);
                    continue;
                }
                if (!item.GroupField.isEmpty())
                    addField(out, item.GroupField);
                walk(item.Items);
            }
        };
    walk(m_items);
    return out;
}

// Also true when the field appears only inside a group mixed with other fields.
bool TdxDBGridFilterCriteria::Has(const QString &field) const
{
    for (const TdxDBGridFilterItem &item : m_items)
        if (names(item, field))
            return true;
    return false;
}

// The pointers lead into this object's own items, at any depth, and hold only until the criteria
// are changed or destroyed.
std::vector<const TdxDBGridFilterCondition *>
TdxDBGridFilterCriteria::ConditionsOn(const QString &field) const
{
    std::vector<const TdxDBGridFilterCondition *> out;
    forEachCondition(m_items, [&](const TdxDBGridFilterCondition &c) {
        if (sameField(c.FieldName, field))
            out.push_back(&c);
    });
    return out;
}

// The first condition on the field decides for all of them; a field without conditions counts as
// included.
bool TdxDBGridFilterCriteria::IsIncludeField(const QString &field) const
{
    const auto conditions = ConditionsOn(field);
    return conditions.empty() || !IsExcludeFilterOperator(conditions.front()->Operator);
}

// Gathers only the equal-to conditions, at any depth, so a field filtered by < or like yields an
// empty list. A null value comes out as an empty string here.
QStringList TdxDBGridFilterCriteria::Values(const QString &field) const
{
    QStringList out;
    for (const TdxDBGridFilterCondition *c : ConditionsOn(field))
        if (c->Operator == foEqual)
            out << c->Value.toString();
    return out;
}

void TdxDBGridFilterCriteria::SetGroup(const QString &field, const TdxDBGridFilterItem &group)
{
    // The new group takes the place of the first item that names only this field; mixed groups lose
    // their conditions on it.
    std::vector<TdxDBGridFilterItem> out;
    // Room for one more than now, for the case where the group is appended at the end.
    out.reserve(m_items.size() + 1);
    bool placed = false;
    for (const TdxDBGridFilterItem &item : m_items) {
        // With items A = 1, B > 5, A like x, setting A gives the new group, then B > 5: the first
        // item is replaced and the third dropped.
        if (onlyNames(item, field)) {
            if (!placed)
                out.push_back(group);
            placed = true;
            continue;
        }
        // removeField works on a list and may erase the item altogether, so a copy is wrapped in a
        // list of one; whatever is left, one item or none, goes to the output.
        std::vector<TdxDBGridFilterItem> one{item};
        removeField(one, field);
        out.insert(out.end(), one.begin(), one.end());
    }
    if (!placed)
        out.push_back(group);
    m_items = std::move(out);
}

// Builds an OR group of equal-to conditions and passes it to SetGroup. An empty list still sets a
// group, and an empty OR group keeps no record; use Remove to lift the filter from the field.
void TdxDBGridFilterCriteria::Set(const QString &field, const QStringList &values)
{
    TdxDBGridFilterItem group;
    group.IsGroup = true;
    group.Or = true;
    group.GroupField = field;
    QStringList unique;
    for (const QString &v : values) {
        // Duplicates are dropped by exact comparison, so "a" and "A" both stay even where matching
        // ignores case.
        if (unique.contains(v))
            continue;
        unique << v;
        TdxDBGridFilterItem item;
        item.Condition = {field, foEqual, v, QString()};
        group.Items.push_back(std::move(item));
    }
    SetGroup(field, group);
}

void TdxDBGridFilterCriteria::Remove(const QString &field)
{
    removeField(m_items, field);
}

// Tests one condition against a record's text. For the negated operators the positive test is done
// and then flipped by comparing it with exclude, so each pair shares one branch.
bool TdxDBGridFilterCriteria::Matches(const TdxDBGridFilterCondition &condition, const QString &text,
                                      const TdxFilterMatchOptions &options)
{
    const bool exclude = IsExcludeFilterOperator(condition.Operator);
    if (!condition.Value.isValid() || condition.Value.isNull()) {
        // The empty value: only equal and its negation ask for it.
        if (condition.Operator == foEqual || condition.Operator == foNotEqual)
            return text.isEmpty() != exclude;
        return false;
    }
    const QString value = condition.Value.toString();
    const Qt::CaseSensitivity cs = options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (condition.Operator) {
    case foEqual:
    case foNotEqual:
        return (QString::compare(text, value, cs) == 0) != exclude;
    case foLike:
    case foNotLike:
        return likePattern(value, options.CaseInsensitive).match(text).hasMatch() != exclude;
    case foBeginsWith:
        return text.startsWith(value, cs);
    case foLess:
    case foLessEqual:
    case foGreater:
    case foGreaterEqual: {
        // An empty text has no place in an order, so it fails all four range operators, including
        // <= and >=.
        if (text.isEmpty())
            return false;
        int c = 0;
        // Numbers are compared as numbers only if both sides read as such: "10" is then greater
        // than "9", though as text it sorts before it. If either side is no number, the texts are
        // compared.
        const auto x = numberOf(text, options), y = numberOf(value, options);
        if (x && y)
            c = *x < *y ? -1 : *y < *x ? 1 : 0;
        else
            c = QString::compare(text, value, cs);
        switch (condition.Operator) {
        case foLess:
            return c < 0;
        case foLessEqual:
            return c <= 0;
        case foGreater:
            return c > 0;
        // Only foGreaterEqual can arrive here, since the outer cases admit just the four range
        // operators.
        default:
            return c >= 0;
        }
    }
    default:
        return false;
    }
}

// The top-level items are joined by AND, so empty criteria accept everything. textOf supplies the
// record's text for a field name, which lets the same criteria run over any source of records.
bool TdxDBGridFilterCriteria::Evaluate(const std::function<QString(const QString &field)> &textOf,
                                       const TdxFilterMatchOptions &options, const QString &exceptField) const
{
    for (const TdxDBGridFilterItem &item : m_items) {
        // The whole item is passed over if it names the field anywhere, so in a mixed group the
        // conditions on other fields are passed over too.
        if (!exceptField.isEmpty() && names(item, exceptField))
            continue;
        if (!evaluate(item, textOf, options))
            return false;
    }
    return true;
}

// Asks whether a single value of the field would pass. Only items wholly on the field are
// consulted, as a mixed group cannot be decided without the record's other texts.
bool TdxDBGridFilterCriteria::Accepts(const QString &field, const QString &valueText,
                                      const TdxFilterMatchOptions &options) const
{
    // Ignoring the field name is sound here because onlyNames has already limited the items to
    // this one field.
    const auto textOf = [&valueText](const QString &) { return valueText; };
    for (const TdxDBGridFilterItem &item : m_items)
        if (onlyNames(item, field) && !evaluate(item, textOf, options))
            return false;
    return true;
}

// Joins the items with "and", as Evaluate does. Captions of fields and values come from the two
// callbacks, so this code needs no knowledge of the grid's columns.
QString TdxDBGridFilterCriteria::DisplayText(
    const std::function<QString(const QString &field)> &fieldCaption,
    const std::function<QString(const QString &field, const QString &value)> &valueText,
    const QString &noneText) const
{
    // A null value shows as noneText; otherwise a caption stored with the condition wins over the
    // callback's text.
    const auto shown = [&](const TdxDBGridFilterCondition &c) {
        if (!c.Value.isValid() || c.Value.isNull())
            return noneText;
        return c.Caption.isEmpty() ? valueText(c.FieldName, c.Value.toString()) : c.Caption;
    };
    std::function<QString(const TdxDBGridFilterItem &)> text = [&](const TdxDBGridFilterItem &item) {
        if (!item.IsGroup)
            return fieldCaption(item.Condition.FieldName) + u' ' +
                   QLatin1String(
                       kOperatorSymbols[std::clamp(item.Condition.Operator, 0, kFilterOperatorCount - 1)]) +
                   u' ' + shown(item.Condition);
        // One field, all equal (OR) or all unequal (AND): the short form.
        const QString field = item.GroupField.isEmpty() && !item.Items.empty() && !item.Items.front().IsGroup
                                  ? item.Items.front().Condition.FieldName
                                  : item.GroupField;
        // The operator that all children must share for the short form. City = Rome or City = Oslo
        // becomes "City in (Rome, Oslo)"; with <> and AND it becomes "City not in (Rome, Oslo)".
        const int op = item.Or ? foEqual : foNotEqual;
        // A group with a field but no items stays simple and reads "City in ()" if it is an OR
        // group.
        bool simple = !field.isEmpty();
        for (const TdxDBGridFilterItem &child : item.Items)
            simple = simple && !child.IsGroup && child.Condition.Operator == op &&
                     sameField(child.Condition.FieldName, field);
        if (simple) {
            QStringList values;
            for (const TdxDBGridFilterItem &child : item.Items)
                values << shown(child.Condition);
            return fieldCaption(field) + (item.Or ? QStringLiteral(" in (") : QStringLiteral(" not in (")) +
                   values.join(QStringLiteral(", ")) + u')';
        }
        // Brackets around the joined parts keep a nested OR group distinct from the "and" around
        // it, as in "(A < 5 or B = 2) and C = 1".
        QStringList parts;
        for (const TdxDBGridFilterItem &child : item.Items)
            parts << text(child);
        return u'(' + parts.join(item.Or ? QStringLiteral(" or ") : QStringLiteral(" and ")) + u')';
    };
    QStringList parts;
    for (const TdxDBGridFilterItem &item : m_items)
        parts << text(item);
    return parts.join(QStringLiteral(" and "));
}

// ---------------------------------------------------------------- text form

namespace
{
// A value group the older line form holds: OR, equal-to conditions on its own field, texts only.
bool isPlainValueGroup(const TdxDBGridFilterItem &item)
{
    if (!item.IsGroup || !item.Or || item.GroupField.isEmpty())
        return false;
    // The older line has no place for an operator, a caption or a null value, so a child that
    // needs one of them sends the whole group to the $g form, where nothing is lost.
    for (const TdxDBGridFilterItem &child : item.Items) {
        const TdxDBGridFilterCondition &c = child.Condition;
        if (child.IsGroup || c.Operator != foEqual || !sameField(c.FieldName, item.GroupField) ||
            c.Value.typeId() != QMetaType::QString || !c.Caption.isEmpty())
            return false;
    }
    return true;
}

// The marker $0 keeps a null value apart from an empty text, which is written as an escaped value.
QString valueText(const QVariant &value)
{
    return !value.isValid() || value.isNull() ? QStringLiteral("$0")
                                              : TdxDBGridFilterCriteria::Escape(value.toString());
}

void writeItems(const std::vector<TdxDBGridFilterItem> &items, bool top, QStringList &lines,
                QStringList &plain)
{
    for (const TdxDBGridFilterItem &item : items) {
        // Only the first plain group of a field at the top level gets the older form, because
        // FromText refuses a repeated field and any such line inside an open group. A second one
        // is written between $g and $e.
        if (top && isPlainValueGroup(item) && !plain.contains(item.GroupField, Qt::CaseInsensitive)) {
            plain << item.GroupField;
            QStringList parts{TdxDBGridFilterCriteria::Escape(item.GroupField)};
            for (const TdxDBGridFilterItem &child : item.Items)
                parts << TdxDBGridFilterCriteria::Escape(child.Condition.Value.toString());
            lines << parts.join(u'\t');
        } else if (item.IsGroup) {
            lines << QStringLiteral("$g\t%1\t%2")
                         .arg(item.Or ? QStringLiteral("OR") : QStringLiteral("AND"),
                              TdxDBGridFilterCriteria::Escape(item.GroupField));
            // Passing false for top makes nested value groups use the $g form as well.
            writeItems(item.Items, false, lines, plain);
            lines << QStringLiteral("$e");
        } else {
            const TdxDBGridFilterCondition &c = item.Condition;
            // The five tab-separated parts are the marker, operator number, field, value and
            // caption. FromText requires exactly five, so the caption is written even when empty.
            lines << QStringList{QStringLiteral("$c"), QString::number(c.Operator),
                                 TdxDBGridFilterCriteria::Escape(c.FieldName), valueText(c.Value),
                                 TdxDBGridFilterCriteria::Escape(c.Caption)}
                         .join(u'\t');
        }
    }
}
} // namespace

// Empty criteria give an empty text, which FromText turns back into empty criteria.
QString TdxDBGridFilterCriteria::ToText() const
{
    QStringList lines, plain;
    writeItems(m_items, true, lines, plain);
    return lines.join(QStringLiteral("\r\n"));
}

// Reads the lines of ToText in one pass, with open as a stack of groups. Any malformed line makes
// the whole result nullopt, so the caller never gets half a filter.
std::optional<TdxDBGridFilterCriteria> TdxDBGridFilterCriteria::FromText(const QString &text)
{
    TdxDBGridFilterCriteria criteria;
    if (text.isEmpty())
        return criteria;
    QString normalised = text;
    // Lines may end in CR LF or in LF alone; both are split alike.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The open groups, innermost last; the top level is the criteria's own list.
    std::vector<TdxDBGridFilterItem> open;
    QStringList plain;
    // Looked up anew at each use, because pushing or popping a group changes which list receives
    // the next item, and a push may move the open groups in memory.
    const auto target = [&]() -> std::vector<TdxDBGridFilterItem> & {
        return open.empty() ? criteria.m_items : open.back().Items;
    };
    for (const QString &line : normalised.split(u'\n')) {
        const QStringList parts = line.split(u'\t');
        const QString &head = parts.front();
        if (head == u"$c") {
            if (parts.size() != 5)
                return std::nullopt;
            bool ok = false;
            const int op = parts[1].toInt(&ok);
            const auto field = Unescape(parts[2]);
            const auto caption = Unescape(parts[4]);
            // Comparing the number's text with the part admits only the form ToText writes: "1"
            // passes, while "01" and "+1" are refused although toInt reads them as 1.
            if (!ok || op < 0 || op >= kFilterOperatorCount || parts[1] != QString::number(op) || !field ||
                field->trimmed().isEmpty() || !caption)
                return std::nullopt;
            QVariant value;
            // Tested on the raw part, before unescaping, so that the null marker is not taken for
            // a value; value then stays an invalid QVariant.
            if (parts[3] != u"$0") {
                const auto v = Unescape(parts[3]);
                if (!v)
                    return std::nullopt;
                value = *v;
            }
            TdxDBGridFilterItem item;
            item.Condition = {*field, op, value, *caption};
            target().push_back(std::move(item));
        } else if (head == u"$g") {
            if (parts.size() != 3 || (parts[1] != u"OR" && parts[1] != u"AND"))
                return std::nullopt;
            const auto field = Unescape(parts[2]);
            if (!field)
                return std::nullopt;
            TdxDBGridFilterItem group;
            group.IsGroup = true;
            group.Or = parts[1] == u"OR";
            group.GroupField = *field;
            open.push_back(std::move(group));
        } else if (head == u"$e") {
            if (parts.size() != 1 || open.empty())
                return std::nullopt;
            // The group is popped before target() is called, so that target() yields the list of
            // its parent; otherwise the group would go into its own items.
            TdxDBGridFilterItem group = std::move(open.back());
            open.pop_back();
            target().push_back(std::move(group));
        } else {
            // A field's value group in the older form: top level only, each field once.
            const auto name = Unescape(head);
            if (!open.empty() || !name || name->trimmed().isEmpty() ||
                plain.contains(*name, Qt::CaseInsensitive))
                return std::nullopt;
            plain << *name;
            QStringList values;
            // Part 0 is the field, the rest are its values. A line with the field alone gives a
            // group without conditions, matching what writeItems produces for an empty value
            // group.
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const auto v = Unescape(parts[i]);
                if (!v)
                    return std::nullopt;
                values << *v;
            }
            TdxDBGridFilterItem group;
            group.IsGroup = true;
            group.GroupField = *name;
            for (const QString &v : values) {
                TdxDBGridFilterItem item;
                item.Condition = {*name, foEqual, v, QString()};
                group.Items.push_back(std::move(item));
            }
            criteria.m_items.push_back(std::move(group));
        }
    }
    // A group still open here lacks its $e line, so the text is cut short or damaged.
    if (!open.empty())
        return std::nullopt;
    return criteria;
}

// Folds the text onto one line by writing each line break as $$; FromLayoutText undoes it.
QString TdxDBGridFilterCriteria::ToLayoutText() const
{
    QString text = ToText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("$$"));
    return text;
}

std::optional<TdxDBGridFilterCriteria> TdxDBGridFilterCriteria::FromLayoutText(const QString &text)
{
    // Scanned left to right: "$$" is a line break, any other "$" pair is left for the line reader.
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Taking the characters in pairs settles runs of $: in "$$$e" the first two are the line
        // break and "$e" remains as the next line's marker. A plain replacement could not tell
        // which pairs belong together.
        if (text[i] == u'$' && i + 1 < text.size()) {
            if (text[i + 1] == u'$')
                lines += QStringLiteral("\r\n");
            else
                lines += text.mid(i, 2);
            // Skips the pair's second character, so it cannot be taken for the start of another
            // pair.
            ++i;
        } else if (text[i] == u'\r' || text[i] == u'\n') {
            return std::nullopt; // the layout form holds no raw line break
        } else {
            lines += text[i];
        }
    }
    return FromText(lines);
}

// ---------------------------------------------------------------- the grid's filter steps

bool TCustomdxDBGrid::HoldsAllRecordsAsNodes() const
{
    return m_gridOptions.testFlag(egoLoadAllRecords);
}

// Settings points at the data set's own format settings, so the options must not be used after the
// data set is gone. Without a data set it is null and numberOf takes the system's settings.
TdxFilterMatchOptions TCustomdxDBGrid::FilterMatchOptions() const
{
    TdxFilterMatchOptions options;
    options.CaseInsensitive = Filter.CaseInsensitive;
    options.Settings = DataSet() ? &DataSet()->FormatSettings() : nullptr;
    return options;
}

// Copies and compiles the criteria on each call. For a run over many records, take FilterPass once
// and call its result for each record.
bool TCustomdxDBGrid::RecordPassesFilter(int record, int exceptColumn) const
{
    return FilterPass(exceptColumn)(record);
}

namespace
{
// The criteria made ready for a pass over many records: fields as indexes, and a group of equal
// conditions on one field (OR) or of unequal ones (AND) as one set of texts.
struct TCompiledFilterItem {
    enum Kind { Condition, InSet, NotInSet, Group } kind = Condition;
    // Points into the criteria the item was compiled from, which must therefore outlive it;
    // FilterPass sees to that.
    const TdxDBGridFilterCondition *condition = nullptr;
    int field = -1;
    QSet<QString> texts; // folded when the filter ignores case
    bool empty = false;  // a null value among them: the empty text counts
    bool orGroup = true;
    std::vector<TCompiledFilterItem> items;
};

// Resolves field names once, so that a pass need not look them up for each record. A field the
// data set lacks gets index -1, and passes then reads its text as empty.
TCompiledFilterItem compileItem(const TdxDBGridFilterItem &item, const TMemoryDataSet &data,
                                bool caseInsensitive)
{
    const auto fieldOf = [&data](const QString &name) {
        const TField *f = data.FindField(name);
        return f ? f->Index() : -1;
    };
    TCompiledFilterItem out;
    if (!item.IsGroup) {
        out.condition = &item.Condition;
        out.field = fieldOf(item.Condition.FieldName);
        return out;
    }
    out.orGroup = item.Or;
    const int op = item.Or ? foEqual : foNotEqual;
    // An empty group is kept out of the set kinds, so that it follows the rule for empty groups in
    // passes. The check also makes the later use of Items.front() valid.
    bool sets = !item.Items.empty();
    for (const TdxDBGridFilterItem &child : item.Items)
        sets = sets && !child.IsGroup && child.Condition.Operator == op &&
               sameField(child.Condition.FieldName, item.Items.front().Condition.FieldName);
    if (sets) {
        out.kind = item.Or ? TCompiledFilterItem::InSet : TCompiledFilterItem::NotInSet;
        out.field = fieldOf(item.Items.front().Condition.FieldName);
        for (const TdxDBGridFilterItem &child : item.Items) {
            const QVariant &v = child.Condition.Value;
            // Null values cannot be held as texts, so a flag stands for them. The others are
            // folded here just as passes folds the record's text; the two must stay in step.
            if (!v.isValid() || v.isNull())
                out.empty = true;
            else
                out.texts.insert(caseInsensitive ? v.toString().toCaseFolded() : v.toString());
        }
        return out;
    }
    out.kind = TCompiledFilterItem::Group;
    for (const TdxDBGridFilterItem &child : item.Items)
        out.items.push_back(compileItem(child, data, caseInsensitive));
    return out;
}

// The compiled counterpart of evaluate and must give the same answers; a set needs one hash lookup
// where evaluate would try the conditions one by one.
bool passes(const TCompiledFilterItem &item, const TMemoryDataSet &data, int record,
            const TdxFilterMatchOptions &options)
{
    const auto text = [&](int field) { return field >= 0 ? data.RecordText(record, field) : QString(); };
    switch (item.kind) {
    case TCompiledFilterItem::Condition:
        return TdxDBGridFilterCriteria::Matches(*item.condition, text(item.field), options);
    case TCompiledFilterItem::InSet:
    case TCompiledFilterItem::NotInSet: {
        const QString t = text(item.field);
        const bool in = (item.empty && t.isEmpty()) ||
                        item.texts.contains(options.CaseInsensitive ? t.toCaseFolded() : t);
        // With the set {Rome}, the text Oslo gives in = false: InSet rejects it and NotInSet
        // accepts it.
        return in == (item.kind == TCompiledFilterItem::InSet);
    }
    case TCompiledFilterItem::Group:
        for (const TCompiledFilterItem &child : item.items)
            if (passes(child, data, record, options) == item.orGroup)
                return item.orGroup;
        return !item.orGroup;
    }
    return false;
}
} // namespace

// Returns a test by record number for repeated use. Later changes to the grid's criteria do not
// reach it, but it holds the data set by plain pointer and the fields by index, so drop it when
// either changes.
std::function<bool(int record)> TCustomdxDBGrid::FilterPass(int exceptColumn) const
{
    TMemoryDataSet *data = DataSet();
    // With the filter off, no criteria or no data set, every record passes.
    if (!Filter.Active || m_criteria.IsEmpty() || !data)
        return [](int) { return true; };
    // Stays empty for a negative column or one without a link, and then no item is left out.
    const QString exceptField =
        exceptColumn >= 0 && ColumnLink(exceptColumn) ? ColumnLink(exceptColumn)->FieldName : QString();
    // The compiled items point into this copy of the criteria, which lives as long as the pass.
    auto criteria = std::make_shared<const TdxDBGridFilterCriteria>(m_criteria);
    auto compiled = std::make_shared<std::vector<TCompiledFilterItem>>();
    const TdxFilterMatchOptions options = FilterMatchOptions();
    for (const TdxDBGridFilterItem &item : criteria->Items())
        if (exceptField.isEmpty() || !names(item, exceptField))
            compiled->push_back(compileItem(item, *data, options.CaseInsensitive));
    // Capturing criteria, though the body does not name its contents, keeps alive the conditions
    // that the compiled items point to.
    return [criteria, compiled, options, data](int record) {
        for (const TCompiledFilterItem &item : *compiled)
            if (!passes(item, *data, record, options))
                return false;
        return true;
    };
}

// Returns whether the value belongs in the drop-down list and sets its caption and the list's
// mode. The column rules are asked first; if they return false, or there are none, the defaults
// below apply.
bool TCustomdxDBGrid::FilterValueCaption(int column, const QVariant &value, const QString &nodeText,
                                         TdxFilterValueList &list, QString &caption)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    // Set before the rules are asked, so they start from the usual display text, and a plain
    // column simply keeps it.
    caption = link ? link->FieldTextToDisplayText(nodeText) : nodeText;
    bool add = true;
    if (!ColumnRules || !ColumnRules->FilterValue(*this, column, value, caption, list, add)) {
        if (const auto *image = qobject_cast<const TdxTreeListImageColumn *>(Columns(column))) {
            list.Mode = 2;
            // An image column offers only the values it has an entry for; others are left out of
            // the list.
            add = image->Values.contains(nodeText);
            caption = TranslateText(nodeText);
        } else {
            list.Mode = 0;
        }
    }
    return add;
}

// The list box is made on first use and reused afterwards. The grid keeps ownership through
// m_popup, so callers must not delete it.
TdxPopupCheckList *TCustomdxDBGrid::FilterDropDown()
{
    if (!m_popup)
        m_popup = std::make_unique<TdxPopupCheckList>(this);
    return m_popup.get();
}

// Turns the choice made for a column into criteria; with all set, the column's conditions are
// removed instead. Nothing changes if the column has no field in the data set.
void TCustomdxDBGrid::ApplyColumnFilterValues(int column, const QList<QVariant> &values,
                                              const QStringList &captions, bool all)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    TMemoryDataSet *data = DataSet();
    const TField *field =
        link && data && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
    if (!field)
        return;
    // The work is done on a copy and handed over whole at the end, so SetFilterCriteria receives
    // the finished criteria in one step.
    TdxDBGridFilterCriteria criteria = m_criteria;
    if (all) {
        criteria.Remove(link->FieldName);
    } else {
        TdxDBGridFilterItem group;
        group.IsGroup = true;
        group.GroupField = link->FieldName;
        QSet<QString> seen;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            const bool null = !v.isValid() || v.isNull();
            // Values are kept as the field's own text, since Matches compares texts with those of
            // the records.
            const QString stored = null ? QString() : field->TextOf(v);
            // Null has a key of its own, so a null and an empty text count as two choices. For 5,
            // 5, null the second 5 is skipped and two conditions result.
            if (seen.contains(null ? QStringLiteral("\x01null") : stored))
                continue;
            seen.insert(null ? QStringLiteral("\x01null") : stored);
            TdxDBGridFilterItem item;
            // Captions are paired by the position in values, not in the group, so skipped
            // duplicates do not shift them; a missing caption is left empty.
            item.Condition = {link->FieldName, foEqual, null ? QVariant() : QVariant(stored),
                              i < captions.size() ? captions[i] : QString()};
            group.Items.push_back(std::move(item));
        }
        criteria.SetGroup(link->FieldName, group);
    }
    SetFilterCriteria(criteria);
}
