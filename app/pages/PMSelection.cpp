/*
 * Shows the organisation tree above an OK and Cancel bar and lets OK be pressed only while a node
 * of type pmeRESOURCE has the focus. Selection changes and each showing of the form go through
 * UpdateOkButton, which keeps the button in step with the tree. The form stores no choice of its
 * own: it ends with mrOk or mrCancel, and the pick is the node focused in the tree.
 */
#include "app/pages/PMSelection.h"
#include "treelist/QelTreeList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/ListReturnPressesButton.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPanels.h"

TPMSelection::TPMSelection(QWidget *owner) : TQelModalForm(owner)
{
    setObjectName(QStringLiteral("PMSelection"));
    setWindowTitle(TranslateText(QStringLiteral("Project Manager Selection Form")));
    resize(553, 421);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EmployeeFilteringTree = new TEmployeeFilteringTree(this);
    layout->addWidget(EmployeeFilteringTree, 1);

    auto *panel = new TQelPanel(this);
    panel->setObjectName(QStringLiteral("panelBottom"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    panel->setPalette(pal);
    auto *buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    cmdOk = new TQelButton(panel);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setText(TranslateText(QStringLiteral("OK")));
    cmdOk->setDefault(true);
    cmdClose = new TQelButton(panel);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setText(TranslateText(QStringLiteral("Cancel")));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    layout->addWidget(panel);
    connect(cmdOk, &QAbstractButton::clicked, this, [this] { done(QVNDialogs::mrOk); });
    connect(cmdClose, &QAbstractButton::clicked, this, [this] { done(QVNDialogs::mrCancel); });

    TQelTreeList *tree = EmployeeFilteringTree->EmployeeFilterTree;
    tree->OnNodeSelectionChanged = [this](TdxTreeListNode *, TdxTreeListNode *) { UpdateOkButton(); };
    // Editing is switched off when a load finishes, so whatever the tree was set to before or
    // during the load does not stand.
    EmployeeFilteringTree->OnFinishLoadTree = [tree](QObject *) { tree->Editable = false; };
    new TListReturnPressesButton(tree, cmdOk);
    // Sets the starting state, as no selection change has been reported yet; without a focused
    // node OK is disabled.
    UpdateOkButton();
}

void TPMSelection::UpdateOkButton()
{
    TdxTreeListNode *focused = EmployeeFilteringTree->EmployeeFilterTree->FocusedNode();
    // The null test must come first, since GetNodeType needs a node and an empty tree has none
    // focused.
    cmdOk->setEnabled(focused && GetNodeType(focused) == pmeRESOURCE);
}

void TPMSelection::showEvent(QShowEvent *event)
{
    TQelModalForm::showEvent(event);
    UpdateOkButton();
    // The name is typed first: the tree is empty until a search fills it.
    EmployeeFilteringTree->edtSoundsLike->setFocus(Qt::OtherFocusReason);
}
