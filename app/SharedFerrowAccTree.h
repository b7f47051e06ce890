// TSharedFerrowAccTree: a tree of shared accounts and their work items bound to the shared-account
// broker; the assignment dialog holds two of them (the accounts available above, those assigned to
// one complex WBS below).
#pragma once

#include <QWidget>

class TQelTreeList;
class QelTreelistColumn;
class QelTreeListDateColumn;
class QelTreeListDataFieldColumn;

class TSharedFerrowAccTree : public QWidget
{
    Q_OBJECT
public:
    explicit TSharedFerrowAccTree(QWidget *owner = nullptr);
    ~TSharedFerrowAccTree() override;

    TQelTreeList *SharedFerrowAccTree;
    QelTreelistColumn *colName;
    QelTreelistColumn *colFS_CODE;
    QelTreelistColumn *colFSLABOR_CODE;
    QelTreelistColumn *colDescription;
    QelTreeListDateColumn *colStart;
    QelTreeListDateColumn *colFinish;
    QelTreeListDataFieldColumn *colCurrency;
    QelTreelistColumn *colPM;

    // The keyword search of the next load (a mode digit and the text); emptied by every select.
    QString SearchText;
};
