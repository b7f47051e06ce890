// The broker-bound tree list (TQelTreeList); the node data behind each of its nodes is in
// treelist/QelTreeListNodeData.h.
#pragma once

#include "core/QelEnums.h"
#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInTargets.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variant.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/treelistbase/TdxGroupCustomizingListBox.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/window/DragManager.h"
#include "treelist/QelTreeListNodeData.h"
#include "treelist/csv/QelTreeListCsvExport.h"
#include "ui/buttons/QelDragDropButtons.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelWebHelp.h"

#include "treelist/toolbar/QelQuickCreateValues.h"

#include "broker/include/ServerRow.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAction;
class QIODevice;
class QTimer;
class TQelHintControl;
class QContextMenuEvent;
struct THourGridHintCaptions;
class TTranslationStrings;
class TQelTreeList;
class TQelTreeListDragDrop;
class TQelTreeListFilterState;
struct TQelFilterLoadColumn;
class IQelColumnValues;
class TQelTreeListHints;
class TQelTreeListMouseEditing;
class TQelTreeListCsvExport;
class TQelTreeListScheduleHost;
class TQelTreeListDeleteSession;
class TQelTreeFilter;
class TQelTreeFilterValues;
class TdxfExpressionExplorer;

// ---------------------------------------------------------------- event types

using TOnLoadTree = std::function<void(bool &handled, TdxTreeListNode *&parentNode)>;
using TOnFinishLoadTree = TNotifyEvent;
using TOnFinishLoadLayoutFile = std::function<void(QObject *sender, bool applyFilter)>;
using TOnSetSysSecurity = std::function<void(TQelNodeData *sender)>;
using TOverrideSelect = std::function<void(QObject *sender, const Variant &uid, int elementType, int level,
                                           int bits, Variant &treeNode)>;
using TOverrideSelectEx = std::function<void(QObject *sender, const Variant &uid, int elementType, int level,
                                             int bits, TdxTreeListNode *newNode, Variant &treeNode)>;
using TOverrideGetAssigned = TOverrideSelect;
using TOverrideDataFieldLoad = std::function<void(QObject *sender, TdxTreeListColumn *column, int dfType)>;
using TOnInsertChild = std::function<void(QObject *sender, TdxTreeListNode *node, TQelNodeData *&nodeData)>;
using TOverrideInsertNode = std::function<void(const Variant &node, int level, bool &insertNode)>;
using TOverrideInsertNodeWithParent =
    std::function<void(TdxTreeListNode *parentNode, const Variant &node, int level, bool &insertNode)>;
using TOnAfterNodeInsert = std::function<void(TdxTreeListNode *newNode)>;
using TUpdateAllColumns = std::function<void(QObject *sender, TdxTreeListNode *node, const Variant &pt)>;
using TOnBeforeAssignNodeSecurity = std::function<void(QObject *sender, TdxTreeListNode *parentNode,
                                                       const Variant &node, bool &canInheritParentSecurity)>;
using TOnAfterAssignNodeSecurity = std::function<void(QObject *sender, TdxTreeListNode *parentNode,
                                                      const Variant &node, TSecurityObject *&nodeSecurity)>;
using TOnCustomNodeExpand = std::function<void(TdxTreeListNode *node, bool &handled)>;
using TOnAfterNodeExpand = std::function<void(TdxTreeListNode *node)>;
using TOnChangeBrokerSelection =
    std::function<void(TQelNodeData *oldNode, TQelNodeData *newNode, TQelNodeData *rootNode)>;
using TOnSelectionChanged = TOnChangeBrokerSelection;
using TBeforeRefreshNodeEvent =
    std::function<void(QObject *sender, TdxTreeListNode *node, bool deleteChildren)>;
using TAfterRefreshNodeEvent =
    std::function<void(QObject *sender, TdxTreeListNode *node, const Variant &child)>;
using TOnMoveWithoutBroker = std::function<void(QString &moveResult, bool &withoutBroker)>;
using TOverrideFindByUID =
    std::function<void(QObject *sender, const QString &elementId, int elementType, Variant &name)>;
using TOnPrint = TNotifyEvent;
using TOnNodeSelectionChanged = std::function<void(TdxTreeListNode *oldNode, TdxTreeListNode *newNode)>;
using TBeforeSetFocusedNodeEvent =
    std::function<void(TdxTreeList *sender, TdxTreeListNode *node, bool &allowChangeNode)>;
using TOverrideCellEditing =
    std::function<void(QObject *sender, TdxTreeListNode *node, const QString &uid, int elementType,
                       const QString &key, int col, bool &handled, bool &editable)>;
using TMouseOverHeaderEvent =
    std::function<void(QObject *sender, Qt::KeyboardModifiers shift, int x, int y, int columnIndex,
                       int columnLeft, int columnWidth, bool &handled)>;
using TMouseOverBandEvent = std::function<void(QObject *sender, Qt::KeyboardModifiers shift, int x, int y,
                                               int bandIndex, int bandLeft, int bandWidth, bool &handled)>;
using TOnCanDrag = std::function<void(QObject *sender, const QString &sourceId, TQelElementType sourceType,
                                      TdxTreeListNode *sourceNode, bool &canDragState)>;
using TOnAfterDbClickColumnEdge = std::function<void(QObject *sender, int columnIndex)>;
using TOnAfterDbClickBandEdge = std::function<void(QObject *sender, int bandIndex)>;
using TAfterSelectionEvent = TNotifyEvent;
using TColumnWidthChangedEvent = std::function<void(QObject *sender, int colIndex, int newWidth)>;
using TOnChangeBandName = std::function<void(QObject *sender, int bandIdx)>;

// ---------------------------------------------------------------- the tree list

class TQelCheckInTreeListFlags;

// The check-in controller's reads of the load flags (IQelCheckInTreeList) and its writes of the node
// data it hands over and of the project it loaded the tree for. The fields are
// TQelCheckInTreeListFlags', the only class derived from this one, whose fields of the same names hide
// the reads from the tree list's own users.
class TQelCheckInTreeListAnswers : public IQelCheckInTreeList
{
public:
    bool LoadOncePerLogin() const final;
    bool LoadOncePerProjectID() const final;
    bool DontLoadOnSwitchNode() const final;
    bool DontEnableOnCheckout() const final;
    void SetControllerNodeData(IQelControllerNodeData *nodeData) final;
    QString LastProjectId() const final;
    void SetLastProjectId(const QString &id) final;

private:
    friend class TQelCheckInTreeListFlags;
    TQelCheckInTreeListAnswers() = default;
    const TQelCheckInTreeListFlags &flags() const;
    TQelCheckInTreeListFlags &flags();
};

