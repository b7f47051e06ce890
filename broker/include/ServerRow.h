// Rows, server tree nodes and row cursors that the broker hands out, with their late-bound members and the
// early-bound interfaces _TreeNode, IQelServerRow and IQelRowCursor.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>
#include <vector>

#include "broker/include/ColumnNames.h"
#include "platform/base/Variant.h"

// One server row: named text values in column order.
struct RowData {
    QVector<std::pair<QString, QString>> cols;

    int indexOf(const QString &column) const;
    bool has(const QString &column) const { return indexOf(column) >= 0; }
    QString value(const QString &column) const;
    void set(const QString &column, const QString &value);
};
using RowPtr = std::shared_ptr<RowData>;

// The server node interface.
class _TreeNode
{
public:
    virtual ~_TreeNode() = default;
    virtual QString getString(const QString &column) = 0;
    virtual Variant firstChild() = 0;  // Empty when none
    virtual Variant nextSibling() = 0; // Empty at the end
    virtual QString uid() = 0;
    virtual QString name() = 0;
    virtual int elementType() = 0;
    virtual int getInt(const QString &column) = 0;
    virtual void setName(const QString &name) = 0;
};

// The row interface of a server node or cursor row.
class IQelServerRow
{
public:
    virtual ~IQelServerRow() = default;
    virtual QString rowString(const QString &column) = 0;
    virtual bool hasColumn(const QString &column) = 0;
    virtual int rowInt(const QString &column) = 0;
    virtual QString rowString2(const QString &column) = 0;
    virtual void setRowString(const QString &column, const QString &value) = 0;
};

// The cursor over flat rows.
class IQelRowCursor
{
public:
    virtual ~IQelRowCursor() = default;
    virtual bool nextRow() = 0;                         // False after the last row
    virtual int columnIndex(const QString &column) = 0; // -1 when none
};

// Integer value of a column text; empty or not a number gives 0.
int RowTextToInt(const QString &text);

class ServerNode;
using ServerNodePtr = std::shared_ptr<ServerNode>;

// A server node: a row with child nodes and a next sibling. The uid of a node made for a pending insert
// answers the stored id once the insert is committed.
class ServerNode : public DispatchObject, public _TreeNode, public IQelServerRow
{
public:
    explicit ServerNode(RowPtr row) : m_row(std::move(row)) {}
    static ServerNodePtr make(RowPtr row) { return std::make_shared<ServerNode>(std::move(row)); }

    void setChildren(std::vector<ServerNodePtr> children);
    // Fresh rows for the children when they are the children's elements in the same order: each node keeps
    // its place, takes its fresh row and drops children of its own, as a new node would have none. False, and
    // nothing changed, when the elements differ.
    bool refreshChildren(const QList<RowPtr> &rows);
    const std::vector<ServerNodePtr> &children() const { return m_children; }
    const RowPtr &row() const { return m_row; }
    void setRow(RowPtr row) { m_row = std::move(row); }

    Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) override;

    QString getString(const QString &column) override { return m_row->value(column); }
    Variant firstChild() override;
    Variant nextSibling() override;
    QString uid() override;
    QString name() override { return m_row->value(QString(columnnames::ElementName)); }
    int elementType() override { return getInt(QString(columnnames::TypeId)); }
    int getInt(const QString &column) override { return RowTextToInt(m_row->value(column)); }
    void setName(const QString &name) override { m_row->set(QString(columnnames::ElementName), name); }

    QString rowString(const QString &column) override { return m_row->value(column); }
    bool hasColumn(const QString &column) override { return m_row->has(column); }
    int rowInt(const QString &column) override { return getInt(column); }
    QString rowString2(const QString &column) override { return m_row->value(column); }
    void setRowString(const QString &column, const QString &value) override { m_row->set(column, value); }

private:
    RowPtr m_row;
    std::vector<ServerNodePtr> m_children;
    std::weak_ptr<ServerNode> m_parent;
    int m_index = 0;
};

// A cursor over flat rows, positioned before the first row until the first next.
class RowCursor : public DispatchObject, public IQelRowCursor, public IQelServerRow
{
public:
    RowCursor(QStringList columns, QList<RowPtr> rows, DispatchPtr broker = {});

    Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) override;

    bool nextRow() override;
    int columnIndex(const QString &column) override { return int(m_columns.indexOf(column)); }
    int rowCount() const { return int(m_rows.size()); }
    const QList<RowPtr> &rows() const { return m_rows; }
    // The row the cursor stands on; null before the first and after the last.
    const RowData *currentRow() const { return current(); }

    QString rowString(const QString &column) override;
    bool hasColumn(const QString &column) override { return m_columns.contains(column); }
    int rowInt(const QString &column) override { return RowTextToInt(rowString(column)); }
    QString rowString2(const QString &column) override { return rowString(column); }
    void setRowString(const QString &column, const QString &value) override;

private:
    const RowData *current() const;
    QStringList m_columns;
    QList<RowPtr> m_rows;
    DispatchPtr m_broker;
    int m_pos = -1;
};
