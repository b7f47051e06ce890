// TSelectRepositoryFrm: the repository picker. The upper list offers the remote repositories of the
// address book, the lower list holds the chosen ones (local only, nothing is sent); after OK
// SelectedList holds the chosen names, each followed by ";". Remove (also Delete and a double click in the
// lower list) takes a chosen one back; it is hidden for a single pick for a resource, which Add replaces.
// Return in the upper list chooses its highlighted repository, as a double click does; where that one
// is chosen already, Return presses OK.
#pragma once

#include "ui/dialogs/QelModalFormUnit.h"

class TRepositoryGrid;
class TQelSpeedButton;
class TQelButton;
class TQelSplitter;
class TdxTreeListNode;

class TSelectRepositoryFrm : public TQelModalForm
{
    Q_OBJECT
public:
    explicit TSelectRepositoryFrm(QWidget *owner = nullptr);
    ~TSelectRepositoryFrm() override;

    TQelSplitter *splitter;
    TRepositoryGrid *RepositoryGridTop;
    TRepositoryGrid *RepositoryGridBottom;
    TQelSpeedButton *btnAdd;
    TQelSpeedButton *btnRemove;
    TQelButton *cmdOk;
    TQelButton *cmdCancel;

    QString SelectedList;
    bool SingleSelection = false;
    bool SelectionRequired = false;

    void SetupSelection(int elementType, const QString &list);
    void btnAddClick();
    void btnRemoveClick();
    void cmdOkClick();
    void FillSelectedList();
    // "a;b;" becomes the comma text "a","b" of the items a and b.
    static QString ListToCommaText(const QString &list);
    void CollectSelectedList();

private:
    TdxTreeListNode *insertChosen(const QString &name);
};