// The load flags by which the check-in controller decides whether to reload the tree list, and what
// it leaves on the tree list.
class TQelCheckInTreeListFlags : public TQelCheckInTreeListAnswers
{
public:
    bool LoadOncePerLogin = false;
    bool LoadOncePerProjectID = false;
    bool DontLoadOnCheckin = false;
    bool DontLoadOnCheckout = false;
    bool DontLoadOnSwitchNode = false;
    bool DontEnableOnCheckout = false;
    // Handed over by the check-in controller before a load, not owned.
    TQelNodeData *ControllerNodeData = nullptr;
    // The "PROJECT_ID" of the element the controller last loaded the tree for; empty at first.
    QString LastProjectId;
};

inline const TQelCheckInTreeListFlags &TQelCheckInTreeListAnswers::flags() const
{
    return static_cast<const TQelCheckInTreeListFlags &>(*this);
}
inline TQelCheckInTreeListFlags &TQelCheckInTreeListAnswers::flags()
{
    return static_cast<TQelCheckInTreeListFlags &>(*this);
}
inline bool TQelCheckInTreeListAnswers::LoadOncePerLogin() const
{
    return flags().LoadOncePerLogin;
}
inline bool TQelCheckInTreeListAnswers::LoadOncePerProjectID() const
{
    return flags().LoadOncePerProjectID;
}
inline bool TQelCheckInTreeListAnswers::DontLoadOnSwitchNode() const
{
    return flags().DontLoadOnSwitchNode;
}
inline bool TQelCheckInTreeListAnswers::DontEnableOnCheckout() const
{
    return flags().DontEnableOnCheckout;
}
inline void TQelCheckInTreeListAnswers::SetControllerNodeData(IQelControllerNodeData *nodeData)
{
    flags().ControllerNodeData = nodeData ? nodeData->AsQelNodeData() : nullptr;
}
inline QString TQelCheckInTreeListAnswers::LastProjectId() const
{
    return flags().LastProjectId;
}
inline void TQelCheckInTreeListAnswers::SetLastProjectId(const QString &id)
{
    flags().LastProjectId = id;
}

