// Loading the tree list through its broker: the select of the first levels, the child select on
// the first expansion, nodes from server trees and flat cursors, and cells from server rows.
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumns.h"
#include "platform/window/Translation.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/filter/QelTreeListFilterState.h"

#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/QelNumberTexts.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/ScreenCursors.h"

#include "platform/treelistbase/TdxTreeListView.h"

#include <QHeaderView>
#include <QScopeGuard>

namespace
{
const QString ElementId = QString(columnnames::ElementId);
const QString ElementName = columnnames::ElementName;
const QString TypeId = QString(columnnames::TypeId);
const QString SubTypeId = QStringLiteral("SUB_TYPE_ID");
const QString ChildCount = QStringLiteral("CHILD_COUNT");
const QString MinutePerDay = QStringLiteral("MINUTE_PER_DAY");
const QString SecurityId = QStringLiteral("SECURITY_ID");
const QString LevelId = QStringLiteral("LEVEL_ID");
// The last resort for a node when neither its row nor its parent gives minutes: 480 minutes are
// eight hours. It is text because MinutesPerDay is text.
const QString DefaultMinutes = QStringLiteral("480");

// Only an empty text or exactly "0" counts as none. FillNodeColumns uses the same test on the
// child count.
bool noMinutes(const QString &minutes)
{
    return minutes.isEmpty() || minutes == QLatin1String("0");
}

// The first element of a variant array, the value itself otherwise.
Variant firstOfArray(const Variant &value)
{
    return value.isArray() ? value.at(0) : value;
}
} // namespace

// A column of the typed family answers its key and rights bytes through the secured-column interface.
bool TQelTreeList::GetSecuredColumn(const TdxTreeListColumn *column, TQelSecuredColumnInfo &info)
{
    // A column without the interface leaves info untouched, so callers have to look at the result
    // first.
    const auto *secured = dynamic_cast<const IQelSecuredColumn *>(column);
    if (!secured)
        return false;
    info.Key = secured->GetQelKey();
    // Eleven bytes in a fixed order: 1 to 8, then 20, 21 and the extra one. Write bytes are among
    // them despite the name, and a reader by index depends on the order.
    info.ReadBits = {
        secured->GetSecureReadByte1(),   secured->GetSecureReadByte2(),  secured->GetSecureWriteByte3(),
        secured->GetSecureWriteByte4(),  secured->GetSecureReadByte5(),  secured->GetSecureWriteByte6(),
        secured->GetSecureWriteByte7(),  secured->GetSecureWriteByte8(), secured->GetSecureReadByte20(),
        secured->GetSecureWriteByte21(), secured->GetExtraSecureByte1()};
    return true;
}

// Guards the ApplyBestFit calls of LoadTree and CanExpand, so that column widths from a named
// layout are not overwritten. The name is compared with the translated text, so it matches only in
// the language in use.
bool TQelTreeList::IsDefaultLayoutShown() const
{
    return BestFitAfterLoad &&
           (LayoutName.isEmpty() || LayoutName == TranslateText(QStringLiteral("Default Layout")));
}

// Keeps a copy of the node data the tree is loaded for, whose rights the loaded nodes inherit; none
// forgets it.
void TQelTreeList::KeepRootNodeData(TQelNodeData *parentNodeData)
{
    if (parentNodeData) {
        if (!RootSecurity)
            RootSecurity = TSecurityObject::Create();
        if (parentNodeData->Security)
            RootSecurity->Assign(parentNodeData->Security.get());
        if (!RootNodeData)
            RootNodeData = std::make_unique<TQelNodeData>();
        RootNodeData->Uid = parentNodeData->Uid;
        RootNodeData->OriginalId = parentNodeData->OriginalId;
        RootNodeData->ElementType = parentNodeData->ElementType;
        RootNodeData->Name = parentNodeData->Name;
        RootNodeData->Button = parentNodeData->Button;
        RootNodeData->MinutesPerDay = parentNodeData->MinutesPerDay;
        RootNodeData->UserObject = parentNodeData->UserObject;
        RootNodeData->Flag = parentNodeData->Flag;
        if (RootNodeData->Security.get() != RootSecurity.get()) {
            RootNodeData->Security.reset();
            RootNodeData->Security.reset(
                RootSecurity.get()); // shared with RootSecurity, released before freeing
        }
    } else if (RootNodeData) {
        // Two owning pointers hold the same object here. The node data gives up its claim first,
        // so that the object is freed once, by RootSecurity.
        if (RootNodeData->Security.get() == RootSecurity.get())
            (void)RootNodeData->Security.release();
        RootNodeData.reset();
        RootSecurity.reset();
    }
}

