// TNabGrid: the address book's flat grid of repositories (queue and contact columns).
#pragma once

#include <QWidget>

class TQelGrid;

class QelTreelistColumn;
class QelTreeListButtonColumn;
class QelTreeListPickColumn;

class TNabGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TNabGrid(QWidget *owner = nullptr);

    // Public because the page hangs its handlers on the grid and asks the columns for their
    // current index. The constructor fills all these pointers, so they can be used as soon as the
    // object exists.
    TQelGrid *NabGrid;
    QelTreelistColumn *colName;
    QelTreelistColumn *colHost;
    QelTreeListButtonColumn *colDescription;
    QelTreelistColumn *colContact;
    QelTreelistColumn *colContactPhone;
    QelTreelistColumn *colContactEmail;
    QelTreeListPickColumn *colFlag;
    QelTreelistColumn *colWebserverPath;
    QelTreelistColumn *colUserNote;
};