class TQelTreeList : public TdxTreeList,
                     public IQelDataControl,
                     public IDragSource,
                     public IDragTarget,
                     public TQelCheckInTreeListFlags,
                     public IQelWebHelp
{
    Q_OBJECT

public:
    explicit TQelTreeList(QWidget *parent = nullptr);
    ~TQelTreeList() override;

private:
    // The schedule views' host (a child object), the tool tips, the drop side and the delete session,
    // declared first: members further down name their fields.
    std::unique_ptr<TQelTreeListScheduleHost> m_scheduleHost;
    std::unique_ptr<TQelTreeListHints> m_hints;
    std::unique_ptr<TQelTreeListDragDrop> m_dragDrop;
    std::unique_ptr<TQelTreeListDeleteSession> m_deleteSession;

public:
    // The owner has built the control: preference file name, fonts and highlight colour. Runs by
    // itself once, at the next turn of the event loop after construction or before the first load
    // or show, whichever comes first; an explicit call runs it again.
    void Loaded();
    bool IsLoadedDone() const { return m_loadedDone; }

    // Program-wide state of all tree lists.
    static bool SkipNextFocusChange; // set while a drag started from a tree list is under way

    // New virtual operations
    virtual void SetBroker(const Variant &broker);

    // Operations
    void GetBroker(Variant &broker) const { broker = Broker; }
    int DefaultColumnIndex() const;
    void GetColumnHeaderBounds(int columnIndex, int &left, int &width) const;
    QWidget *FindParentOfClass(const QMetaObject &cls) const;
    TQelNodeData *FocusedNodeData() const;
    void SetOnFreeNodeObject(TNotifyEvent handler) { FreeNodeObject = std::move(handler); }
    // IQelDataControl and IQelWebHelp
    int GetSecurID() const override { return SecurID; }
    QString GetQelWebPrefix() const { return QelWebPrefix; }
    void SetQelWebPrefix(const QString &prefix) { QelWebPrefix = prefix; }

    // Published properties of the base, with setters of their own
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu);
    // Each band of source replaces the band with the same collection id (added when missing).
    void SetBands(const TCustomdxTreeListControl &source);

    // ---- broker and loading
    TQelEnumBroker QelBroker() const { return m_qelBroker; }
    void SetQelBroker(TQelEnumBroker value); // rebinds a bound broker
    const Variant &GlobalID() const { return m_globalID; }
    void SetGlobalID(const Variant &value) override
    {
        m_globalID = ConsiderGlobalID ? value : Variant::null();
    }
    bool ConsiderGlobalID = true;
    TQelTableTypes TableType = pttNONE;
    TQelTableTypes ParentTableType = pttNONE;
    bool IsSmartChildTree = false;
    bool ChildTree = false;
    bool LoadFromCache = false;
    bool CacheAfterFirstSelect = false;
    bool AvoidFirstNode = false;
    bool DontAutoLoad = false;
    int SelectBitFlag = 0;
    int SelectBitflagRefreshOneNode = 0;
    int GetAssignedBitflag = 1;
    // The check-in load flags (LoadOncePerLogin, ...) are TQelCheckInTreeListFlags'.
    QString OriginalIDColName = QStringLiteral("ORIGINAL_ID");
    bool InitOriginalID = false;
    int MaxVisibleLevel = -1;
    int MaxLevels = 31;
    bool QelFirstNodeFake = false;
    bool QelUseSubTypes = false;
    TTranslationStrings *NodeTranslations = nullptr;
    TQelDDButtons *QelDDButtonComponent = nullptr;
    bool ShowIcons = true;
    bool BestFitAfterLoad = true;

    // ---- editing
    bool Editable = false;
    bool ImmediateEdit = false;
    bool AlwaysImmediateEdit = false;
    bool QelNeedToResetOptions = true;
    bool AutoSubmit = false;
    bool AssignMode = false;
    bool IgnoreUpdate = false;
    bool DontRefreshOnInsert = false;
    bool DontCheckForDuplicates = false;
    // Kept by the delete session.
    bool &CanDeleteNode;
    bool &AllowMultiSelectDelete;
    bool &CopyAllowed;
    bool &QelMultiSelectMove;
    bool SortNodeOnly = true;
    int QelFirstSortedNode = 0;
    bool UpdateParentOnExpand = true;
    bool SetRootForNoWhere = false;

    // ---- rights
    bool UseSecurity = false;
    bool UseSecurityOverride = false;
    bool InheritRootSecurity = true;
    bool InheritParentTreeSecurity = true;
    bool UseSourceSecurityNodeData = false;
    int SecurID = 0;
    quint8 SecureReadByte1 = soB1_NONE;
    quint8 SecureReadByte2 = soB2_NonSecureData;
    quint8 SecureWriteByte3 = soB3_NONE;
    quint8 SecureWriteByte4 = soB4_NonSecureData;
    quint8 SecureReadByte5 = soB5_NONE;
    quint8 SecureWriteByte6 = soB6_NONE;
    quint8 SecureWriteByte7 = soB7_NONE;
    quint8 SecureWriteByte8 = soB8_NONE;

    // ---- display, menus and files
    bool BoldFirstNode = false;
    bool DrawCellUseQelStyle = false;
    QColor DrawCellQelStyleColor;
    bool HideQelCustomizeBox = false;
    bool ShowSaveToExcel = true;
    bool ShowContextMenuOnMultiSelect = false;
    bool UseDefaultContextMenu = false;
    bool QelCalculatedColumns = false;
    QString QelCalcColumnsBandName;
    QList<QIcon> QelStatusImages;
    bool SaveSetting = false;
    bool DescLayoutStored = true;
    QStringList QelDocumentExtList;
    QString QelWebPrefix;
    bool QelPrintEmpty = false;
    QWidget *TreeSplitter = nullptr;
    QColor HighlightColor;
    // The component is being designed: the header menu opens whatever HideQelCustomizeBox says,
    // and the tab stop and the preference file are left alone.
    bool DesignTime = false;

    // ---- events: loading
    TOnLoadTree OnLoadTree;
    TOnFinishLoadTree OnFinishLoadTree;
    TOnFinishLoadLayoutFile OnFinishLoadLayoutFile;
    TOnSetSysSecurity OnSetSysSecurity;
    TOverrideSelect OverrideSelect;
    TOverrideSelectEx OverrideSelectEx;
    TOverrideGetAssigned OverrideGetAssigned;
    TOverrideDataFieldLoad OverrideDataFieldLoad;
    TOnInsertChild OnInsertChild;
    TOverrideInsertNode OverrideInsertNode;
    TOverrideInsertNodeWithParent OverrideInsertNodeWithParent;
    TOnAfterNodeInsert OnAfterNodeInsert;
    TUpdateAllColumns OnUpdateAllColumns;
    TOnBeforeAssignNodeSecurity OnBeforeAssignNodeSecurity;
    TOnAfterAssignNodeSecurity OnAfterAssignNodeSecurity;
    TOnCustomNodeExpand OnCustomNodeExpand;
    TOnAfterNodeExpand OnAfterNodeExpand;
    TOnChangeBrokerSelection OnChangeBrokerSelection;
    // Hides the base's selection notice of the same name, which stays reachable qualified.
    TOnSelectionChanged OnSelectionChanged;
    // ---- refresh and printing
    TNotifyEvent OnBeforeRefresh;
    TBeforeRefreshNodeEvent OnBeforeRefreshNode;
    TAfterRefreshNodeEvent OnAfterRefreshNode;
    TOnMoveWithoutBroker OnMoveWithoutBroker;
    TOverrideFindByUID OverrideFindBrokerNodeByUID;
    TOnPrint OnPrint;
    // ---- mouse, focus and editing
    TOnNodeSelectionChanged OnNodeSelectionChanged;
    TBeforeSetFocusedNodeEvent onBeforeSetFocusedNode;
    TOverrideCellEditing OverrideCellEditing;
    TMouseOverHeaderEvent OnMouseOverHeader;
    TMouseOverBandEvent OnMouseOverBand;
    TOnCanDrag OnCanDrag;
    TOnAfterDbClickColumnEdge OnAfterDbClickColumnEdge;
    TOnAfterDbClickBandEdge OnAfterDbClickBandEdge;
    TAfterSelectionEvent OnAfterSelection;
    TColumnWidthChangedEvent OnColumnWidthChanged;
    TOnChangeBandName OnChangeBandName;
    // ---- editing through the broker
    std::function<void(QObject *sender, const QString &uid, const QString &parentID, const QString &name,
                       int elementType, Variant &treeNode)>
        OverrideInsert;
    std::function<void(QObject *sender, const QString &uid, const QString &parentID, int level,
                       const QString &name, int elementType, Variant &treeNode)>
        OverrideInsertEx;
    std::function<void(QObject *sender, const QString &uid, const QString &key, const Variant &value)>
        OverrideUpdate;
    std::function<void(QObject *sender, const QString &uid, const QString &key, const Variant &value,
                       TdxTreeListNode *node, int columnIndex)>
        OverrideUpdateEx;
    std::function<void(bool success)> OnAfterUpdate;
    std::function<void(bool success, const QString &uid, const QString &key, const Variant &value)>
        OnAfterUpdateEx;
    std::function<void(QObject *sender, const QString &uid, const QString &sourceUID,
                       const QString &destinationUID, const QString &name, Variant &treeNode)>
        OverrideAssign;
    std::function<void(QObject *sender, const QString &uid, const QString &sourceUID,
                       const QString &destinationUID, const QString &name, int elementType,
                       Variant &treeNode)>
        OverrideAssignEx;
    std::function<void(QObject *sender, int elementType, const QString &uid, QString &name)>
        OverrideBeforeInsert;
    std::function<void(QObject *sender, const QString &uid, int elementType, bool &created,
                       TdxTreeListNode *node)>
        OverrideCreation;
    std::function<void(QObject *sender, QString &uid, int elementType, bool &created, TdxTreeListNode *node)>
        OverrideCreationEx;
    std::function<void(QObject *sender, const QString &uid, int elementType)> OverrideAftercreation;
    std::function<void(QObject *sender, const QString &uid, int elementType, const Variant &ptNode,
                       TdxTreeListNode *node)>
        OverrideCacheInitialization;
    std::function<void(QObject *sender, const QString &uid, const QString &error, bool &handled)>
        OverrideSubmitError;
    std::function<void(QObject *sender, int elementType, QString &name, bool &showEditor)>
        OverrideDropEditing;
    std::function<void(QObject *sender, TdxTreeListNode *node, const Variant &elementType, bool &handled)>
        OverrideBeforeAdd;
    // ---- delete, copy and move
    std::function<void(QObject *sender, const QString &uid, const QString &parentID, QString &deleteFlag,
                       bool &deleted)>
        OverrideDelete;
    std::function<void(QObject *sender, const QString &uid, bool &canDelete)> OverrideBeforeDelete;
    std::function<void(QObject *sender, const QString &uid, bool &canDelete, bool &handled)>
        OverrideBeforeDeleteEx;
    std::function<void(QObject *sender, const QString &uid, bool &deleted)> OverrideDeleteSelectedNode;
    std::function<void(QObject *sender, bool &abortMultiSelectDelete)> OverrideBeforeMultiSelectDelete;
    TNotifyEvent OverrideAfterMultiSelectDelete;
    std::function<void(QObject *sender, const QString &uid, const QString &parentID, bool &deleted)>
        OverrideUnAssign;
    std::function<void(QObject *sender, Variant &target, TQelNodeDataList *sourceNodeDataList, int &bitflag,
                       bool &handled)>
        OverrideMove;
    std::function<void(QObject *sender, Variant &target, TQelNodeDataList *sourceNodeDataList, int &bitflag,
                       bool &handled, QString &resultStr)>
        OverrideCopy;
    std::function<void(QObject *sender, const Variant &target, TQelNodeDataList *sourceNodeDataList,
                       int bitflag, QString &errorId, bool &handled)>
        OverrideMoveError;
    // Paste and clipboard events; their arguments are fixed by the clipboard commands.
    TNotifyEvent OverridePaste;
    TNotifyEvent OnAddNodeToCplipboard;
    TNotifyEvent OnCanPaste;
    TNotifyEvent OnAfterDelete;
    std::function<void(QObject *sender, TdxTreeListNode *parentNode)> OnAfterDeleteEx;
    std::function<void(QObject *sender, TdxTreeListNode *node)> OnBeforeDeleteNode;
    std::function<void(QObject *sender, TdxTreeListNode *node)> OnBeforeMoveNode;
    // ---- drag and drop and catalogue rules
    std::function<void(QObject *sender, const QString &sourceId, int sourceType, const QString &destId,
                       int destType, int state, bool child, TdxTreeListNode *sourceNode,
                       TdxTreeListNode *targetNode, bool &canDropState)>
        OnCanDrop;
    std::function<void(QObject *sender, int sourceType, int destType, bool child, bool &canDropState)>
        OnCanDropSibling;
    std::function<void(TdxTreeListNode *targetNode, int sourceType, bool &canDropState, bool child)>
        OnCanDropFromToolbar;
    std::function<void(QObject *sender, TQelNodeData *sourceNode, TQelNodeData *targetNode,
                       const Variant &targetBroker, bool &successful, bool &expandAfterTransfer)>
        OnElementTransfer;
    std::function<void(TdxTreeListNode *draggingNode, TdxTreeListNode *dropOnNode, int bitFlag,
                       bool &resetFocus)>
        OnAltDrop;
    std::function<void(TdxTreeListNode *draggingNode, TdxTreeListNode *dropOnNode, bool &canDropState)>
        OnCanAltDrop;
    std::function<void(QObject *sender, const Variant &row, int &imageIndex, int &selectedIndex)>
        OnOverrideNodeImageIndex;
    // ---- tool tips, layouts, filter, keyboard, CSV, refresh
    std::function<void(QObject *sender, TdxTreeListNode *node, int columnIndex, QString &tooltipText,
                       bool &isSummary, bool &done)>
        OnGetNodeTooltip;
    std::function<void(QObject *sender, int columnIndex, QString &tooltipText, bool &done)>
        OnGetHeaderTooltip;
    std::function<void(QObject *sender, TdxTreeListNode *node, int columnIndex, QPainter *canvas, bool &done)>
        OnDrawTooltip;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    std::function<void(QObject *sender, TdxTreeListNode *node, int index, double &value)> OnGetNodeFloatValue;
    std::function<void(QObject *sender, int column)> OnAfterBestFitColumn;
    std::function<void(QObject *sender, const QString &fileName)> OnLoadedFromIniFile;
    std::function<void(QObject *sender, const QString &fileName)> OnSavedToIniFile;
    // Portlet content files: the save switch, the layout control's modified callback and the two
    // file operations over the base's INI storage (section IniSectionName).
    bool AllowLayoutFileSave = false;
    std::function<void(QObject *sender, bool modified)> OnLayoutModifiedCallback;
    void LoadLayoutFile(const QString &fileName);
    void SaveLayoutFile(const QString &fileName);
    void SetLayoutModified(bool modified) override;
    std::function<void(QObject *sender, const QString &uid, QObject *&itemData)>
        OnQelGetInfoForDynamicColumnbyUID;
    // Named-layout hooks: the layout storage reads a file, then OnLoadedFromIniFile; a layout
    // applied from the list raises OnFinishLoadLayoutFile(True) and best-fits the first column
    // under the default layout; the settings folders hold the layouts; global layouts are edited
    // only where the application-wide tree-list hook allows it.
    void LoadFromIniFile(const QString &fileName) override;
    void LayoutFileApplied(const QString &fileName) override;
    bool MayEditGlobalLayouts() override;
    void GetGlobalLayoutFolder(QString &name) override;
    void GetLocalLayoutFolder(QString &name) override;
    // The dynamic column of a stored column section named with "ELEMENT_ID_" and a uid: the item
    // OnQelGetInfoForDynamicColumnbyUID supplies, made a column as the customize lists make it;
    // -1 otherwise.
    int FindGroupColumnIndex(const QString &sectionName) override;
    // The load's layout step: with ShowLayoutFilter and a layout-file handler, asks the handlers for
    // the list's path, section and item id; on the first load or when asked to refresh, the filter
    // is reset, the layout list loaded and the filter of the applied layout file read.
    void LoadNamedLayout(bool needRefresh);
    // IQelWebHelp: the help key under the mouse, prefixed with QelWebPrefix (or the control's name).
    QString GetWebPrefix() const override { return QelWebPrefix; }
    void SetWebPrefix(const QString &value) override { QelWebPrefix = value; }
    QString GetWebHelpKey() const override;
    TNotifyEvent OnBeforeFilter;
    std::function<void(int key, bool &continueKey)> OverrideKeyPress;
    TNotifyEvent OnExit; // the published OnExit; the control's own exit step is DoExit
    std::function<void(QObject *sender, QMenu *popupMenu)> OnFinishDoContextPopup;
    std::function<void(bool &allowContextRefresh)> OnBeforeContextRefresh;
    std::function<void(bool &allowContextRefresh)> OnBeforeFullRefresh;
    std::function<void(bool &allowAdd)> QuickEditSecurityCheck;
    // Published and stored; nothing raises them.
    TNotifyEvent OnGetAttributeStatusText;
    TNotifyEvent OnBeforeCloseStatusBar;
    TNotifyEvent AllowQuickNodeEdit;

    // ---- quick create: what the quick-edit window hands over for the node it creates
    TQelQuickCreateValues QuickCreateValues;

    // ---- internal state
    Variant Broker = Variant::null();
    std::unique_ptr<TQelNodeData> RootNodeData;
    std::unique_ptr<TSecurityObject> RootSecurity;
    bool FirstLoad = true;
    bool RefreshOneNode = false;
    TdxTreeListNode *ExpandingNode = nullptr;
    bool InsertingNode = false;
    bool NamingNewNode = false;
    int TempWritableColumn = -1;
    Variant EditStartValue;
    bool &Deleting; // kept by the delete session
    bool Dragging = false;
    bool FocusGuard = false;
    bool DeferFocus = false;
    QPoint PressPoint;
    TdxTreeListNode *LastFocusedNode = nullptr;
    bool OptionsChanging = false;
    bool DependencyDrag = false;
    bool SavedTabStop = false;
    TQelNodeDataList Clipboard;
    TNotifyEvent FreeNodeObject;
    QTimer *HintTimer() const;
    QTimer *ClickEditTimer() const;

    // ---- check-in controller (IQelCheckInTreeList)
    // Empty data-field columns take their cached lookup lists; currency columns without maximum
    // get the largest one.
    void PrepareColumnsForController() override;
    int ControllerBrokerKind() const override { return int(m_qelBroker); }
    bool PendingFirstLoad() const override { return FirstLoad; }
    TQelRightsBytes TreeRights() const override;
    void ClearNodesForController() override { ClearNodes(true); }
    void SetTableTypeNone() override { TableType = pttNONE; }
    void SetControllerBroker(const Variant &broker) override { SetBroker(broker); }
    void LoadTreeForController(IQelControllerNodeData *nodeData, bool load) override
    {
        LoadTree(nodeData ? nodeData->AsQelNodeData() : nullptr, load);
    }
    // The background of the rows.
    void SetControllerColor(const QColor &color) override;
    void SetTreeEditable(bool editable) override { Editable = editable; }

    // ---- header menu
    QMenu *HeaderMenu() const { return m_headerMenu; }
    // The right press that may open the header menu; false when it opened none. Opens the menu at
    // the point given in the tree list's coordinates.
    bool HeaderMenuPress(const TdxTreeListHitInfo &hit, const QPoint &pos);
    // The header-menu item that raises OnChangeBandName with its tag.
    void ChangeBandNameClick(QAction *item);

    // ================================================================ loading, broker, catalogue rules
    // ---- loading through the broker
    virtual void LoadTree(TQelNodeData *parentNodeData, bool active);
    void Select(Variant uid, int elementType, int level, int bits, bool expand, TdxTreeListNode *newNode,
                Variant &tree);
    void SelectChildren(const QString &uid, int elementType, int level, int bits, TdxTreeListNode *node,
                        Variant &result);
    TdxTreeListNode *AddNode(TdxTreeListNode *parent, const QString &uid, const QString &name,
                             int elementType, int childCount, const QString &originalId,
                             TdxTreeListNode *insertBefore, bool setCaption, bool skipColumnDefaults,
                             int subType);
    void FillNodeColumns(TdxTreeListNode *node, const Variant &row);
    void SetCellValue(TdxTreeListNode *node, QString value, const Variant &row, TdxTreeListColumn *column);
    bool LoadChildren(TdxTreeListNode *parent, Variant treeNode);
    // Nodes from a flat cursor in tree order; the level it stopped at, -1 at the end of the rows.
    virtual int LoadLevel(const Variant &rows, int level, TdxTreeListNode *parent);
    // Steps through the remaining rows of a flat cursor, handing each row and its original id (read
    // under originalKey where the cursor has that column, the element id otherwise) to step until it
    // answers false. False when rows is no cursor.
    static bool
    ForEachCursorRow(const Variant &rows, const QString &originalKey,
                     const std::function<bool(IQelServerRow &row, const QString &originalId)> &step);
    // A node under parent for the cursor's current row, its cells filled from the row.
    TdxTreeListNode *AddCursorRowNode(TdxTreeListNode *parent, const Variant &rows, IQelServerRow &row,
                                      const QString &originalId, int childCount);
    // Selects and focuses the top node, raising OnSelectionChanged for it; the top node, if any.
    TdxTreeListNode *SelectTopNode();
    // The band and header colours of an active or inactive tree, and the frame and grid lines.
    void ApplyLoadedColors(bool active);
    bool IsDefaultLayoutShown() const;
    // The tree filter's test of a node being loaded; without criteria every node passes. A load does
    // not ask it for a node whose server row passed ServerRowPassesFilter with the same cells.
    virtual bool NodePassesFilter(const Variant &row, TdxTreeListNode *node);
    // Whether the criteria can be tested on a server row before its node is made, and that test:
    // false only where the node made from the row would fail NodePassesFilter.
    bool FilterReadsServerRows();
    bool ServerRowPassesFilter(const Variant &treeNode);
    // Keeps a copy of the node data the tree is loaded for (its rights are the root rights); none forgets it.
    void KeepRootNodeData(TQelNodeData *parentNodeData);

    // What the tree list reads of a typed column: its key and the eleven bits of words 1-8, 20, 21
    // and 22 any of which lets the user read its cells. False for a column of no typed family.
    struct TQelSecuredColumnInfo {
        QString Key;
        std::array<quint8, 11> ReadBits{};
    };
    static bool GetSecuredColumn(const TdxTreeListColumn *column, TQelSecuredColumnInfo &info);
    // Every data-field column with a data-field type gets its items: OverrideDataFieldLoad when
    // assigned and allowed, else the lookup list of its type.
    void LoadDataFieldItems(bool allowOverride = true);

    // The form data is being read: a broker-kind change binds nothing.
    bool ReadingFormData = false;

    // ---- broker binding and refresh
    void ConnectBroker();
    void Refresh(TQelNodeData *nodeData);
    void RefreshNode(TdxTreeListNode *node, bool deleteChildren, bool requery, bool select);
    void FindBrokerNodeByUid(const QString &uid, int elementType, Variant &node);
    void Print();
    // The anchor of range selection, set by a node refresh.
    TdxTreeListNode *RangeAnchor = nullptr;
    // The caption and element type a placeholder root node shows again after a refresh.
    QString RootCaption;
    int RootElementType = 0;
    virtual void SetRootCaption(const QString &caption, int elementType);

    // ---- catalogue rules
    bool CanDropType(quint16 destType, quint16 sourceType, int level, int mode, const QString &text1,
                     const QString &text2, quint8 destSubType);
    bool CanDropFromToolbar(TdxTreeListNode *node, quint16 destType, quint16 sourceType, int level);
    bool IsNodeDeletable(TdxTreeListNode *node) const;
    void SetNodeIcon(const Variant &row, const TQelDragDropIconRules &iconRules, TdxTreeListNode *&node);
    bool CheckIconCondition(TQelConditions conditionType, const QString &key, TdxTreeListNode *node,
                            IQelServerRow *row, const QString &value);
    // ================================================================ end of loading block

