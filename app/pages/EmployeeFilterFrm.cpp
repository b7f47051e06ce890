/*
 * Fills the employee-filtering page with one organisation tree frame, without margins, and passes
 * a focus request on to that frame's search edit.
 */
#include "app/pages/EmployeeFilterFrm.h"

#include <QVBoxLayout>

#include "app/pages/EmployeeFilteringTree.h"
#include "columns/typed/QelColumns.h"
#include "ui/controls/QelEdits.h"

TEmployeeFilterFrm::TEmployeeFilterFrm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("EmployeeFilterFrm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EmployeeFilteringTree = new TEmployeeFilteringTree(this);
    // Narrower than the 249 the frame gives its name column itself.
    EmployeeFilteringTree->colName->SetWidth(194);
    layout->addWidget(EmployeeFilteringTree);
}

void TEmployeeFilterFrm::FocusSearchEdit()
{
    EmployeeFilteringTree->edtSoundsLike->setFocus();
}