// Loads the first level in a fixed order: root data, layout, broker, rows, options, selection,
// finishing handlers, sort, widths, colours. With active false no rows are selected from the
// broker and the finishing handlers are not called, but layout, options and colours are still set.
void TQelTreeList::LoadTree(TQelNodeData *parentNodeData, bool active)
{
    ensureLoaded();
    QFont f = font();
    f.setFamily(TGUISettings::FontName);
    setFont(f);

    // Comes before the DontAutoLoad return, so the root data is kept even if nothing is loaded
    // now.
    KeepRootNodeData(parentNodeData);
    Dragging = false; // manual drag mode: drags start from the mouse steps only

    if (DontAutoLoad)
        return;

    // FirstLoad stays true for all steps of this load and is cleared at any exit below. A return
    // for DontAutoLoad happens earlier and leaves it as it was.
    const auto endFirstLoad = qScopeGuard([this] { FirstLoad = false; });
    TBusyCursorScope busy;
    TTreeListUpdateLock lock(*this);
    if (FirstLoad)
        LoadCalculatedColumns();
    LoadNamedLayout(false);

    SetInfiniteScroll(true);
    ConnectBroker();

    bool handled = false;
    TdxTreeListNode *parentNode = nullptr;
    // The handler may name a node under which the rows go; with null they become top-level nodes.
    if (OnLoadTree)
        OnLoadTree(handled, parentNode);
    if (parentNode && RootNodeData) {
        TQelNodeData *data = GetNodeData(parentNode);
        // Nodes added below take their rights from the parent, so a handler's node without any
        // gets its own copy of the root's.
        if (data && !data->Security)
            data->Security = TSecurityObject::CreateFrom(RootNodeData->Security.get());
    }

    // Done before rows are read, here and in CanExpand, because FillNodeColumns asks columnInfo
    // for each cell.
    prepareColumnInfo();
    if (m_qelBroker != pebNONE && active) {
        // The broker gets the table type before Select sends the query.
        if (IsSmartChildTree)
            Broker.call(QStringLiteral("getBroker")).put(QStringLiteral("tableType"), int(TableType));
        Variant tree;
        // Level -1 lets Select answer from the cache; only -2 forces a query there. Without parent
        // node data the element type is -1 too.
        Select(m_globalID, parentNodeData ? parentNodeData->ElementType : -1, -1, 0, true, nullptr, tree);
        if (FirstLoad)
            LoadDataFieldItems();
        TTreeListUpdateLock rows(*this);
        // The answer has one of two shapes: a child tree gets a flat cursor whose rows all go
        // directly under parentNode, the others get a linked tree of nodes, which LoadChildren
        // walks.
        if (ChildTree && !tree.isEmpty()) {
            ForEachCursorRow(tree, OriginalIDColName, [&](IQelServerRow &row, const QString &originalId) {
                AddCursorRowNode(parentNode, tree, row, originalId, row.rowInt(ChildCount));
                return true;
            });
        } else if (!ChildTree && !tree.isEmptyOrNull()) {
            LoadChildren(parentNode, tree);
        }
    }

    TdxTreeListOptions options = Options() | aoShowHourGlass | aoExtCustomizing;
    // These two options go together: if either is set, both are switched on; if neither is, they
    // stay off.
    if (options & (aoDrawEndEllipsis | aoCaseInsensitive))
        options |= aoDrawEndEllipsis | aoCaseInsensitive;
    if (options != Options())
        SetOptions(options);
    SetInfiniteScroll(true);
    Editable = true;

    if (TdxTreeListNode *first = SelectTopNode())
        if (OnChangeNode)
            OnChangeNode(this, first, first);

    if (active) {
        if (OnFinishLoadTree)
            OnFinishLoadTree(this);
        if (OnFinishLoadLayoutFile)
            OnFinishLoadLayoutFile(this, false);
        if (OnSetSysSecurity)
            OnSetSysSecurity(parentNodeData);
    }

    // Sorting follows the finishing handlers, so rows they add are sorted as well.
    if (Options().testFlag(aoAutoSort))
        if (TdxTreeListColumn *sorted = SortColumn())
            SortNodes(sorted->Index(), sorted->Sorted() == csDown);

    // Widths are fitted last, once rows and texts are in place, and only if there is a row to
    // measure.
    if (TopNode() && ColumnCount() > 0 && IsDefaultLayoutShown())
        ApplyBestFit(0);

    ApplyLoadedColors(active);
}