protected:
    // Expanding a node without child nodes loads its children from the broker.
    bool CanExpand(TdxTreeListNode *node) override;
    // Deletion of one node: the page's object goes back through the free-node-object handler,
    // the rights and the node data are freed, then the base's step runs.
    void DeleteNodeStep(TdxTreeListNode *node) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The header-menu actions of the calculated columns, CSV export and design information, and
    // the layout-sharing items after the "mnuLSSep" separator (share this layout, share all, import).
    virtual void CalculatedColumnsClick();
    virtual void BandColumnInfoClick(QAction *item);
    virtual void AllColumnsInfoClick();
    virtual void AddLayoutSharingItems(QMenu *menu);
    // Fired after HintPause with the mouse over a node.
    virtual void HintTimerFired();

    // ================================================================ CSV export
    // Kept by the CSV export; the tree list forwards its CSV members there.
public:
    virtual void ExportToCsv();
    void WriteCsvHeader(QIODevice &stream);
    void WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number);
    void WriteCsvLine(const QString &text, QIODevice &stream);
    void OfferToLaunch(const QString &fileName);
    bool WriteCsv(QIODevice &stream);

private:
    std::unique_ptr<TQelTreeListCsvExport> m_csvExport = std::make_unique<TQelTreeListCsvExport>(*this);

