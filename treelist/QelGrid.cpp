// Loading of the flat grid: the first level of a server answer, a child tree's cursor or the
// broker's cache, each element a top-level node.
#include "treelist/QelGrid.h"

#include "broker/include/CoQelBroker.h"
#include "broker/include/ColumnNames.h"
#include "core/QelElementUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>

namespace
{
// Fills the grid with one level of rows. LoadTree() sets up layout and broker, asks Select() for
// the data and then takes one of three ways: a cached child tree goes to LoadChildren(), another
// child tree is read row by row from its cursor, and anything else is walked from sibling to
// sibling. In the last two ways a new node first takes its rights from the parent's data and then
// has its columns filled. Selection, colours and sorting follow once the rows are in. LoadLevel()
// adds cursor rows under a parent it is given.
const QString ElementId = QString(columnnames::ElementId);
const QString ElementName = columnnames::ElementName;
const QString TypeId = QString(columnnames::TypeId);
const QString ChildCount = QStringLiteral("CHILD_COUNT");
// The grid reads the original id under this fixed key, whatever OriginalIDColName says.
const QString OriginalId = QStringLiteral("ORIGINAL_ID");

// A node's rights take the words of the rights it was loaded under.
void takeRights(TdxTreeListNode *node, const TQelNodeData *parentNodeData)
{
    if (!parentNodeData || !node)
        return;
    TQelNodeData *data = GetNodeData(node);
    if (!data)
        return;
    // A node without rights gets an object of its own made from the parent's; one that has rights
    // gets the parent's assigned over them. If the parent has none, the node's existing rights
    // stay as they are.
    if (!data->Security)
        data->Security = TSecurityObject::CreateFrom(parentNodeData->Security.get());
    else if (parentNodeData->Security)
        data->Security->Assign(parentNodeData->Security.get());
}
} // namespace

