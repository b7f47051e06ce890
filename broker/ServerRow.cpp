/*
 * Gives late-bound callers access to rows of named text columns, either as a tree of nodes or as a
 * cursor over a list. A call reaches invoke as a name, is matched without regard to case against
 * one shared table, and is then served by the class's own switch; a name the class does not serve
 * ends in EOleException. Rows are held through pointers, so a column written through a node or
 * cursor changes the row for its other holders too. Stepping to a sibling needs setChildren to
 * have run on the parent first.
 */
#include "broker/include/ServerRow.h"

#include "broker/BrokerComponent.h"
#include "broker/include/ColumnNames.h"

int RowData::indexOf(const QString &column) const
{
    // Names of another length or first letter are passed over without a call to compare them.
    const qsizetype size = column.size();
    const QChar first = size > 0 ? column.front() : QChar();
    for (int i = 0; i < cols.size(); ++i) {
        const QString &name = cols[i].first;
        if (name.size() == size && (size == 0 || name.front() == first) && name == column)
            return i;
    }
    return -1;
}

QString RowData::value(const QString &column) const
{
    // An absent column and an empty one both read as empty text here; textOrNull keeps them apart.
    const int i = indexOf(column);
    return i < 0 ? QString() : cols[i].second;
}

void RowData::set(const QString &column, const QString &value)
{
    // A new column goes to the end, so the positions of the existing ones stay valid.
    const int i = indexOf(column);
    if (i < 0)
        cols.append({column, value});
    else
        cols[i].second = value;
}

int RowTextToInt(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Text that is not a whole number counts as 0: " 12 " gives 12, while "" and "1.5" give 0.
    return ok ? int(v) : 0;
}

namespace
{

// Shared by ServerNode and RowCursor. A new member needs an entry here, a row in MemberNames and a
// case in the invoke of the class that serves it.
enum class Member {
    GetChild,
    Next,
    Prev,
    GetUid,
    Name,
    GetColumn,
    GetIntColumn,
    GetString,
    GetInt,
    FindColumn,
    RemoveChildren,
    SetRow,
    GetColumnCount,
    GetColumnNames,
    FindByColumnValue,
    GetBroker,
    SetColumn
};

struct MemberName {
    const char *name; // lower case ASCII
    Member member;
};

// The names must stay in lower case: sameName lowers only the caller's letters, so a capital here
// would never match.
constexpr MemberName MemberNames[] = {
    {"getchild", Member::GetChild},
    {"next", Member::Next},
    {"prev", Member::Prev},
    {"getuid", Member::GetUid},
    {"name", Member::Name},
    {"getcolumn", Member::GetColumn},
    {"getintcolumn", Member::GetIntColumn},
    {"getstring", Member::GetString},
    {"getint", Member::GetInt},
    {"findcolumn", Member::FindColumn},
    {"removechildren", Member::RemoveChildren},
    {"setrow", Member::SetRow},
    {"getcolumncount", Member::GetColumnCount},
    {"getcolumnnames", Member::GetColumnNames},
    {"findbycolumnvalue", Member::FindByColumnValue},
    {"getbroker", Member::GetBroker},
    {"setcolumn", Member::SetColumn},
};

// Case-insensitive ASCII match against a lower-case name, without making a lowered copy.
bool sameName(QStringView member, const char *lower)
{
    qsizetype i = 0;
    for (; lower[i]; ++i) {
        if (i >= member.size())
            return false;
        char16_t c = member[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != char16_t(lower[i]))
            return false;
    }
    // "getchildren" passes the whole loop for "getchild"; the length check refuses it.
    return i == member.size();
}

// The member a late-bound name asks for; false when there is none.
bool findMember(QStringView member, Member &out)
{
    for (const MemberName &m : MemberNames)
        if (sameName(member, m.name)) {
            out = m.member;
            return true;
        }
    return false;
}

[[noreturn]] void unknown(const QString &member, const char *cls)
{
    // Because this never returns, the default branches of both invoke methods need no return
    // value.
    throw EOleException(QStringLiteral("Method '%1' not supported by automation object").arg(member),
                        DISP_E_UNKNOWNNAME, QString::fromLatin1(cls));
}

void needArgs(const VariantArray &args, int n, const QString &member)
{
    // Only too few arguments are refused; extra ones are ignored. It has to run before
    // args.first() or args[1] is touched.
    if (args.size() < n)
        throw EOleException(QStringLiteral("Invalid number of parameters (%1)").arg(member),
                            DISP_E_BADPARAMCOUNT);
}

Variant textOrNull(const RowData &row, const QString &column)
{
    const int i = row.indexOf(column);
    return i < 0 ? Variant::null() : Variant(row.cols[i].second);
}

// The column's text, looked for first at the cursor's position of the column: rows read in the
// cursor's column order share the column names, so no name is compared.
Variant textOrNull(const RowData &row, int at, const QString &column)
{
    if (at < row.cols.size()) {
        const QString &name = row.cols[at].first;
        // Two strings sharing one buffer and size are equal without comparing characters. If the
        // name at this position differs, the search by name below still finds the column in a row
        // with another column order.
        if ((name.constData() == column.constData() && name.size() == column.size()) || name == column)
            return Variant(row.cols[at].second);
    }
    return textOrNull(row, column);
}

} // namespace

