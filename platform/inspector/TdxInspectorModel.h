// Item model over the shown nodes of an inspector (rows that are visible, under parents that are
// visible): column 0 the caption, column 1 the value.
#pragma once

#include <QAbstractItemModel>

class TCustomdxInspector;
class TdxInspectorNode;

class TdxInspectorModel : public QAbstractItemModel
{
    Q_OBJECT
    friend class TCustomdxInspector;

public:
    explicit TdxInspectorModel(TCustomdxInspector *owner);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    TdxInspectorNode *nodeOf(const QModelIndex &index) const;
    // Index of a shown node; invalid for a node that is not shown.
    QModelIndex indexOf(const TdxInspectorNode *node, int column = 0) const;

private:
    // Rebuilds the lists of shown children (linear in the nodes) inside a model reset.
    void rebuild();
    void nodeChanged(TdxInspectorNode *node);
    TdxInspectorNode *nodeOrRoot(const QModelIndex &index) const;
    TCustomdxInspector *m_owner;
};