TQelGrid::TQelGrid(QWidget *parent) : TQelTreeList(parent)
{
    if (QApplication::isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
}

void TQelGrid::SetBroker(const Variant &broker)
{
    // The base call goes first because the flag is put on the Broker member and not on the
    // argument.
    TQelTreeList::SetBroker(broker);
    if (!broker.isEmptyOrNull() && Broker.isObject())
        Broker.put(QStringLiteral("isTMT"), false);
}

// With active false, only layout, options and colours are prepared, plus sorting if it is on: no
// data is selected and OnFinishLoadTree stays silent.
void TQelGrid::LoadTree(TQelNodeData *parentNodeData, bool active)
{
    ensureLoaded();
    KeepRootNodeData(parentNodeData);

    // Held until the method returns, so rows, colours and sorting all fall under the one lock.
    TTreeListUpdateLock lock(*this);
    LoadNamedLayout(true); // a handler must ask for no refresh to keep the filter
    prepareColumnInfo();
    ShowGrid = true;
    SetShowRoot(false);
    ShowIndicator = true;
    ImmediateEdit = true;

    // A broker set earlier is kept as it is; the type is put only on one created here, and only
    // when QelBroker() names one.
    if (Broker.isEmptyOrNull()) {
        Broker = CoQelBroker::Create();
        if (QelBroker() != pebNONE)
            Broker.put(QStringLiteral("brokerType"), int(QelBroker()));
    }

    bool handled = false;
    TdxTreeListNode *parentNode = nullptr;
    // Called before any data is selected, and for an inactive load as well.
    if (OnLoadTree)
        OnLoadTree(handled, parentNode);

    if (active) {
        if (IsSmartChildTree)
            Broker.call(QStringLiteral("getBroker")).put(QStringLiteral("tableType"), int(TableType));
        Broker.put(QStringLiteral("IsTMT"), false);
        Variant tree;
        Select(GlobalID(), -1, 0, 0, true, nullptr, tree);
        // FirstLoad is cleared only after the rows are in, so code that runs during the first load
        // still sees it set.
        if (FirstLoad)
            LoadDataFieldItems(false);
        if (!tree.isEmptyOrNull()) {
            TTreeListUpdateLock rows(*this);
            if (ChildTree && LoadFromCache) {
                ChildTree = false;
                // ChildTree is off just while LoadChildren() runs. The guard turns it on again
                // however the block is left, an exception included; otherwise the next load would
                // take the wrong branch.
                const auto restore = qScopeGuard([this] { ChildTree = true; });
                LoadChildren(nullptr, tree);
            } else if (ChildTree) {
                ForEachCursorRow(tree, OriginalId, [&](IQelServerRow &row, const QString &originalId) {
                    bool insert = true;
                    // The translated name is written into the row before OverrideInsertNode and
                    // AddNode() run, so the node gets the translation.
                    if (NodeTranslations)
                        row.setRowString(ElementName,
                                         NodeTranslations->Translate(originalId, row.rowString(ElementName)));
                    // insert starts as true, so without a handler each row is added; a handler can
                    // set it to false to leave the row out.
                    if (OverrideInsertNode)
                        OverrideInsertNode(tree, 0, insert);
                    if (insert) {
                        TdxTreeListNode *node =
                            AddNode(nullptr, row.rowString(ElementId), row.rowString(ElementName),
                                    row.rowInt(TypeId), 0, originalId, nullptr, false, false, 0);
                        takeRights(node, parentNodeData);
                        FillNodeColumns(node, tree);
                    }
                    // Returned for a row left out as well, so that skipping one does not end the
                    // walk.
                    return true;
                });
            } else {
                for (Variant item = tree; !item.isEmptyOrNull();) {
                    const auto server = item.as<_TreeNode>();
                    // An item that is not a _TreeNode ends the walk, and the rows added so far
                    // stay.
                    if (!server)
                        break;
                    bool insert = true;
                    QString originalId = server->getString(OriginalId);
                    // An element without an original id is known by its own uid instead.
                    if (originalId.isEmpty())
                        originalId = server->uid();
                    if (OverrideInsertNode)
                        OverrideInsertNode(item, 0, insert);
                    if (insert) {
                        // The child count is passed on here, while the cursor way passes 0. The
                        // null parent makes the node a top-level one.
                        TdxTreeListNode *node =
                            AddNode(nullptr, server->getString(ElementId), server->getString(ElementName),
                                    server->getInt(TypeId), server->getInt(ChildCount), originalId, nullptr,
                                    false, false, 0);
                        takeRights(node, parentNodeData);
                        FillNodeColumns(node, item);
                    }
                    // Taken outside the insert check, so the walk also goes on past an element
                    // left out. Only siblings are followed, which keeps the grid at one level.
                    item = server->nextSibling();
                }
            }
        }
    }

    const TdxTreeListOptions options = Options() | aoExtCustomizing;
    // SetOptions() is called only if aoExtCustomizing was not yet among the options.
    if (options != Options())
        SetOptions(options);

    if (active) {
        FirstLoad = false;
        // The top node is selected before OnFinishLoadTree, so the handler finds the selection in
        // place.
        SelectTopNode();
        if (OnFinishLoadTree)
            OnFinishLoadTree(this);
    }

    ApplyLoadedColors(active);
    // Sorting waits until the rows are there. The flag passed with the column is true for csDown
    // and false for any other state.
    if (Options().testFlag(aoAutoSort))
        if (TdxTreeListColumn *sorted = SortColumn())
            SortNodes(sorted->Index(), sorted->Sorted() == csDown);
}

// The level is ignored and the result is -1 whether or not rows came, so it cannot be read as a
// count.
int TQelGrid::LoadLevel(const Variant &rows, int /*level*/, TdxTreeListNode *parent)
{
    ForEachCursorRow(rows, OriginalId, [&](IQelServerRow &row, const QString &originalId) {
        AddCursorRowNode(parent, rows, row, originalId, 0);
        return true;
    });
    return -1;
}