// Leaves exactly the first node selected and focused. An empty tree gives null, and LoadTree then
// does not call OnChangeNode.
TdxTreeListNode *TQelTreeList::SelectTopNode()
{
    TdxTreeListNode *first = TopNode();
    if (!first)
        return nullptr;
    ClearSelection();
    SelectNode(first, true);
    SetFocusedNode(first);
    TQelNodeData *data = GetNodeData(first);
    if (OnSelectionChanged)
        OnSelectionChanged(nullptr, data, data);
    return first;
}

void TQelTreeList::ApplyLoadedColors(bool active)
{
    BandColor = active ? GetFieldColor() : GetReadOnlyBackColor();
    HeaderColor = BandColor;
    HeaderFontColor = active ? GetValueFontColor() : GetInactiveBackColor();
    // The header's palette is changed on a copy and set back, which keeps its other colours.
    QPalette headerPalette = Header()->palette();
    headerPalette.setColor(QPalette::Button, HeaderColor);
    headerPalette.setColor(QPalette::ButtonText, HeaderFontColor);
    Header()->setPalette(headerPalette);
    setFrameShape(QFrame::NoFrame);
    GridLineColor = QColor(192, 192, 192);
}

// Puts the first level into tree, from the first source that applies: the cache, getAssigned for a
// child tree, OverrideSelectEx, OverrideSelect, or the broker's select2. Except for a child tree,
// tree ends up as the first node of the level to show, not its parent. The flags come from the
// tree list's own settings, not from the parameter.
void TQelTreeList::Select(Variant uid, int elementType, int level, int /*bits*/, bool expand,
                          TdxTreeListNode *newNode, Variant &tree)
{
    if (uid.type() == VarType::String && uid.toString().isEmpty())
        uid = Variant::null();

    // Takes effect on leaving, so the present call still goes to the server and later ones are
    // answered from the cache.
    const auto cacheAfter = qScopeGuard([this] {
        if (CacheAfterFirstSelect)
            LoadFromCache = true;
    });

    // Level -2 passes the cache by and queries the server.
    if (LoadFromCache && level != -2) {
        tree = Broker.call(QStringLiteral("getData"))
                   .call(QStringLiteral("getRootNode"))
                   .call(QStringLiteral("getChild"));
        // Goes one level deeper, so the first node is not shown but its children are. For a root
        // with child A and grandchildren A1 and A2, tree is A normally and A1 with AvoidFirstNode.
        if (AvoidFirstNode && !tree.isEmptyOrNull())
            tree = tree.call(QStringLiteral("getChild"));
        return;
    }

    TBusyCursorScope busy;
    if (ChildTree) {
        // A child tree asks for its global id, whatever id the caller passed.
        uid = m_globalID;
        if (OverrideGetAssigned)
            OverrideGetAssigned(this, uid, elementType, level, SelectBitFlag, tree);
        else
            tree = Broker.call(QStringLiteral("getAssigned"), {uid, SelectBitFlag});
        return;
    }
    const int bitFlag = RefreshOneNode ? SelectBitflagRefreshOneNode : SelectBitFlag;
    if (OverrideSelectEx)
        OverrideSelectEx(this, uid, elementType, level, bitFlag, newNode, tree);
    else if (OverrideSelect)
        OverrideSelect(this, uid, elementType, level, bitFlag, tree);
    else
        tree = Broker.call(QStringLiteral("select2"), {uid, level, bitFlag, expand});
    if (!tree.isNull()) {
        // This step applies to the handlers' answers as well, so a handler has to return the
        // parent of the nodes to show, alone or as the first element of an array.
        tree = firstOfArray(tree);
        if (!tree.isEmptyOrNull())
            tree = tree.call(QStringLiteral("getChild"));
        if (AvoidFirstNode && !tree.isEmptyOrNull())
            tree = tree.call(QStringLiteral("getChild"));
    }
}

