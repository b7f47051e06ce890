// Scripted result sets of the broker for pivot-grid tests: a cached tree (getChild, next,
// getColumn) and a row cursor (SetRow, next, getColumn) over rows of column texts.
#pragma once

#include "platform/base/SysUtils.h"
#include "platform/base/Variant.h"

#include <QHash>
#include <memory>
#include <vector>

namespace pivotscript
{
using Rows = std::vector<QHash<QString, QString>>;

inline QString columnOf(const Rows &rows, int index, const VariantArray &args)
{
    return args.isEmpty() || index < 0 || index >= int(rows.size())
               ? QString()
               : rows[size_t(index)].value(args.first().toString());
}

class Row : public DispatchObject
{
public:
    Row(std::shared_ptr<Rows> rows, int index) : m_rows(std::move(rows)), m_index(index) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &args) override
    {
        if (member.compare(QStringLiteral("getColumn"), Qt::CaseInsensitive) == 0)
            return columnOf(*m_rows, m_index, args);
        if (member.compare(QStringLiteral("next"), Qt::CaseInsensitive) == 0)
            return m_index + 1 < int(m_rows->size()) ? Variant(std::make_shared<Row>(m_rows, m_index + 1))
                                                     : Variant::null();
        throw EOleException(QStringLiteral("unknown ") + member, 0);
    }

private:
    std::shared_ptr<Rows> m_rows;
    int m_index;
};

class Node : public DispatchObject
{
public:
    explicit Node(std::shared_ptr<Rows> rows) : m_rows(std::move(rows)) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &) override
    {
        if (member.compare(QStringLiteral("getChild"), Qt::CaseInsensitive) == 0)
            return m_rows->empty() ? Variant() : Variant(std::make_shared<Row>(m_rows, 0));
        throw EOleException(QStringLiteral("unknown ") + member, 0);
    }

private:
    std::shared_ptr<Rows> m_rows;
};

// A row cursor: SetRow(n) stands before row n - 1, next moves on, getColumn reads the row.
class Cursor : public DispatchObject
{
public:
    explicit Cursor(Rows rows) : m_rows(std::move(rows)) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &args) override
    {
        if (member.compare(QStringLiteral("SetRow"), Qt::CaseInsensitive) == 0) {
            m_pos = args.first().toInt() - 1;
            return {};
        }
        if (member.compare(QStringLiteral("next"), Qt::CaseInsensitive) == 0)
            return ++m_pos < int(m_rows.size());
        if (member.compare(QStringLiteral("getColumn"), Qt::CaseInsensitive) == 0)
            return columnOf(m_rows, m_pos, args);
        throw EOleException(QStringLiteral("unknown ") + member, 0);
    }

private:
    Rows m_rows;
    int m_pos = -1;
};

// The answer of a cached select: an array whose element 0 is the tree node of the rows.
inline Variant Cached(const Rows &rows)
{
    VariantArray a;
    a.append(Variant(std::make_shared<Node>(std::make_shared<Rows>(rows))));
    return Variant(a);
}
} // namespace pivotscript
