/*
 * Presents the inspector's node tree to Qt views as a two-column item model that leaves out hidden
 * rows. rebuild stores in the nodes themselves which children are shown and at which position, and
 * the index functions only read that stored result, so a changed tree or visibility reaches the
 * view only through another rebuild. An index carries a raw node pointer, while the root stands
 * for the invalid index. Changed texts need no rebuild: nodeChanged announces them and data reads
 * them afresh.
 */
#include "platform/inspector/TdxInspectorModel.h"

#include "platform/base/NodeWalk.h"
#include "platform/inspector/TCustomdxInspector.h"

TdxInspectorModel::TdxInspectorModel(TCustomdxInspector *owner) : m_owner(owner) {}

void TdxInspectorModel::rebuild()
{
    beginResetModel();
    ForEachNodeFrom(m_owner->Root(), [](TdxInspectorNode *node) {
        node->m_shown.clear();
        for (int i = 0; i < node->Count(); ++i) {
            TdxInspectorNode *child = node->Items(i);
            // Reset first, because -1 is what marks a child as not shown. With children A, B and C
            // and B hidden, A gets 0, B stays at -1 and C gets 1.
            child->m_shownIndex = -1;
            if (child->Row()->Visible()) {
                child->m_shownIndex = int(node->m_shown.size());
                node->m_shown.push_back(child);
            }
        }
    });
    endResetModel();
}

void TdxInspectorModel::nodeChanged(TdxInspectorNode *node)
{
    const QModelIndex first = indexOf(node, 0);
    // A node that is not shown gives an invalid index, and then there is nothing to announce.
    if (first.isValid())
        emit dataChanged(first, indexOf(node, 1));
}

TdxInspectorNode *TdxInspectorModel::nodeOrRoot(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TdxInspectorNode *>(index.internalPointer()) : m_owner->Root();
}

TdxInspectorNode *TdxInspectorModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TdxInspectorNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TdxInspectorModel::indexOf(const TdxInspectorNode *node, int column) const
{
    if (!node || node == m_owner->Root() || node->m_shownIndex < 0 || column < 0 || column > 1)
        return {};
    // A visible row under a hidden parent still has a position of its own, since rebuild looks
    // only at the child's own row, so the ancestors must be checked as well.
    for (const TdxInspectorNode *n = node->Parent(); n && n != m_owner->Root(); n = n->Parent())
        if (n->m_shownIndex < 0)
            return {};
    return createIndex(node->m_shownIndex, column, const_cast<TdxInspectorNode *>(node));
}

QModelIndex TdxInspectorModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > 1 || row >= rowCount(parent))
        return {};
    return createIndex(row, column, nodeOrRoot(parent)->m_shown[size_t(row)]);
}

QModelIndex TdxInspectorModel::parent(const QModelIndex &child) const
{
    const TdxInspectorNode *node = nodeOf(child);
    if (!node || node->Parent() == m_owner->Root())
        return {};
    // Parents are given in column 0, the only column that has children.
    return createIndex(node->Parent()->m_shownIndex, 0, node->Parent());
}

int TdxInspectorModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOrRoot(parent)->m_shown.size());
}

int TdxInspectorModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant TdxInspectorModel::data(const QModelIndex &index, int role) const
{
    const TdxInspectorNode *node = nodeOf(index);
    if (!node || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TdxInspectorRow *row = node->Row();
    return index.column() == 0 ? row->Caption() : m_owner->DisplayValue(row);
}

QVariant TdxInspectorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    return section == 0 ? QStringLiteral("Caption") : QStringLiteral("Value");
}

Qt::ItemFlags TdxInspectorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