// Fetches the children of one node for CanExpand. A child tree has its rows loaded here, under
// ExpandingNode; otherwise result is the first child and CanExpand does the loading. The cache
// plays no part.
void TQelTreeList::SelectChildren(const QString &uid, int elementType, int level, int /*bits*/,
                                  TdxTreeListNode *node, Variant &result)
{
    {
        // The inner block ends before the error check, so the busy cursor is gone when a message
        // is shown.
        TBusyCursorScope busy;
        if (ChildTree) {
            if (OverrideGetAssigned)
                OverrideGetAssigned(this, uid, elementType, level, GetAssignedBitflag, result);
            else
                result = Broker.call(QStringLiteral("getAssigned"), {uid, GetAssignedBitflag});
            if (!result.isEmpty()) {
                if (!result.isNull()) {
                    result.call(QStringLiteral("next"));
                    LoadLevel(result, 1000, ExpandingNode);
                }
            }
        } else {
            if (OverrideSelectEx)
                OverrideSelectEx(this, uid, elementType, level, SelectBitFlag, node, result);
            else if (OverrideSelect)
                OverrideSelect(this, uid, elementType, level, SelectBitFlag, result);
            else
                result = Broker.call(QStringLiteral("select1"), {uid, level, SelectBitFlag});
            if (result.isEmptyOrNull())
                result = Variant::null();
            else {
                // The answer starts with the asked node itself, so one step down leads to its
                // first child. An answer without children is treated by CanExpand as nothing to
                // load.
                result = firstOfArray(result);
                if (!result.isEmptyOrNull())
                    result = result.call(QStringLiteral("getChild"));
            }
        }
    }
    // The error is compared as text with the number of ConnectionFailed, and only this one is
    // reported, under the code ConnectionLost. The isObject test covers a tree list without a
    // broker.
    if (Broker.isObject() &&
        Broker.call(QStringLiteral("getBroker")).call(QStringLiteral("GetError")).toString() ==
            QString::number(servercodes::ConnectionFailed))
        ShowServerError(servercodes::ConnectionLost);
}

// Fetches children on demand: a node without loaded children asks the server, one that already has
// some is not read again. False means there is nothing to open.
bool TQelTreeList::CanExpand(TdxTreeListNode *node)
{
    if (!TdxTreeList::CanExpand(node))
        return false;
    // Set before SelectChildren, which uses it as the parent of a child tree's rows.
    ExpandingNode = node;
    bool allow = true;
    if (node->Count() == 0) {
        // A handler that sets this to true has taken over the loading: the server is not asked and
        // the expansion is allowed.
        bool handled = false;
        if (OnCustomNodeExpand)
            OnCustomNodeExpand(node, handled);
        if (!handled) {
            if (OnChangeBrokerSelection) {
                TdxTreeListNode *top = node;
                while (top->Parent())
                    top = top->Parent();
                OnChangeBrokerSelection(nullptr, GetNodeData(node), GetNodeData(top));
            }
            prepareColumnInfo();
            QString uid;
            GetNodeUid(node, uid);
            Variant result;
            SelectChildren(uid, GetNodeType(node), node->Level(), SelectBitFlag, node, result);
            if (result.isEmptyOrNull()) {
                // The expand mark goes, so that the user is not offered an empty node again.
                node->SetHasChildren(false);
                allow = false;
            } else if (!ChildTree) {
                // A child tree already has its rows from SelectChildren, so only the other kinds
                // are loaded here.
                TTreeListUpdateLock lock(*this);
                LoadChildren(node, result);
                if (ColumnCount() > 0 && IsDefaultLayoutShown())
                    ApplyBestFit(0);
            }
        }
    }
    // Called whenever the base class agreed, also for a node loaded earlier and for one that
    // turned out to have no children.
    if (OnAfterNodeExpand)
        OnAfterNodeExpand(node);
    return allow;
}

bool TQelTreeList::FilterReadsServerRows()
{
    // Nothing of a node may take part: no rights, no handlers that see or change the node, and
    // criteria on plain text columns whose cells are the server's texts.
    if (FilterValues.IsEmpty() || UseSecurity || UseSecurityOverride || IsSmartChildTree || OnInsertChild ||
        OnAfterNodeInsert || OnUpdateAllColumns || OnCustomDrawCell || OnDeletion)
        return false;
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const int index = FilterValues.At(i).Content->ColumnIndex;
        if (index < 0 || index >= ColumnCount())
            return false;
        const auto *plain = qobject_cast<const QelTreelistColumn *>(Columns(index));
        // The cast also accepts derived classes, which may convert values in their own way;
        // comparing the meta objects admits exactly QelTreelistColumn.
        if (!plain || plain->metaObject() != &QelTreelistColumn::staticMetaObject || plain->OverrideValue ||
            plain->OverrideValueEx || plain->LookupTranslations || plain->OnCustomDrawCell)
            return false;
    }
    return true;
}

