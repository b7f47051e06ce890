/*
 * Shows the owner's node tree to Qt item views without copying it: an index carries its node's
 * address, so a call goes straight from index to node and reads the answer there. A row is a
 * node's place among its siblings, and a view column is turned into a place in the owner's column
 * list through m_order. The root node has no index of its own; the invalid index stands for it
 * when children are asked for.
 */
#include "platform/treelistbase/TdxTreeListModel.h"

#include "platform/treelistbase/TCustomdxTreeList.h"

#include <bit>

namespace
{
// Item views keep persistent and expanded indexes in hashes that take row, column and internal id
// as they are, and node addresses all share their low bits: the id carries the address rotated so
// that the bits that differ come first.
constexpr int kAlignmentBits = 4;

quintptr idOf(const TdxTreeListNode *node)
{
    // A rotation loses no bits, unlike a shift, so nodeAt gets the exact address back: 0x1230 and
    // 0x1240 become 0x123 and 0x124.
    return std::rotr(reinterpret_cast<quintptr>(node), kAlignmentBits);
}

TdxTreeListNode *nodeAt(const QModelIndex &index)
{
    return reinterpret_cast<TdxTreeListNode *>(std::rotl(index.internalId(), kAlignmentBits));
}
} // namespace

TdxTreeListModel::TdxTreeListModel(TCustomdxTreeList *owner) : m_owner(owner) {}

TdxTreeListNode *TdxTreeListModel::nodeOrRoot(const QModelIndex &index) const
{
    // Child lookups need the root for an invalid index, where nodeOf gives null.
    return index.isValid() ? nodeAt(index) : m_owner->Root();
}

TdxTreeListNode *TdxTreeListModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? nodeAt(index) : nullptr;
}

QModelIndex TdxTreeListModel::indexOf(const TdxTreeListNode *node, int viewColumn) const
{
    if (!node || node == m_owner->Root())
        return {};
    return createIndex(node->Index(), viewColumn, idOf(node));
}

int TdxTreeListModel::columnIndexOf(int viewColumn) const
{
    if (viewColumn < 0 || size_t(viewColumn) >= m_order.size())
        return -1;
    // Under the update lock the order follows removed columns only when the lock ends: a column
    // gone meanwhile is none.
    const int column = m_order[size_t(viewColumn)];
    return column < m_owner->ColumnCount() ? column : -1;
}

int TdxTreeListModel::viewColumnOf(int columnIndex) const
{
    // m_order lists visible columns only: with {2, 0}, column 0 is view column 1 and column 1
    // gives -1.
    const auto it = std::find(m_order.begin(), m_order.end(), columnIndex);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

QModelIndex TdxTreeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Items() does not check its range, so the row must be tested first.
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    return createIndex(row, column, idOf(nodeOrRoot(parent)->Items(row)));
}

QModelIndex TdxTreeListModel::parent(const QModelIndex &child) const
{
    const TdxTreeListNode *node = nodeOf(child);
    // Parent() is null for a top-level node, which indexOf turns into the invalid index.
    return node ? indexOf(node->Parent()) : QModelIndex();
}

int TdxTreeListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TdxTreeListNode *node = nodeOrRoot(parent);
    // With 5 announced rows and 3 appended, views still get 5 although Count() is 8, and index()
    // refuses the new rows too.
    if (node == m_owner->m_pendingParent)
        return m_owner->m_pendingFirst; // rows appended under the lock are not announced yet
    return node->Count();
}

int TdxTreeListModel::columnCount(const QModelIndex &) const
{
    return int(m_order.size());
}

bool TdxTreeListModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    // A node flagged as having children counts even while it has none loaded; the validity test
    // keeps nodeOf's null from being used.
    return rowCount(parent) > 0 || (parent.isValid() && nodeOf(parent)->HasChildren());
}

QVariant TdxTreeListModel::data(const QModelIndex &index, int role) const
{
    TdxTreeListNode *node = nodeOf(index);
    if (!node)
        return {};
    const int column = columnIndexOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column < 0 ? QVariant() : QVariant(m_owner->CellDisplayText(node, column));
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        // A selected node without a selected image (-1) falls back to its normal one.
        const int image =
            node->Selected() && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
        return image >= 0 && image < m_owner->Images.size() ? QVariant(m_owner->Images.at(image))
                                                            : QVariant();
    }
    default:
        return {};
    }
}

QVariant TdxTreeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const int column = columnIndexOf(section);
    return column < 0 ? QVariant() : QVariant(m_owner->Columns(column)->Caption);
}

Qt::ItemFlags TdxTreeListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