public:
    // The export's separators and its OnOverrideCSVCaption, which the export keeps.
    TFormatSettings &CsvFormatSettings = m_csvExport->FormatSettings;
    TQelCsvCaptionEvent &OnOverrideCSVCaption = m_csvExport->OnOverrideCSVCaption;
    // ================================================================ end of CSV export

    // ================================================================ mouse, focus and in-place editing
public:
    // The rights a typed column asks of a node before its cell is edited: its key and the bit
    // numbers it needs in rights words 3, 4, 6, 7, 8 and 21 (a number above 31 names no bit).
    struct TQelColumnWriteRights {
        QString Key;
        std::array<quint8, 6> WriteBits{32, 32, 32, 32, 32, 32};
    };
    // The tree list a drag started from, while the drag runs.
    static QPointer<TQelTreeList> CurrentDragSource;

    // The standard editing options: editing with tabs, multiple selection, no row selection.
    virtual void ResetOptions();
    // Options for an editor that opens at once on a cell other than the first.
    void SwitchToImmediateEdit();
    // Options every edit needs: no row selection, multiple selection, Enter opens the editor.
    void EnsureEditOptions();
    // Posts the open in-place edit (the platform's post with the tree list's checks).
    void PostEdit() { PostEditor(); }
    // A post the server refused waits to open its editor again with the typed text.
    bool RefusedEditPending() const { return m_refusedEdit.Node != nullptr; }
    // The tab stop of the form data; the control is one only while it shows a node.
    bool TabStop() const;
    void SetTabStop(bool value);
    // The open editor is a date editor whose date fails its check: its text is selected and it
    // takes the focus when it can.
    bool RefuseInvalidDate();
    // False, with a beep, when the open editor's one-line value holds a line break before its end.
    bool takeSingleLineValue(TdxInplaceEdit &editor);

    // Overrides of the platform's mouse, focus and editing steps.
    void MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) override;
    void MouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button) override;
    void MouseMoveWithButtons(const TdxTreeListHitInfo &hit, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) override;
    void MouseDoublePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    void Click(Qt::KeyboardModifiers modifiers) override;
    void ChangeFocus(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress) override;
    void HideEditor() override;
    bool PostEditor() override;
    void BeginNodeDrag() override;
    void CanEditNode(TdxTreeListNode *node, bool &allow) override;
    bool CanShowEditor() override;
    // A list that is not Editable edits no cell, whatever its options.
    bool EditsCells() const override { return TdxTreeList::EditsCells() && Editable; }
    void DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node) override;
    bool CanCustomizeBand(int band) override;
    TdxScrollInfo GetVertScrollInfo() override;
    // Raises OnChangedColumnsWidth; whether the layout changed is decided per column.
    void ColumnWidthsChanged() override;
    // IDragSource: the drag that started here ended.
    void EndDrag(TDragObject *source, QWidget *target, int x, int y) override;

    // ---- customize groups: the attribute and custom-field pages and their dynamic columns
    void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups) override;
    // The column of an attribute or custom-field item, created hidden and read-only, typed by the
    // item's kind; -1 for none. An item whose key has a line break, "[" or "]" gets none; one whose
    // key already has a dynamic column gets that column.
    int CreateGroupColumn(TCustomListBoxItemData *item) override;
    bool IsGroupColumn(int column) override;
    void RemoveGroupColumn(int column) override;
    void BandHiddenByDrag(int band) override;
    void CustomizeFormClosed() override;
    void GetColumnGroupPage(int column, QString &pageName) override;
    TdxHeadersAttributeListBox *AttributeListBox() const { return m_customizeLists.Attributes; }
    TdxHeadersCustomFieldListBox *CustomFieldListBox() const { return m_customizeLists.CustomFields; }

