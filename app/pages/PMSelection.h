// TPMSelection: the project-manager picker, the organisation tree (not editable) with OK enabled only
// while a resource is focused.
#pragma once

#include "ui/dialogs/QelModalFormUnit.h"

class TEmployeeFilteringTree;
class TQelButton;

class TPMSelection : public TQelModalForm
{
    Q_OBJECT
public:
    explicit TPMSelection(QWidget *owner = nullptr);

    TEmployeeFilteringTree *EmployeeFilteringTree;
    TQelButton *cmdOk;
    TQelButton *cmdClose;

    void UpdateOkButton();

protected:
    void showEvent(QShowEvent *event) override;
};