bool TQelTreeList::ServerRowPassesFilter(const Variant &treeNode)
{
    const auto serverRow = treeNode.as<IQelServerRow>();
    // A row without the interface cannot be judged here and is let through.
    if (!serverRow)
        return true;
    TQelCellValueContext context;
    context.Row = treeNode;
    // A function and not a ready text, so that the translation is looked up only if a blank cell
    // turns up. During a load the text kept in the filter state is used.
    const auto noneText = [this] {
        if (m_filterState->Loading)
            return m_filterState->NoneText;
        return TranslateText(QStringLiteral("(None)"));
    };
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const TPQelTreeFilterContent &c = *FilterValues.At(i).Content;
        TdxTreeListColumn *column = Columns(c.ColumnIndex);
        // Declared outside the branch because known may point to it until the end of the pass.
        TQelFilterLoadColumn looked;
        const TQelFilterLoadColumn *known = filterLoadColumn(i, column);
        if (!known) {
            looked.Column = column;
            looked.Values = dynamic_cast<IQelColumnValues *>(column);
            if (const TQelSecuredColumnInfo *info = columnInfo(column)) {
                looked.Typed = true;
                looked.Key = info->Key;
            }
            looked.Group = IsGroupColumn(c.ColumnIndex);
            known = &looked;
        }
        // The cell as FillNodeColumns and SetCellValue would make it on a new node without rights.
        QString stored;
        if (known->Typed && known->Values) {
            // The same rule as in FillNodeColumns: a group column whose key the row lacks stays
            // empty, any other column is read regardless.
            if (!known->Key.isEmpty() && (!known->Group || serverRow->hasColumn(known->Key)))
                stored = serverRow->rowString(known->Key);
            try {
                if (!known->Values->ServerToCell(context, stored))
                    stored.clear();
            } catch (const std::exception &) {
                // kept as converted so far
            }
        }
        // The text FilterCellText gives a plain column's cell.
        QString upper;
        if (Filter.CaseInsensitive())
            upper = stored.toUpper();
        const QString &cell = Filter.CaseInsensitive() ? upper : stored;
        // A blank cell is put to the criterion as the "(None)" text, so choosing that entry finds
        // rows without a value. All criteria have to match; the first that fails refuses the row.
        if (!FilterTextIsBlank(cell) ? !c.Matches(cell) : !c.Matches(noneText()))
            return false;
    }
    return true;
}

// Walks the siblings from treeNode on and calls itself for the children of each node kept. The
// result says whether there were any rows, not whether any were kept: if the filter refuses all of
// them it is still true.
bool TQelTreeList::LoadChildren(TdxTreeListNode *parent, Variant treeNode)
{
    bool result = false;
    const int parentLevel = parent ? parent->Level() : 0;
    // The criteria's columns are looked up once for the whole load, not for every row.
    const bool loadBegun = beginFilterLoad();
    // Recursive calls pass here too; only the call whose beginFilterLoad returned true ends the
    // filter load, at whatever exit.
    const auto endLoad = qScopeGuard([&] {
        if (loadBegun)
            endFilterLoad();
    });
    // A row the criteria refuse on its server texts alone is left out before any node is made.
    const bool rowsFiltered = m_filterState->ReadsServerRows;
    // At the deepest visible level AddNode makes no node, so there is nothing to filter.
    const bool nodesMade = MaxVisibleLevel == -1 || !parent || parent->Level() != MaxVisibleLevel;
    // Mirrors AddNode: with QelFirstNodeFake and an existing top node, a row without a parent goes
    // below that node and is not a top-level one.
    const bool topLevel = !parent && !(QelFirstNodeFake && TopNode());
    while (!treeNode.isEmptyOrNull()) {
        const auto server = treeNode.as<_TreeNode>();
        if (!server)
            break;
        result = true;
        bool insert = true;
        // The node made from the row has the cells the server row test passed: no test of its own.
        bool passedOnServerRow = false;
        // The ids are read before the handlers that see the row, else once the row is kept.
        const bool handlersSeeRow = OverrideInsertNode || OverrideInsertNodeWithParent;
        const bool idsFirst = handlersSeeRow || NodeTranslations;
        QString originalId, uid;
        if (idsFirst) {
            originalId = server->getString(OriginalIDColName);
            uid = server->uid();
        }
        if (NodeTranslations)
            server->setName(NodeTranslations->Translate(uid, server->name()));
        // Clearing insert does not prevent the node: it is made and filled all the same, and
        // deleted if insert is still false after the filter test.
        if (OverrideInsertNode)
            OverrideInsertNode(treeNode, parentLevel, insert);
        if (OverrideInsertNodeWithParent)
            OverrideInsertNodeWithParent(parent, treeNode, parentLevel, insert);
        if (rowsFiltered && nodesMade) {
            const quint16 type = quint16(server->elementType());
            // The criteria are put to top-level nodes, except those of type pmeCUSTOM and pmeNONE,
            // and to their direct children. Deeper rows are not tested but go with the ancestor
            // that is refused. The test on the finished node below has to keep the same condition.
            const bool tested =
                (insert && parent && !parent->Parent()) || (topLevel && type != pmeCUSTOM && type != pmeNONE);
            if (tested) {
                if (!ServerRowPassesFilter(treeNode)) {
                    // The row's children are skipped with it, as only the next sibling is visited.
                    treeNode = server->nextSibling();
                    continue;
                }
                passedOnServerRow = m_filterState->ServerTestIsFinal;
            }
        }
        if (!idsFirst) {
            originalId = server->getString(OriginalIDColName);
            uid = server->uid();
        }
        if (originalId.isEmpty())
            originalId = uid;
        const int subType = QelUseSubTypes ? server->getInt(SubTypeId) : 0;
        TdxTreeListNode *added =
            AddNode(parent, uid, server->name(), server->elementType(), server->getInt(ChildCount),
                    originalId, nullptr, false, false, subType);
        // AddNode returns the parent itself at the deepest visible level. Without this test the
        // parent would be filled with its child's row and could even be deleted below.
        if (added != parent) {
            TQelNodeData *data = GetNodeData(added);
            if (!InheritParentTreeSecurity && IsSmartChildTree && !added->Parent() && !data->Security &&
                RootNodeData)
                data->Security = TSecurityObject::CreateFrom(RootNodeData->Security.get());
            FillNodeColumns(added, treeNode);
            if (OnAfterNodeInsert)
                OnAfterNodeInsert(added);
            const quint16 type = data->ElementType;
            // Placed after FillNodeColumns because the criteria read the finished cells.
            if ((insert && parent && !parent->Parent()) ||
                (!added->Parent() && type != pmeCUSTOM && type != pmeNONE))
                insert = passedOnServerRow || NodePassesFilter(treeNode, added);
            if (insert) {
                // False means the answer held no rows for the children; the expand mark then stays
                // as set from the child count, and CanExpand fetches them later.
                if (LoadChildren(added, server->firstChild())) {
                    // There were rows but none was kept, so the node must not look expandable.
                    if (added->Count() == 0)
                        added->SetHasChildren(false);
                    else {
                        // Shown collapsed; the children below were collapsed by their own step.
                        ExpandNode(added);
                        CollapseNode(added);
                    }
                }
            } else {
                DeleteNode(added);
            }
        }
        treeNode = server->nextSibling();
    }
    return result;
}