private:
    // Created on first use without parent, freed when the customize form closes.
    struct TQelCustomizeLists {
        QPointer<TdxHeadersAttributeListBox> Attributes;
        QPointer<TdxHeadersCustomFieldListBox> CustomFields;
        void Free();
        ~TQelCustomizeLists() { Free(); }
    } m_customizeLists;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void ColumnResizedByUser(int column, int oldWidth) override;
    // After the platform's move handling: the hover and tool-tip handling of the tool tips.
    virtual void HoverMouseMove(const TdxTreeListHitInfo &hit);
    // The drop state of drag and drop: the highlighted drop row and the remembered drop target.
    virtual void ClearDropHighlight();
    virtual void ClearDropTarget();

public:
    // Set by the drop side while a drop is being carried out; the focus then moves even while it is
    // deferred.
    bool &Dropping;

private:
    // Connections of this block, cut before the base's destructor frees the nodes.
    void initMouseEditing();
    void pressSteps(const TdxTreeListHitInfo &hit, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                    bool doublePress);
    bool isFirstColumnFocused() const;
    void updateTabStop();
    // The click-to-edit timer with the click step's decision and the press and release state it reads,
    // the editor watch and the context of this block's connections.
    std::unique_ptr<TQelTreeListMouseEditing> m_mouseEditing;
    // ================================================================ end of mouse, focus and editing

    // ================================================================ delete, copy and move
public:
    // The tree list's delete, copy and move calls, forwarded to its delete session, which says what each
    // does (treelist/QelTreeListDeleteSession.h).
    void DeleteSelection();
    void MultiSelectDelete();
    bool DeleteSelectedNode();
    bool DeleteElement(const QString &uid, Variant parentId, const QString &deleteFlag);
    bool UnAssignElement(const QString &uid, const QString &parentId);
    static int ConfirmDelete(const QString &name, QVNDialogs::TMsgDlgType dialogType,
                             QVNDialogs::TMsgDlgButtons buttons);
    void RemoveDuplicateNodes(const QString &uid);
    void NotifyAfterDelete(TdxTreeListNode *parentNode);
    void CopyNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, QString &result);
    void MoveNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, bool confirm,
                   QString &result);
    // The state of the multi-select deletion, kept by the delete session.
    bool &MultiDeleting;
    bool &YesToAll;
    bool &NoToAll;

private:
    friend class TQelTreeListDeleteSession; // updates the row count of the status bar
    // ================================================================ end of delete, copy and move

    // ================================================================ editing through the broker
