// The complex-WBS page: TComplexWBSTree, the tree of categories and complex WBS bound to the
// complex-WBS broker with its context menu (associate shared accounts, edit properties, send on to
// the next synchronisation state), and TComplexWbsDragFrame, the page frame with the drag-and-drop
// menu toolbar above that tree.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "app/tabControlMainForm.h"

class QAction;
class QMenu;
class TDDMenuToolbar;
class TQelTreeList;
class TdxTreeListNode;
class TdxTreeListColumn;
class QelTreelistColumn;
class QelTreeListPickColumn;
class QelTreeListDateColumn;
class QelTreeListDataFieldColumn;

class TComplexWBSTree : public QWidget
{
    Q_OBJECT
public:
    explicit TComplexWBSTree(QWidget *owner = nullptr);
    ~TComplexWBSTree() override;

    TQelTreeList *ComplexWbsTree;
    QelTreelistColumn *colName;
    QelTreeListPickColumn *colFS_STATE;
    QelTreeListDateColumn *colStart;
    QelTreeListDateColumn *colFinish;
    QelTreeListDataFieldColumn *colCurrency;
    QelTreelistColumn *colRepository;
    QelTreelistColumn *colPM;
    QelTreelistColumn *colProjectID;
    QMenu *mnCW;
    QAction *AssociateAccount1;
    QAction *mnEdit;
    QAction *SenttoQELR1;

    // The texts of the synchronisation states, by stored value.
    static const QStringList &StateItems();
    // Editing of properties: in the first state, or in the second while no project id is set.
    static bool CanEditProperties(int stateIndex, const QString &projectId);
    // The stored state of a node's element (read from the store by value; -1 when it has none).
    int NodeStateIndex(TdxTreeListNode *node) const;

    // The name to search for at the next load; emptied by every select.
    QString SearchName;

    // Handlers bound to the tree and the menu.
    void ComplexWbsTreeContextPopup(bool &handled);
    void mnEditClick();
    void AssociateAccount1Click();
    void SenttoQELR1Click();
    // The whole tree again (a refresh with no parent).
    void ReloadTree();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createColumns();
    void bindEvents();
};

class TComplexWbsDragFrame : public QWidget, public IQelHostedPage
{
    Q_OBJECT
public:
    explicit TComplexWbsDragFrame(QWidget *owner = nullptr);
    ~TComplexWbsDragFrame() override;

    TDDMenuToolbar *tbComplexWBS;
    TComplexWBSTree *ComplexWBSTree;

    // The toolbar's search: a non-empty search text reloads the tree with the matching elements and
    // focuses the one whose name matches the typed words best.
    void tbComplexWBSSearchByName();
    void ReloadTree() override;
    // The node of the loaded tree whose name equals the text, else the one holding most of its words
    // (the first of equals); none when no name holds any.
    TdxTreeListNode *BestMatch(const QString &text) const;
    // Ctrl+F: the find bar opens (or, open, takes the focus) with the focus in its name box.
    void OpenFind();
    // F3: the next row after the focused one (round to the top) whose name holds a word of the last
    // search; with no search yet the find bar opens.
    void FindNext();

private:
    // Closing the find bar shows the whole tree again when it shows search results.
    void toolButtonClicked(QObject *button);
    bool m_showingResults = false;
    QString m_lastFind; // the name box's text of the last search
};