// Builds a tree from a flat cursor in which deeper rows carry a smaller level. For levels 2, 1, 0,
// 0, 1 the first row goes under parent, the next 1 under it, both 0 rows under that 1, and the
// last 1 under the 2 again. Returns the level of the row that ended the run, or -1 at the end of
// the cursor.
int TQelTreeList::LoadLevel(const Variant &rows, int level, TdxTreeListNode *parent)
{
    int stoppedAt = -1;
    ForEachCursorRow(rows, OriginalIDColName, [&](IQelServerRow &row, const QString &originalId) {
        const int l = row.rowInt(LevelId);
        if (l >= level) {
            // The row belongs to a level further up. Stepping back lets the caller's own loop read
            // it again; without this it would be lost.
            rows.call(QStringLiteral("prev"));
            stoppedAt = l;
            return false;
        }
        // A row of level 0 is a leaf, so its child count is taken as 0 whatever the column says.
        TdxTreeListNode *added =
            AddCursorRowNode(parent, rows, row, originalId, l != 0 ? row.rowInt(ChildCount) : 0);
        LoadLevel(rows, l, added);
        return true;
    });
    return stoppedAt;
}

// Calls step for each row until it returns false. The result tells only whether rows was a cursor
// at all, not whether a row was found.
bool TQelTreeList::ForEachCursorRow(const Variant &rows, const QString &originalKey,
                                    const std::function<bool(IQelServerRow &, const QString &)> &step)
{
    const auto cursor = rows.as<IQelRowCursor>();
    // The same object serves as cursor and as row, so row shows the cursor's current position:
    // values must be read before the cursor moves on, as LoadLevel does by recursion.
    const auto row = rows.as<IQelServerRow>();
    if (!cursor || !row)
        return false;
    // Looked up once per cursor; without the column the element id serves as the original id.
    const bool hasOriginal = cursor->columnIndex(originalKey) >= 0;
    while (cursor->nextRow())
        if (!step(*row, row->rowString(hasOriginal ? originalKey : ElementId)))
            break;
    return true;
}

TdxTreeListNode *TQelTreeList::AddCursorRowNode(TdxTreeListNode *parent, const Variant &rows,
                                                IQelServerRow &row, const QString &originalId, int childCount)
{
    TdxTreeListNode *node = AddNode(parent, row.rowString(ElementId), row.rowString(ElementName),
                                    row.rowInt(TypeId), childCount, originalId, nullptr, false, false, 0);
    FillNodeColumns(node, rows);
    return node;
}