public:
    // A new node under parentNode (root level when none), added with a temporary uid, optionally
    // named by the user, then created on the server. None when refused or discarded.
    TdxTreeListNode *InsertNewNode(TdxTreeListNode *parentNode, const Variant &name,
                                   const Variant &elementType, bool edit, TdxTreeListNode *insertBefore);
    // Creates a node being inserted on the server, or saves the focused cell of an existing one.
    // node becomes none when the new node is discarded.
    void PostNode(TdxTreeListNode *&node);
    // The end of every posted cell edit.
    void EndCellEdit(TdxTreeListNode *node) override;
    // Sends the node's value in a typed column, converted by column kind, as an update of its key.
    // False when the server refused the update; the cell then shows the server's value.
    bool SaveCellValue(TdxTreeListNode *node, TdxTreeListColumn *column, bool useOverrides);
    bool UpdateValue(const QString &uid, const QString &key, Variant value, bool useOverrides,
                     TdxTreeListNode *node, int columnIndex);
    void InsertElement(const QString &uid, Variant parentId, QString name, int elementType,
                       TdxTreeListNode *parentNode, Variant &treeNode);
    void AssignElement(const QString &uid, const Variant &parentId, const QString &destinationId,
                       const QString &name, int elementType, Variant &treeNode);
    // Submits the broker's pending changes; a failure is shown by its server message code.
    bool SubmitChanges(const QString &uid);

    bool LastSubmitOk = false;
    bool PositionAfterInsert = false;
    // Set when PostNode discards a new node; cleared by InsertNewNode as it starts the next insert.
    static bool InsertFailed;

protected:
    // Removes an element that a discarded new node may have left on the server: OverrideDelete, or
    // the broker's Delete with the flag "X", then a submit.
    virtual void DeleteDiscardedElement(const QString &uid, const Variant &parentId);

private:
    // The proposed name of a node being named, taken from its default column.
    QString namedNodeText(TdxTreeListNode *node) const;
    // After a refused update: the cell shows the value the server holds.
    void showServerValue(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &key);
    // After the post that the server refused has finished, the editor opens again on the cell with
    // the text the user typed. Nothing opens in a list that is gone, hidden or going away.
    void reopenRefusedEdit(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &typed);
    struct TRefusedEdit {
        TdxTreeListNode *Node = nullptr; // cleared when the node is freed
        QPointer<TdxTreeListColumn> Column;
        QString Typed;
    };
    TRefusedEdit m_refusedEdit;
    TdxTreeListNode *m_reopeningNode = nullptr; // the node of the edit opening again, while it stands
    bool m_goingAway = false;
    // ================================================================ end of editing through the broker

    // ================================================================ sorting
public:
    // Sorts Node's children by the sort column; a collapsed Node is expanded first.
    virtual void SortNodeChildren(TdxTreeListNode *Node, bool Descending);
    using TdxTreeList::SortNodeChildren;
    // Sorts the top-level nodes from QelFirstSortedNode on; the ones before keep their places.
    virtual void SortRootNodes(bool Descending);
    // The column of the last header click that left a sortable column sorted; none before.
    TdxTreeListColumn *HeaderSortColumn() const { return m_headerSortColumn; }

protected:
    // Sorts only the group of the focused node (with SortNodeOnly), keeping the first visible row.
    void DoSortColumn(int column, bool descending) override;
    void DoHeaderClick(int column) override;
    // The children of a node expanded later are sorted by the header's sort column.
    void DoExpanded(TdxTreeListNode *node) override;
    // Date columns with QelSortOnlyByDate compare only the date part of their texts.
    QVariant GetSortValue(TdxTreeListNode *node, int column) override;

private:
    QPointer<TdxTreeListColumn> m_headerSortColumn;
    // ================================================================ end of sorting

    // ================================================================ drag and drop, keys, tool tips
public:
    // ---- drag and drop
    // IDragTarget: element buttons of a toolbar create, nodes of this tree list move or copy, nodes
    // of another tree list go to the page's transfer.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
    // No ancestor of target (from its parent upward) carries the source node's uid; true without a target.
    static bool IsValidDropTarget(TdxTreeListNode *sourceNode, TdxTreeListNode *targetNode);
    void PrepareDropIndicator(TdxTreeListNode *node);
    // Removes the indicator when shown, else draws it on node.
    void ToggleDropIndicator(TdxTreeListNode *node, bool hideDragImage);
    // Collapses node, frees its children and expands it again so that they load anew.
    void ReloadNodeChildren(TdxTreeListNode *node);
    // The indicator as painted: the row's line of a sibling drop or the corner of a child drop.
    QWidget *DropIndicatorWidget() const;
    // The drop state, kept by the drop side: the node under the indicator, whether it marks a
    // sibling drop, whether it is shown, and the rectangle of the last indicator.
    TdxTreeListNode *IndicatorNode() const;
    bool IndicatorSibling() const;
    bool IndicatorShown() const;
    QRect IndicatorRect() const;
    // The drop settings, kept by the drop side that follows them.
    bool &AltDropMode;
    bool &ExpandAfterMove;
    bool &RefreshFolderAfterMove;
    // The node pressed when this tree list's drag started; none when no drag of a node runs.
    TdxTreeListNode *DragNode() const;
    void SetDragNode(TdxTreeListNode *node);

    // ---- keyboard and default popup menu
    bool KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text) override;
    QMenu *BuildDefaultPopupMenu();
    void UpdateDefaultPopupMenu(QMenu *menu);
    void BuildNewItems(QAction *newItem);
    void NewElementFromMenu(QAction *item);
    static QAction *FindMenuItem(QMenu *menu, const QString &name);
    // The one default popup menu of the program; none after its tree list was freed.
    static QMenu *DefaultPopupMenu();
    void GetNodeSearchText(TdxTreeListNode *node, int column, QString &text) override;

    // ---- options, context menu, posting, exit
    // Editing and case-insensitive search stay on whatever Options is given.
    TdxTreeListOptions KeptOptions() const override { return {aoEditing, aoCaseInsensitive}; }
    TdxTreeListOptions OptionsEx;
    void PostEditText(TdxTreeListNode *node, int column, QString &text);
    bool SetEditedText(TdxTreeListNode *node, int column, const QString &text) override;
    bool BandOnlyOwnColumns(int bandIndex) const override;
    void DoContextPopup(const QPoint &point, bool &handled);
    QMenu *GetPopupMenu() const;
    void DoExit();
    // The auto-search test: the platform's option, off while typing would open an editor.
    bool AutoSearchApplies() const;
    // The Enter-moves-through test.
    bool EnterMovesThrough() const;

    // ---- window teardown, right-to-left context menu
    // A new row being named loses its open editor unposted and both insert flags; run before the
    // tree list leaves its parent or is destroyed.
    void DestroyWnd();
    // A context-menu request of the rows; with a right-to-left application a keyboard request
    // opens at the client's leading corner.
    void ContextMenuRequest(const QContextMenuEvent &event);
    // The header menu opened from the keyboard, under the focused column's header; false when it
    // opened none.
    bool HeaderMenuByKeys();

    // ---- tool tips
    TQelHintControl *HintControl() const;
    // The cell the node hint was armed for; empty when none is.
    QRect HintCellRect() const;
    // The pause before the own hint window shows, kept by the tool tips (1000 ms).
    int &HintPause;
    // The step of the horizontal scroll bar's arrows, kept by the tool tips' scroll handling (20 pixels).
    int &HScrollStep;
    void GetNodeTooltipText(TdxTreeListNode *node, int columnIndex, QString &text, bool &isSummary);
    void GetHeaderTooltipText(int columnIndex, QString &text);
    void GetBandCaption(int bandIndex, QString &text);
    // The road of header and band hints to the shared web hint.
    void ShowHeaderWebHint(int columnIndex);
    void ShowBandWebHint(int bandIndex);
    void PrepareNodeHint(int x, int y, int columnIndex, TdxTreeListNode *node);
    void HideNodeHint();
    void HintControlClick();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

    // ---- editable cells
    bool CanEditCell(TdxTreeListNode *node, int columnIndex);
    bool CellEditable = false;
    bool CellEditFrame = false;
    void ClickEditTimerFired();
    void StopClickEditTimer();
    void DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column, bool selected,
                  bool focused) override;
    bool GetHideFocusRect() const override;
    void ApplyBestFitColumn(int column);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // A node being freed is forgotten as drag node, indicator node and tool-tip node.
    void forgetInteractionNode(TdxTreeListNode *node);
    // ================================================================ end of drag and drop, keys, tool tips

    // ================================================================ calculated columns
