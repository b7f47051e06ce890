// TRepositoryGrid: a read-only flat list of the address book's repositories (name and host), the
// building block of the repository picker.
#pragma once

#include <QStringList>
#include <QWidget>

class TQelGrid;
class TdxTreeListNode;

class QelTreelistColumn;

class TRepositoryGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TRepositoryGrid(QWidget *owner = nullptr);

    TQelGrid *RepositoryGrid;
    QelTreelistColumn *colName;
    QelTreelistColumn *colHost;

    // The names of the rows, in row order.
    QStringList Names() const;
    // The row showing the name, or none.
    TdxTreeListNode *FindName(const QString &name) const;
};