// Links each child to its parent and its place in the list, which nextSibling relies on. The link
// up is weak, so parent and children do not keep each other alive. The node must already be owned
// by a shared pointer, because shared_from_this needs one; a constructor cannot call this.
void ServerNode::setChildren(std::vector<ServerNodePtr> children)
{
    m_children = std::move(children);
    auto self = std::static_pointer_cast<ServerNode>(shared_from_this());
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->m_parent = self;
        m_children[i]->m_index = int(i);
    }
}

// Puts fresh rows into the existing child nodes, so that callers holding those nodes see the new
// data. The first column serves as the identity: held A, B against fresh B, A returns false. The
// check runs over the whole list before the first change, so false leaves the children untouched
// and the caller has to rebuild them.
bool ServerNode::refreshChildren(const QList<RowPtr> &rows)
{
    if (size_t(rows.size()) != m_children.size())
        return false;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const RowData &held = *m_children[i]->m_row;
        const RowData &fresh = *rows[qsizetype(i)];
        if (held.cols.isEmpty() || fresh.cols.isEmpty() ||
            held.cols.first().second != fresh.cols.first().second)
            return false;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        ServerNode &child = *m_children[i];
        child.m_row = rows[qsizetype(i)];
        // The grandchildren belonged to the old row, so they are dropped with it.
        child.m_children.clear();
    }
    return true;
}

Variant ServerNode::firstChild()
{
    if (m_children.empty())
        return {};
    return Variant(m_children.front());
}

Variant ServerNode::nextSibling()
{
    const auto parent = m_parent.lock();
    // The last child has no next: with three children, index 2 gives 3 >= 3. A child still held
    // after its parent dropped its children also ends here, as the parent's list is then empty.
    if (!parent || m_index + 1 >= int(parent->m_children.size()))
        return {};
    return Variant(parent->m_children[size_t(m_index) + 1]);
}

QString ServerNode::uid()
{
    return BrokerComponent::instance().resolveUid(m_row->value(QString(columnnames::ElementId)));
}

Variant ServerNode::invoke(const QString &member, DispatchKind kind, VariantArray &args)
{
    Member which;
    if (!findMember(member, which))
        unknown(member, "ServerNode");
    switch (which) {
    case Member::GetChild:
        return firstChild();
    case Member::Next:
        return nextSibling();
    case Member::GetUid:
        return uid();
    case Member::Name:
        // Name is the one member that looks at the call's kind: a put stores the first argument,
        // any other kind reads.
        if (kind == DispatchKind::PropertyPut) {
            needArgs(args, 1, member);
            setName(args.first().toString());
            return {};
        }
        return name();
    case Member::GetColumn:
    case Member::GetString:
        needArgs(args, 1, member);
        if (args.first().isNumeric()) {
            const int i = args.first().toInt();
            // A number picks the cell by position and gives its text as held, even for the element
            // id; a position out of range gives null.
            return i >= 0 && i < m_row->cols.size() ? Variant(m_row->cols[i].second) : Variant::null();
        }
        // Asked for by name, the element id goes through resolveUid as getuid does, unlike the
        // read by position above.
        if (args.first().toString() == columnnames::ElementId)
            return uid();
        return textOrNull(*m_row, args.first().toString());
    case Member::GetIntColumn:
    case Member::GetInt:
        needArgs(args, 1, member);
        return getInt(args.first().toString());
    case Member::FindColumn:
        needArgs(args, 1, member);
        return m_row->indexOf(args.first().toString());
    case Member::SetColumn:
        needArgs(args, 2, member);
        m_row->set(args[0].toString(), args[1].toString());
        return {};
    case Member::RemoveChildren:
        // Only this node's references go; a child held elsewhere lives on, without siblings.
        m_children.clear();
        return {};
    case Member::GetColumnCount:
        return int(m_row->cols.size());
    case Member::GetColumnNames: {
        VariantArray names;
        for (const auto &c : m_row->cols)
            names.append(c.first);
        return Variant(names);
    }
    // Prev, SetRow, FindByColumnValue and GetBroker are in the table but belong to the cursor, so
    // they fail here like an unknown name.
    default:
        unknown(member, "ServerNode");
    }
}