public:
    // Creates the columns of the calculated-column file (number, image or plain by "Type") in the
    // calculated-columns band and fixes the formula names from the columns that existed before.
    void LoadCalculatedColumns();
    // Runs "Custom Columns" over the file; on OK the columns follow the dialog's rows.
    void EditCalculatedColumns();
    // The value handlers of number and image calculated columns: the formula's value as a local
    // number text, "0" when it fails.
    void CalculateColumnValue(QObject *column, TdxTreeListNode *row, QString &text);
    void CalculateImageColumnValue(QObject *column, TdxTreeListNode *row, QString &text);
    // The evaluator's lookup: an image description's index while an image formula runs, else the
    // row's value in the column of that formula name, read as a server number.
    std::optional<double> ResolveFormulaVariable(const QString &name);
    // The settings folder, "CalCol_" and LayoutFileName; empty while designed, and for a missing
    // or unsafe LayoutFileName.
    QString GetCalculatedColumnsFile() const;
    // The formula names of the columns, sorted.
    QStringList FormulaFieldNames() const;
    TdxfExpressionExplorer &FormulaExplorer();
    // Formulas read and write numbers in these settings; the desktop's unless set.
    void SetFormulaFormatSettings(const TFormatSettings &fs);

private:
    struct TCalcColumnsState;
    TCalcColumnsState &calcColumns();
    int calcColumnsBand();
    // Finds or makes the column of a definition: kind 0 number, 1 image (a column of another class
    // under the name is replaced), anything else a plain column when none has the name. Null, and
    // nothing changed, when a column that no definition made holds the name.
    TdxTreeListColumn *applyCalculatedColumn(const QString &name, int kind, const QString &caption,
                                             const QString &formula, bool typedPlain);
    // Tells which sections named a column that no definition made, naming the file.
    void reportRefusedCalculatedSections(const QString &fileName, const QStringList &sections);
    std::shared_ptr<TCalcColumnsState> m_calcColumns; // made on first use
    // ================================================================ end of calculated columns

private:
    void buildHeaderMenu();
    bool noBandVisible() const;

    TQelEnumBroker m_qelBroker = pebNONE;
    Variant m_globalID = Variant::null();
    QPointer<QMenu> m_popupMenu;
    QMetaObject::Connection m_popupConnection;
    QMenu *m_headerMenu = nullptr; // child of the tree list
    // Typed-column information of the current load by column id; none for a column of no typed family.
    std::unordered_map<int, std::pair<bool, TQelSecuredColumnInfo>> m_columnInfo;
    const TQelSecuredColumnInfo *columnInfo(const TdxTreeListColumn *column);
    bool m_loadedDone = false;

protected:
    // Reads the typed-column information of every column anew.
    void prepareColumnInfo();
    // Runs Loaded when it has not run yet.
    void ensureLoaded();
    void showEvent(QShowEvent *event) override;

private:
    void assignCatalogueEntry(TdxTreeListNode *node, TQelNodeData *data, int subType, const Variant &row);

    // The filter settings and criteria, kept by the filter state and named by Filter and FilterValues.
    std::unique_ptr<TQelTreeListFilterState> m_filterState;

    // Column filter: settings, criteria and their place in a layout file's "FILTER_INFO" section.
public:
    TQelTreeFilter &Filter;
    TQelTreeFilterValues &FilterValues;
    // Every column without DisableFilter gets FilterState 1 and the criteria are dropped (active filter).
    void ResetFilter();
    // Adds the criteria stored in the file (not clearing the list first); a criterion naming no column
    // is skipped. False with a message for a damaged "Filter" text; the criteria are then unchanged.
    bool LoadFilterFromFile(const QString &fileName, QString *error = nullptr);
    // Writes the criteria into the file's "FILTER_INFO" section, keeping the other sections.
    void SaveFilterToFile(const QString &fileName);
    // Columns named by a criterion get FilterState 2.
    void FlagFilteredColumns();
    // The text of a node's cell as the filter compares it ("(None)" for an empty one).
    QString FilterRowText(TdxTreeListNode *node, int columnIndex);
    bool FilterIsEmpty() override;
    quint8 GetFilterButtonState(int column) override;
    bool IsFilterActive() override;
    void GetStatusBarText(QString &text) override;
    void GetStatusButtonHint(QString &text) override;
    bool StatusBarVisible() override;
    bool StatusBarHasButton() override;
    void StatusButtonClick(bool reload, const QString &fileName) override;
    void FilterButtonClick(int column) override;
    // Fills the drop-down with the column's distinct texts; with show set, places and shows it.
    void FillFilterList(int column, bool show);
    // Applies the ticked rows of the drop-down as the criterion of its column.
    void ApplyFilterDropDown();
    class TQelTreeFilterPopupListBox *FilterDropDown = nullptr; // created on first use, a child
    // The text of a node's cell as the drop-down lists it and the row test compares it; value: the
    // value the drop-down row carries.
    QString FilterCellText(TdxTreeListNode *node, int columnIndex, QString *value = nullptr);
    // Rebuilds the tree from the cache of the last server answer.
    void RefreshFromCache();
    // OnSavedToIniFile; then, only with the layout-changed flag set, the band and column layout and
    // the criteria ("FILTER_INFO" dropped when there are none).
    void SaveToIniFile(const QString &fileName) override;
    // Columns without DisableFilter get FilterState 1; unless reset, those named by a criterion 2.
    void UpdateFilterStates(bool reset) override;
    // Frees the drop-down and the criteria (the destructor's step).
    void FreeFilter();

private:
    // Looks the criteria's columns up once for a load; false when a load runs already (nested).
    bool beginFilterLoad();
    void endFilterLoad();
    // The criterion's column as the running load looked it up; null outside a load or when another
    // column stands at its place now.
    const TQelFilterLoadColumn *filterLoadColumn(int criterion, const TdxTreeListColumn *column) const;
    QString filterCellText(TdxTreeListNode *node, int columnIndex, TdxTreeListColumn *column,
                           const IQelColumnValues *values, QString *value);
};
