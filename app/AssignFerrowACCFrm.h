// TAssignFerrowACCFrm ("Select Shared Ferrow Account"): assigns shared accounts to one complex WBS.
// The upper tree lists the accounts (with a keyword search), the lower one those assigned to the
// complex WBS in its GlobalID; Add and Remove take effect on the store at once.
#pragma once

#include <QDialog>

#include "app/SharedFerrowAccTree.h"

class QPushButton;
class QToolButton;
class TQelEdit;
class TQelComboBox;
class QObject;
class TdxTreeListNode;

class TAssignFerrowACCFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAssignFerrowACCFrm(QWidget *owner = nullptr);
    ~TAssignFerrowACCFrm() override;

    TQelEdit *edSearchString;
    TQelComboBox *cboKeywordSearch;
    QPushButton *QelButton2;
    QToolButton *QelSpeedButton1;
    TSharedFerrowAccTree *SharedFerrowAccTree1;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    TSharedFerrowAccTree *SharedFerrowAccTree2;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

    // The prefix digit of each keyword-search mode, in the order of cboKeywordSearch.
    static const char *const SearchPrefixes[6];

    // Both trees from their root.
    void LoadBothTrees();
    void QelButton2Click();
    void QelSpeedButton1Click();
    void btnAddClick();
    void btnRemoveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The search bar above the upper tree: the search text, the keyword mode, OK and Refresh.
    QWidget *buildSearchBar(QWidget *upper);
    // The two trees' handlers: a double click and a drop of the upper tree add, a delete of the
    // lower one removes.
    void connectTrees();
    // Assigns the account of an upper-tree node to the complex WBS; 300015 when its code is below.
    void assignAccount(TdxTreeListNode *node);
    bool m_shown = false;
};
