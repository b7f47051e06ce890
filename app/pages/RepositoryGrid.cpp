/*
 * Wraps a grid bound to the pebFINSYS_REPOSITORIES broker, with a name and a host column, and
 * answers questions about its rows by name. Both lookups walk the grid afresh at each call, so
 * their answers follow its current rows.
 */
#include "app/pages/RepositoryGrid.h"
#include "treelist/QelGrid.h"

#include <QVBoxLayout>

#include "columns/typed/QelColumns.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/window/Translation.h"

TRepositoryGrid::TRepositoryGrid(QWidget *owner) : QWidget(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RepositoryGrid = new TQelGrid(this);
    RepositoryGrid->setObjectName(QStringLiteral("RepositoryGrid"));
    RepositoryGrid->SetQelBroker(pebFINSYS_REPOSITORIES);
    RepositoryGrid->Editable = false;
    RepositoryGrid->AutoSubmit = false;
    RepositoryGrid->QelNeedToResetOptions = false;
    RepositoryGrid->SetOptions(RepositoryGrid->Options() | aoRowSelect);
    layout->addWidget(RepositoryGrid);

    // The columns get no key here; setUpGrid of the repository picker gives the name column its
    // key.
    colName = new QelTreelistColumn(RepositoryGrid);
    colName->setObjectName(QStringLiteral("colName"));
    colName->Caption = TranslateText(QStringLiteral("Name"));
    colName->ReadOnly = true;
    colName->SetWidth(187);
    colHost = new QelTreelistColumn(RepositoryGrid);
    colHost->setObjectName(QStringLiteral("colHost"));
    colHost->Caption = TranslateText(QStringLiteral("Host"));
    colHost->ReadOnly = true;
}

QStringList TRepositoryGrid::Names() const
{
    QStringList names;
    for (int i = 0; i < RepositoryGrid->Count(); ++i)
        names << RepositoryGrid->Items(i)->Strings(colName->Index());
    return names;
}

TdxTreeListNode *TRepositoryGrid::FindName(const QString &name) const
{
    // The match is exact, case included, so "qelr" does not find "QELR". If two rows share a name,
    // the upper one is returned.
    for (int i = 0; i < RepositoryGrid->Count(); ++i)
        if (RepositoryGrid->Items(i)->Strings(colName->Index()) == name)
            return RepositoryGrid->Items(i);
    return nullptr;
}