// Needs QelDDButtonComponent, which both callers test first.
void TQelTreeList::assignCatalogueEntry(TdxTreeListNode *node, TQelNodeData *data, int subType,
                                        const Variant &row)
{
    const TQelDragDropButtons &entries = QelDDButtonComponent->QelDragDropButtons();
    // An entry for the exact sub-type is preferred; without one the general entry of the type is
    // used.
    data->Button = entries.FindByElementType(TQelElementType(data->ElementType), TQelElementSubType(subType));
    if (!data->Button)
        data->Button = entries.FindByElementType(TQelElementType(data->ElementType), pmstNONE);
    if (row.isEmpty())
        return; // a node being added: the entry's own image
    if (data->Button) {
        SetNodeIcon(row, data->Button->QelDragDropIconRules(), node);
    } else {
        node->SetImageIndex(-1);
        node->SetSelectedIndex(-1);
    }
}

// Makes the node with its data and returns it, but cell values are left to FillNodeColumns unless
// setCaption asks for the first one. At the deepest visible level nothing is made and parent is
// returned, which callers can recognise by comparing.
TdxTreeListNode *TQelTreeList::AddNode(TdxTreeListNode *parent, const QString &uid, const QString &name,
                                       int elementType, int childCount, const QString &originalId,
                                       TdxTreeListNode *insertBefore, bool setCaption,
                                       bool skipColumnDefaults, int subType)
{
    if (MaxVisibleLevel != -1 && parent && parent->Level() == MaxVisibleLevel)
        return parent;

    auto data = std::make_unique<TQelNodeData>();
    data->ElementType = quint16(elementType);
    data->SubType = quint8(subType);
    data->Uid = uid;
    data->Name = name;
    data->OriginalId = originalId;
    data->Flag = false;
    // A starting value only: FillNodeColumns replaces it with the row's minutes if there are any.
    data->MinutesPerDay =
        elementType == pmeCUSTOM && RootNodeData ? RootNodeData->MinutesPerDay : DefaultMinutes;

    TdxTreeListNode *node = nullptr;
    if (parent) {
        // Each node gets its own copy of the parent's rights, so changing one node's rights leaves
        // the parent's alone.
        if (UseSecurity)
            if (const auto *parentData = dynamic_cast<const TQelNodeData *>(parent->Data());
                parentData && parentData->Security)
                data->Security = TSecurityObject::CreateFrom(parentData->Security.get());
        node = parent->InsertChild(insertBefore);
    } else if (QelFirstNodeFake && TopNode()) {
        node = TopNode()->InsertChild(insertBefore);
    } else {
        // insertBefore counts only if it is itself a top-level node; otherwise the new node is
        // appended.
        node = insertBefore && !insertBefore->Parent() ? Insert(insertBefore) : Add();
    }
    // The mark lets the user expand the node before its children are fetched. At the deepest
    // visible level it is left out, as no children would be made.
    if (childCount > 0 && node->Level() != MaxVisibleLevel)
        node->SetHasChildren(true);
    // The node takes ownership in the next step, and data is empty afterwards; raw remains usable
    // because the node keeps the object.
    TQelNodeData *raw = data.get();
    node->SetData(std::move(data));

    if (!skipColumnDefaults && OnInsertChild) {
        TQelNodeData *handed = raw; // the node keeps its own node data whatever the handler sets
        OnInsertChild(this, node, handed);
    }

    if (QelDDButtonComponent) {
        // An Empty row makes the helper find the entry only; the images are set here from the
        // entry and ShowIcons.
        assignCatalogueEntry(node, raw, subType, Variant());
        if (raw->Button) {
            const int image = ShowIcons ? raw->Button->ImageIndex() : -1;
            node->SetImageIndex(image);
            node->SetSelectedIndex(image);
        } else {
            node->SetSelectedIndex(-1);
        }
    } else {
        raw->Button = nullptr;
    }
    if (setCaption)
        node->SetStrings(0, name);
    return node;
}

