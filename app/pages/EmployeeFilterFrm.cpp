#include "EmployeeFilterFrm.h"

#include <QVBoxLayout>

#include "EmployeeFilteringTree.h"
#include "QelColumns.h"
#include "QelEdits.h"

TEmployeeFilterFrm::TEmployeeFilterFrm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("EmployeeFilterFrm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EmployeeFilteringTree = new TEmployeeFilteringTree(this);
    EmployeeFilteringTree->colName->SetWidth(194);
    layout->addWidget(EmployeeFilteringTree);
}

void TEmployeeFilterFrm::FocusSearchEdit()
{
    EmployeeFilteringTree->edtSoundsLike->setFocus();
}