RowCursor::RowCursor(QStringList columns, QList<RowPtr> rows, DispatchPtr broker)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_broker(std::move(broker))
{
}

const RowData *RowCursor::current() const
{
    // The position may also rest at -1, before the first row, or at the row count, after the last;
    // neither has a current row.
    return m_pos >= 0 && m_pos < m_rows.size() ? m_rows[m_pos].get() : nullptr;
}

bool RowCursor::nextRow()
{
    // The position stops at the row count, so further calls keep returning false and a single prev
    // leads back to the last row.
    if (m_pos < m_rows.size())
        ++m_pos;
    return m_pos < m_rows.size();
}

QString RowCursor::rowString(const QString &column)
{
    const RowData *r = current();
    return r ? r->value(column) : QString();
}

void RowCursor::setRowString(const QString &column, const QString &value)
{
    // Off the rows there is nothing to write to, and the value is dropped without an error.
    if (m_pos >= 0 && m_pos < m_rows.size())
        m_rows[m_pos]->set(column, value);
}

Variant RowCursor::invoke(const QString &member, DispatchKind, VariantArray &args)
{
    Member which;
    if (!findMember(member, which))
        unknown(member, "RowCursor");
    switch (which) {
    case Member::Next:
        return nextRow();
    case Member::Prev:
        if (m_pos >= 0)
            --m_pos;
        return m_pos >= 0;
    case Member::GetChild:
        if (m_rows.isEmpty())
            return {};
        // Takes the first row of the list, wherever the cursor stands, and does not move it.
        return Variant(ServerNode::make(m_rows.first()));
    case Member::GetColumn:
    case Member::GetString: {
        needArgs(args, 1, member);
        const RowData *r = current();
        if (!r)
            return Variant::null();
        if (args.first().isNumeric()) {
            const int i = args.first().toInt();
            if (i < 0 || i >= m_columns.size())
                return Variant::null();
            // The number counts in the cursor's columns, not the row's, so the column is also
            // looked up by name when the row is laid out differently.
            return textOrNull(*r, i, m_columns[i]);
        }
        return textOrNull(*r, args.first().toString());
    }
    case Member::GetInt:
    case Member::GetIntColumn:
        needArgs(args, 1, member);
        return rowInt(args.first().toString());
    case Member::FindColumn:
        needArgs(args, 1, member);
        return columnIndex(args.first().toString());
    case Member::SetRow: {
        needArgs(args, 1, member);
        const int i = args.first().toInt();
        // Clamped to the two resting places: with 3 rows, 7 becomes 3 and -5 becomes -1. The
        // cursor moves there even though the answer is false.
        m_pos = i < 0 ? -1 : std::min(i, int(m_rows.size()));
        return current() != nullptr;
    }
    case Member::GetColumnCount:
        return int(m_columns.size());
    case Member::GetColumnNames: {
        VariantArray names;
        for (const QString &c : m_columns)
            names.append(c);
        return Variant(names);
    }
    case Member::FindByColumnValue: {
        needArgs(args, 2, member);
        const QString column = args[0].toString();
        const QString value = args[1].toString();
        // Gives the first match in row order and leaves the cursor where it is. Because of has, a
        // row without the column does not match an empty value.
        for (const RowPtr &r : m_rows)
            if (r->has(column) && r->value(column) == value)
                return Variant(ServerNode::make(r));
        return {};
    }
    case Member::GetUid: {
        const RowData *r = current();
        return r ? BrokerComponent::instance().resolveUid(r->value(QString(columnnames::ElementId)))
                 : QString();
    }
    case Member::GetBroker:
        return m_broker ? Variant(m_broker) : Variant::null();
    default:
        unknown(member, "RowCursor");
    }
}
