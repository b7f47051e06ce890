/*
 * Sets up the shared-account tree and adds one kind of drop to it: a node dragged from another
 * tree list onto this one while it is empty. Such a drag is first judged in DragOver through
 * OnCanDrop, the answer is kept in the drag object, and DragDrop acts on it by calling
 * OnElementTransfer. Other drags take the tree list's normal path. Loading goes through
 * OverrideSelect, which selects the nodes from the inner broker with the page's SearchText.
 */
#include "app/SharedFerrowAccTree.h"

#include <QVBoxLayout>

#include "app/FinsysTreeSetup.h"
#include "app/dmMains.h"
#include "broker/include/ColumnNames.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelElementUtils.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"

namespace
{

// The tree list of a shared-account tree: besides the tree list's own drops, a node of another tree
// list dropped while this one shows no node at all goes to the page's transfer.
class TSharedFerrowAccTreeList : public TQelTreeList
{
public:
    using TQelTreeList::TQelTreeList;

    // Leaving the tree is passed to the base class even for a drag handled here. For the rest, the
    // page's OnCanDrop decides, and it gets an empty target uid and a null target node because
    // there is no node to drop on.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override
    {
        TQelTreeList *from = emptyTreeSource(source);
        if (!from || state == dsDragLeave) {
            TQelTreeList::DragOver(source, x, y, state, accept);
            return;
        }
        // Without an OnCanDrop handler the drop is refused.
        bool can = false;
        if (OnCanDrop) {
            TQelNodeData *data = GetNodeData(from->DragNode());
            OnCanDrop(from, data ? data->Uid : QString(), data ? data->ElementType : 0, QString(), 0, 0, true,
                      from->DragNode(), nullptr, can);
        }
        // DragDrop reads this answer later, so it has to be written on each move, refusals
        // included.
        static_cast<TQelDragObject *>(source)->DropAccepted = can;
        accept = can;
    }
    // Does not ask OnCanDrop again but relies on the answer of the last DragOver. The handler is
    // called unchecked, since emptyTreeSource returns a source only when OnElementTransfer is set.
    void DragDrop(TDragObject *source, int x, int y) override
    {
        TQelTreeList *from = emptyTreeSource(source);
        if (!from) {
            TQelTreeList::DragDrop(source, x, y);
            return;
        }
        if (!static_cast<TQelDragObject *>(source)->DropAccepted)
            return;
        bool successful = false, expandAfterTransfer = false;
        // Comes first because Broker is handed to the transfer in the next call.
        ConnectBroker();
        OnElementTransfer(from, GetNodeData(from->DragNode()), nullptr, Broker, successful,
                          expandAfterTransfer);
    }

private:
    // Returns the other tree list when the special drop applies, otherwise null, which sends the
    // caller to the base class. One existing top node here is enough for null, and so is a drag
    // that began in this same tree. A non-null result also proves that the source is a
    // TQelDragObject, which the static casts in DragOver and DragDrop depend on.
    TQelTreeList *emptyTreeSource(TDragObject *source) const
    {
        auto *drag = dynamic_cast<TQelDragObject *>(source);
        auto *from = drag ? qobject_cast<TQelTreeList *>(drag->Control()) : nullptr;
        if (!from || from == this || !from->DragNode() || !OnElementTransfer || TopNode())
            return nullptr;
        return from;
    }
};

} // namespace

TSharedFerrowAccTree::TSharedFerrowAccTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("SharedFerrowAccTree"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must be the derived list, not a plain TQelTreeList, or drops on the empty tree would lose
    // their handling.
    SharedFerrowAccTree = new TSharedFerrowAccTreeList(this);
    SharedFerrowAccTree->setObjectName(QStringLiteral("SharedFerrowAccTree"));
    layout->addWidget(SharedFerrowAccTree);

    TQelTreeList *t = SharedFerrowAccTree;
    t->SetQelBroker(pebFINSYS_SHAREDFERROWACC);
    t->TableType = pttWBS;
    t->MaxLevels = 30;
    t->AutoSubmit = true;
    t->CanDeleteNode = true;
    t->CopyAllowed = true;
    t->UseSecurity = true;
    t->BoldFirstNode = true;
    t->SetRootForNoWhere = true;
    t->QelMultiSelectMove = true;
    t->ShowContextMenuOnMultiSelect = true;
    t->ConsiderGlobalID = true;
    t->Editable = false;
    t->SaveSetting = false;
    t->ShowLayoutFilter = false;
    t->SetDefaultLayout(false);
    t->SetInfiniteScroll(false);
    t->HighlightColor = QColor(0xB2, 0xB4, 0xBF);
    // The data module has to exist before this page is built; otherwise the tree gets neither the
    // button catalogue nor the icons.
    if (dmMain) {
        t->QelDDButtonComponent = dmMain->SharedFerrowAccounts;
        // Icons are copied in index order without gaps, because the catalogue refers to them by
        // number: Account uses 231 and Work Item 334. Skipping one would shift those after it.
        for (int i = 0; i < dmMain->GlobalImgList->Count(); ++i)
            t->Images << dmMain->GlobalImgList->Icon(i);
    }
    AddFinsysBands(t);

    colName = AddFinsysColumn<QelTreelistColumn>(t, "colName", "Name", columnnames::ElementName.data(), 0);
    colName->EditLimit = 240;
    colFS_CODE = AddFinsysColumn<QelTreelistColumn>(t, "colFS_CODE", "Code", "FS_CODE", 1);
    colFSLABOR_CODE =
        AddFinsysColumn<QelTreelistColumn>(t, "colFSLABOR_CODE", "Labor Code", "FS_LABOR_CODE", 1);
    colFSLABOR_CODE->ReadOnly = false;
    colDescription =
        AddFinsysColumn<QelTreelistColumn>(t, "colDescription", "Description", "TOOLTIP_DESCR", 1);
    colDescription->ReadOnly = false;
    colDescription->Hint = TranslateText(QStringLiteral("Synchronization Message"));
    colStart = AddFinsysColumn<QelTreeListDateColumn>(t, "colStart", "Start", "START_DT", 1);
    colStart->calculationType = ccMin;
    colFinish = AddFinsysColumn<QelTreeListDateColumn>(t, "colFinish", "Finish", "FINISH_DT", 1);
    colFinish->calculationType = ccMax;
    colCurrency = AddFinsysColumn<QelTreeListDataFieldColumn>(t, "colCurrency", "Currency", "CURRENCY_ID", 1);
    colCurrency->SetQelDataFieldType(pdfCURRENCY);
    colPM = AddFinsysColumn<QelTreelistColumn>(t, "colPM", "Project Manager", "FS_STATE", 1);
    colPM->SetVisible(false);
    colPM->Hint = TranslateText(QStringLiteral("Assigned"));
    t->ResetOptions();

    // Level -1 marks a load from the top, so the cache and the shadow are cleared first and the
    // nodes are read afresh. At level 0 or deeper just the select runs and both are kept. The
    // clearing goes to the tree's own broker, the select to the one getBroker returns.
    t->OverrideSelect = [this](QObject *, const Variant &uid, int, int level, int, Variant &treeNode) {
        Variant inner = SharedFerrowAccTree->Broker.call(QStringLiteral("getBroker"));
        if (level == -1) {
            SharedFerrowAccTree->Broker.call(QStringLiteral("ClearCache"));
            SharedFerrowAccTree->Broker.call(QStringLiteral("ClearShadow"));
        }
        treeNode = SelectFinsysNodes(inner, uid, SearchText);
    };
}

TSharedFerrowAccTree::~TSharedFerrowAccTree() = default;
