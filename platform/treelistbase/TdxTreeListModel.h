// Item model over the nodes of a tree list; view columns are the visible columns in display order.
#pragma once

#include <QAbstractItemModel>
#include <vector>

class TCustomdxTreeList;
class TdxTreeListNode;

class TdxTreeListModel : public QAbstractItemModel
{
    Q_OBJECT
    friend class TCustomdxTreeList;

public:
    explicit TdxTreeListModel(TCustomdxTreeList *owner);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    TdxTreeListNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TdxTreeListNode *node, int viewColumn = 0) const;
    int columnIndexOf(int viewColumn) const; // index into the column list, -1 when none
    int viewColumnOf(int columnIndex) const;

private:
    TdxTreeListNode *nodeOrRoot(const QModelIndex &index) const;
    TCustomdxTreeList *m_owner;
    std::vector<int> m_order; // view column → column list index
};
