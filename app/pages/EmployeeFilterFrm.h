// TEmployeeFilterFrm: the employee-filtering page of the page host, the organisation tree frame
// filling the page.
#pragma once

#include <QWidget>

#include "app/tabControlMainForm.h"

class TEmployeeFilteringTree;

class TEmployeeFilterFrm : public QWidget, public IQelHostedPage
{
    Q_OBJECT
public:
    explicit TEmployeeFilterFrm(QWidget *owner = nullptr);

    TEmployeeFilteringTree *EmployeeFilteringTree;

    void FocusSearchEdit() override;
};