// Carries one server row into an existing node: rights first, then minutes, name and expand mark,
// then the catalogue entry and last the cells. A row that lacks the server interface leaves the
// node unchanged.
void TQelTreeList::FillNodeColumns(TdxTreeListNode *node, const Variant &row)
{
    const auto serverRow = row.as<IQelServerRow>();
    if (!node || !serverRow)
        return;
    TQelNodeData *data = GetNodeData(node);
    TdxTreeListNode *parent = node->Parent();
    TQelNodeData *parentData = parent ? GetNodeData(parent) : nullptr;

    if (UseSecurity) {
        std::unique_ptr<TSecurityObject> rights;
        // Where the rights come from depends on the tree: a child tree copies the controller's, a
        // level 1 node without InheritRootSecurity takes its own from the row, and the rest
        // combine the row's id with the parent's rights unless a handler turns inheriting off.
        if (ChildTree) {
            if (ControllerNodeData && ControllerNodeData->Security)
                rights = TSecurityObject::CreateFrom(ControllerNodeData->Security.get());
        } else if (!InheritRootSecurity && node->Level() == 1) {
            rights = GetSecurity(serverRow->rowString(SecurityId), nullptr);
        } else if (!UseSourceSecurityNodeData) {
            bool inherit = true;
            if (OnBeforeAssignNodeSecurity)
                OnBeforeAssignNodeSecurity(this, parent, row, inherit);
            if (!inherit)
                rights = GetSecurity(serverRow->rowString(SecurityId), nullptr);
            else if (parentData && parentData->Security)
                rights = GetSecurity(serverRow->rowString(SecurityId), parentData->Security.get());
            else if (!(IsSmartChildTree && node->Level() == 0))
                rights = GetSecurity(serverRow->rowString(SecurityId), nullptr);
            if (OnAfterAssignNodeSecurity) {
                TSecurityObject *handed = rights.get();
                // The handler gets a plain pointer and may put another one in it. Comparing the
                // two shows whether it did; null removes the rights, and an object of the
                // handler's stays the handler's own.
                OnAfterAssignNodeSecurity(this, parent, row, handed);
                if (handed != rights.get()) {
                    // The handler chose other rights: the node data takes a copy of them.
                    rights = handed ? TSecurityObject::CreateFrom(handed) : nullptr;
                }
            }
        }
        // If no rights were found, those copied from the parent in AddNode stay. Existing ones are
        // overwritten in place, so pointers to the object remain valid.
        if (rights) {
            if (data->Security)
                data->Security->Assign(rights.get());
            else
                data->Security = std::move(rights);
        }
    }

    QString childCount;
    int subType = 0;
    // The cursor of a child tree may lack these columns, so each is checked first; otherwise the
    // empty count and the minutes from AddNode stay.
    if (ChildTree) {
        if (serverRow->hasColumn(ChildCount))
            childCount = serverRow->rowString2(ChildCount);
        if (serverRow->hasColumn(MinutePerDay))
            data->MinutesPerDay = serverRow->rowString2(MinutePerDay);
    } else {
        childCount = serverRow->rowString(ChildCount);
        data->MinutesPerDay = serverRow->rowString(MinutePerDay);
    }
    const int typeId = !ChildTree || serverRow->hasColumn(TypeId) ? serverRow->rowInt(TypeId) : 0;
    if (QelUseSubTypes)
        subType = serverRow->rowInt(SubTypeId);

    // Missing minutes come from above: a row with "0" under a parent with "450" gets "450", under
    // a parent with none "480". A top-level node takes the root's, or keeps its value without root
    // data. It works down the tree because parents are filled before their children.
    if (noMinutes(data->MinutesPerDay)) {
        if (!parent) {
            if (RootNodeData)
                data->MinutesPerDay = RootNodeData->MinutesPerDay;
        } else {
            data->MinutesPerDay = parentData && !noMinutes(parentData->MinutesPerDay)
                                      ? parentData->MinutesPerDay
                                      : DefaultMinutes;
        }
    }
    data->Name = serverRow->rowString(ElementName);
    // With a level limit the mark set by AddNode stays, since the row's count would offer children
    // below the last visible level.
    if (MaxVisibleLevel == -1)
        node->SetHasChildren(!noMinutes(childCount));

    if (QelDDButtonComponent) {
        data->ElementType = quint16(typeId);
        // An Empty row is passed on as Null, because the helper takes Empty for a node just being
        // added and would skip the icon rules.
        assignCatalogueEntry(node, data, subType, row.isEmpty() ? Variant::null() : row);
    }

    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *column = Columns(i);
        const TQelSecuredColumnInfo *info = columnInfo(column);
        QString value;
        if (info && !info->Key.isEmpty()) {
            // The key of a group column may be missing from the row, so it is checked first. Every
            // column still reaches SetCellValue, with an empty value if nothing was read.
            if (!IsGroupColumn(i) || serverRow->hasColumn(info->Key))
                value = serverRow->rowString(info->Key);
        }
        SetCellValue(node, value, row, column);
    }
    // Called after the last cell, so the handler sees the complete row and its own changes are not
    // overwritten here.
    if (OnUpdateAllColumns)
        OnUpdateAllColumns(this, node, row);
}
