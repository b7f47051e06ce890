// TNameAndAddressBook: the Corvex address-book page, the grid of repositories with Add (through the
// new-repository dialog), Remove and Refresh, cell edits and the description note.
#pragma once

#include <QWidget>

#include "platform/base/Variant.h"

#include "app/tabControlMainForm.h"

class TQelALGRToolbar;
class TQelButton;
class TQelLabel;
class TToolButton;
class TNabGrid;
class TdxTreeListNode;

class TNameAndAddressBook : public QWidget, public IQelHostedPage
{
    Q_OBJECT
public:
    explicit TNameAndAddressBook(QWidget *owner = nullptr);

    TQelALGRToolbar *toolbarAdd;
    TToolButton *cmdAdd;
    TToolButton *cmdRemove;
    TQelLabel *spacer;
    TToolButton *btnRefresh;
    TNabGrid *NabGrid;

    void ReloadTree() override { btnRefreshClick(); }

    void btnAddClick();
    void cmdRemoveClick();
    void btnRefreshClick();
    void NabGridNabGridOverrideCreationEx(bool &created);
    void NabGridNabGridOverrideUpdate(const QString &uid, const QString &key, const Variant &value);
    void NabGridNabGridOverrideCellEditing(TdxTreeListNode *node, const QString &key);
    void NabGridNabGridEdited(TdxTreeListNode *node);
    void NabGridcolDescriptionEditButtonClick();

private:
    // Puts the grid's focus on the row of uid, in column (-1: the focused one); false when no row has it.
    bool focusRow(const QString &uid, int column);
    bool FlagUpdated = false;
    QString OldWebServerPath;
    bool m_added = false; // the last New Repository ended with OK
};
