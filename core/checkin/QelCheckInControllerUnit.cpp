/*
 * Fills the controls of a form with one element's data and sets whether they can be edited. Open
 * stores the state, fetches the element's record through the main broker and walks the widget
 * tree; trees, inspectors and pivot grids are handled through their interfaces, other controls by
 * rules looked up by class. Four rule tables, shared by all controllers, decide how a control is
 * walked, loaded, enabled and hooked. Brokers are created on first use, one per slot, and the
 * first slot is the main one. Field changes go to the main broker at once or wait in a queue
 * during a batch.
 */
#include "core/checkin/QelCheckInControllerUnit.h"
#include "broker/include/ColumnNames.h"

#include <QScrollArea>
#include <algorithm>

#include "broker/include/CoQelBroker.h"
#include "core/QelElementUtils.h"
#include "core/QelMessageBoxHook.h"
#include "core/QelSecurity.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/Frame.h"
#include "platform/controls/PageControl.h"
#include "platform/window/MessageBoxCodes.h"

namespace
{
// A failed server call with the message code its broker reported.
class EQelServerFailure : public Exception
{
public:
    EQelServerFailure(qint32 code, const QString &message) : Exception(message), Code(code) {}
    // 0 when the broker gave no code; the message text is then shown instead.
    qint32 Code;
};

// Runs while another failure is being handled, so its own exceptions are swallowed and the first
// error is not replaced. A value that is no object gives 0.
qint32 ErrorCodeOf(const Variant &broker)
{
    try {
        if (broker.isObject())
            return broker.call("getError").toString().toInt();
    } catch (const Exception &) {
    }
    return 0;
}

// Runs a call on broker; its automation failure becomes a failure with the broker's code.
template <class F> auto ServerCall(const Variant &broker, F &&f)
{
    try {
        return f();
    } catch (const EOleException &e) {
        // The code is asked from the same broker that failed. Only EOleException is translated;
        // other exceptions pass through unchanged.
        throw EQelServerFailure(ErrorCodeOf(broker), e.message());
    }
}

// Each rule type has its own list, created on first use, so rules can be registered during static
// initialisation in any order of source files.
template <class Rule> std::vector<Rule> &table()
{
    static std::vector<Rule> rules;
    return rules;
}

template <class Rule> void registerRule(Rule rule)
{
    auto &rules = table<Rule>();
    // A rule with the same class name replaces the earlier one instead of standing beside it.
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                               [&](const Rule &r) { return r.ClassName == rule.ClassName; }),
                rules.end());
    rules.push_back(std::move(rule));
    // The stable sort keeps rules of equal Order in the sequence of their registration.
    // Registration can move the list's elements, so a pointer from ruleFor is good only until the
    // next one.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const Rule &a, const Rule &b) { return a.Order < b.Order; });
}

// The first match wins. As a test may also accept derived classes, a rule for a derived class
// needs a lower Order than the one for its base.
template <class Rule> const Rule *ruleFor(QWidget *control)
{
    if (!control)
        return nullptr;
    for (const Rule &r : table<Rule>())
        if (r.Is(control))
            return &r;
    return nullptr;
}

template <class Rule> QStringList classesOf()
{
    QStringList names;
    for (const Rule &r : table<Rule>())
        names << r.ClassName;
    return names;
}

template <class Rule> QString classOf(QWidget *control)
{
    const Rule *r = ruleFor<Rule>(control);
    return r ? r->ClassName : QString();
}

// True for derived classes as well, and false for a null pointer.
template <class T> bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

// The walk rows the controller answers itself: plain containers and the interfaces of the
// tree lists, inspectors and pivot grids.
struct BuiltInWalkRules {
    BuiltInWalkRules()
    {
        auto children = [](TQelCheckInController &c, QWidget *w, bool ftl, bool lf) {
            c.LoadChildren(w, ftl, lf);
        };
        RegisterCheckInWalkRule({7, "TFrame", isA<TFrame>, children});
        RegisterCheckInWalkRule({7, "TTabSheet", isA<TTabSheet>, children});
        RegisterCheckInWalkRule(
            {7, "TScrollBox", isA<QScrollArea>, [](TQelCheckInController &c, QWidget *w, bool ftl, bool lf) {
                 // The content of a scroll area hangs below its inner widget, not directly below
                 // the area. LoadChildren accepts a null widget when none is set.
                 c.LoadChildren(static_cast<QScrollArea *>(w)->widget(), ftl, lf);
             }});
        RegisterCheckInWalkRule(
            {9, "TPanel", isA<TCustomPanel>, [](TQelCheckInController &c, QWidget *w, bool ftl, bool lf) {
                 c.LoadChildren(w, ftl, lf);
                 // Only the pass with a false load flag colours the panel itself; a normal load
                 // leaves its palette alone.
                 if (!lf) {
                     QPalette p = w->palette();
                     p.setColor(QPalette::Window, GetReadOnlyBackColor());
                     w->setPalette(p);
                 }
             }});
    }
};

void ensureBuiltIns()
{
    // Registers the built-in rows once. A row of the same name registered before this is replaced
    // by the built-in one, a later one replaces it. RegisterCheckInWalkRule must not call this
    // function, because the constructor registers through it and would enter the unfinished static
    // again.
    static BuiltInWalkRules once;
}
} // namespace

void RegisterCheckInWalkRule(TQelWalkRule rule)
{
    registerRule(std::move(rule));
}
void RegisterCheckInEnableRule(TQelEnableRule rule)
{
    registerRule(std::move(rule));
}
void RegisterCheckInLoadRule(TQelLoadRule rule)
{
    registerRule(std::move(rule));
}
void RegisterCheckInHookRule(TQelHookRule rule)
{
    registerRule(std::move(rule));
}
QStringList CheckInWalkClasses()
{
    // Callers may ask before any controller exists, and the list would then lack the built-in
    // rows.
    ensureBuiltIns();
    return classesOf<TQelWalkRule>();
}
QStringList CheckInEnableClasses()
{
    return classesOf<TQelEnableRule>();
}
QStringList CheckInLoadClasses()
{
    return classesOf<TQelLoadRule>();
}
QStringList CheckInHookClasses()
{
    return classesOf<TQelHookRule>();
}
QString CheckInEnableClassOf(QWidget *control)
{
    return classOf<TQelEnableRule>(control);
}
QString CheckInLoadClassOf(QWidget *control)
{
    return classOf<TQelLoadRule>(control);
}
QString CheckInHookClassOf(QWidget *control)
{
    return classOf<TQelHookRule>(control);
}
QString CheckInWalkClassOf(QWidget *control)
{
    ensureBuiltIns();
    return classOf<TQelWalkRule>(control);
}

// ---------------------------------------------------------------- broker slots

TQelItemBroker::TQelItemBroker(TCollection *collection) : TCollectionItem(collection) {}

// Creates the broker on first request and gives it its kind before anyone sees it. Later calls
// hand out the same one, so the users of a slot share its state.
void TQelItemBroker::GetBroker(Variant &broker)
{
    if (Broker.isNull()) {
        Broker = CoQelBroker::Create();
        Broker.put("brokerType", int(BrokerType));
    }
    broker = Broker;
}

// Copies only the kind. The target keeps its own broker or creates one when first asked.
void TQelItemBroker::Assign(const TPersistent *source)
{
    if (auto *item = dynamic_cast<const TQelItemBroker *>(source)) {
        BrokerType = item->BrokerType;
        return;
    }
    TCollectionItem::Assign(source);
}

TQelCollectionBrokers::TQelCollectionBrokers(TPersistent *owner) : TCollectionOf<TQelItemBroker>(owner) {}

// The order of calls matters: the kind added first becomes the main broker of the controller.
TQelItemBroker *TQelCollectionBrokers::AddKind(TQelEnumBroker kind)
{
    TQelItemBroker *item = Add();
    item->BrokerType = kind;
    return item;
}

std::unique_ptr<TCollectionItem> TQelCollectionBrokers::CreateItem()
{
    return std::make_unique<TQelItemBroker>();
}

// ---------------------------------------------------------------- controller

TQelCheckInController::TQelCheckInController(QObject *owner)
    : TComponent(owner), m_brokers(std::make_unique<TQelCollectionBrokers>(this))
{
    ensureBuiltIns();
    SetRecord(Variant::null());
    SetBroker(Variant::null());
}

TQelCheckInController::~TQelCheckInController() = default;

const TSecurityObject *TQelCheckInController::NodeSecurity() const
{
    // Null without node data. Callers treat that differently: treeListStep then allows everything,
    // while RightsOf returns its defaults.
    return m_nodeData ? m_nodeData->ControllerSecurity() : nullptr;
}

QString TQelCheckInController::ColumnText(const QString &key) const
{
    if (m_record.isEmptyOrNull())
        return {};
    return m_record.call("getColumn", {key}).toString();
}

// An OnControllerError handler replaces any message to the user. Without one, a positive code
// selects the server's message and anything else shows the text in a box.
void TQelCheckInController::reportFailure(const Variant &broker, const QString &message)
{
    const qint32 code = ErrorCodeOf(broker);
    if (OnControllerError)
        OnControllerError(code, message);
    else if (code > 0)
        ShowServerError(code);
    else
        CallAppMessageBox(message, QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

// Turns exceptions into a report and the result false, so the caller goes on normally after a
// failure. EQelServerFailure must be caught first, as it is an Exception too and its code would
// otherwise be lost.
bool TQelCheckInController::Guard(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const EQelServerFailure &f) {
        if (OnControllerError)
            OnControllerError(f.Code, f.message());
        else if (f.Code > 0)
            ShowServerError(f.Code);
        else
            CallAppMessageBox(f.message(), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    } catch (const Exception &e) {
        reportFailure(Variant::null(), e.message());
    }
    return false;
}

bool TQelCheckInController::Open(QWidget *container, const QString &uid, bool firstTimeLoad, bool dialogMode,
                                 bool editable, const IQelControllerNodeData *nodeData, bool forceReadOnly,
                                 bool clearTreeTableType)
{
    m_editableAtOpen = editable;
    m_opening = true;
    m_clearTreeTableType = clearTreeTableType;
    // While this is false, EnableControl returns true without running a rule.
    m_enableActive = false;
    m_dialogMode = dialogMode;
    m_firstTimeLoad = firstTimeLoad;
    m_uid = uid;
    // Raises OnNodeDataChanged; m_uid must already be the new one for a handler that reads it.
    SetNodeData(nodeData);
    m_editable = editable;
    m_forceReadOnly = forceReadOnly;
    const bool ok = Guard([&] {
        // A uid starting with "%" is temporary and unknown to the server, so there is nothing to
        // ask for.
        if (!uid.isEmpty() && !uid.startsWith(u'%'))
            ReadConfigFlag();
        // Only the children of the container are walked, not the container itself.
        Load(container, uid, firstTimeLoad, dialogMode, false);
    });
    // Reached after a failed load too, since Guard has caught the exception, so neither flag stays
    // set from one opening to the next.
    m_clearTreeTableType = false;
    m_opening = false;
    return ok;
}

void TQelCheckInController::ReadConfigFlag()
{
    // Uses a broker of its own with emptied caches, so the query neither sees nor disturbs what
    // the slots hold.
    Variant b = CoQelBroker::Create();
    ServerCall(b, [&] {
        b.put("brokerType", int(pebWORKFLOW_WIZARD_BROKER));
        b.call("clearcache");
        b.call("ClearShadow");
        Variant r = b.call("select5", {m_uid, 1, 1, false, true, true, Variant::null()});
        // First records whether anything came back at all. The column decides only when a child
        // row can be read: "2" gives true, "0" or an empty text gives false.
        m_configFlag = !r.isEmptyOrNull();
        if (!m_configFlag)
            return 0;
        if (r.isArray())
            r = r.count() > 0 ? r.at(0) : Variant::null();
        if (r.isEmptyOrNull())
            return 0;
        const Variant row = r.call("getChild");
        if (!row.isEmptyOrNull()) {
            const QString flag = row.call("getColumn", {"CONFIG_FLAG"}).toString();
            m_configFlag = !flag.isEmpty() && StrToInt(flag) > 0;
        }
        return 0;
    });
}

// Looks up the row for uid. An override takes the place of the server call completely and runs
// outside ServerCall, so its automation failures are not given a broker code here.
void TQelCheckInController::FindTreeNode(const Variant &broker, const QString &uid, Variant &row)
{
    if (OverrideFindTreeNode)
        OverrideFindTreeNode(broker, uid, row);
    else
        row = ServerCall(broker, [&] { return broker.call("Find", {uid}); });
    if (row.isEmpty())
        row = Variant::null();
}

void TQelCheckInController::SetRecord(const Variant &row)
{
    m_record = row;
    // The type follows the record: it is 0 without a row or with an empty type column, never the
    // type of the former element.
    m_typeId = 0;
    if (!row.isEmptyOrNull()) {
        const QString type = row.call("getColumn", {QString(columnnames::TypeId)}).toString();
        if (!type.isEmpty())
            m_typeId = StrToInt(type);
    }
}

// Node data has the last word. Without it the record is fetched on demand, so this getter may call
// the server, change m_record and throw.
int TQelCheckInController::GetElementType()
{
    if (m_nodeData)
        return m_nodeData->ControllerElementType();
    if (m_record.isEmptyOrNull() && !m_uid.isEmpty() && m_brokers->Count() > 0) {
        Variant b = GetBroker(GetMainBrokerType());
        Variant row;
        FindTreeNode(b, m_uid, row);
        SetRecord(row);
    }
    // A record without a type still counts as a resource when the main broker is the one for
    // resources.
    if (m_typeId == 0 && m_brokers->Count() > 0 && GetMainBrokerType() == pebRESOURCE)
        return pmeRESOURCE;
    return m_typeId;
}

void TQelCheckInController::SetNodeData(const IQelControllerNodeData *nodeData)
{
    // The controller keeps its own copy, so the caller's object may go away. Passing the
    // controller's own copy back keeps it instead of cloning it again.
    if (nodeData != m_nodeData.get())
        m_nodeData = nodeData ? nodeData->CloneForController() : nullptr;
    // Raised even when the data stayed the same, and with null when it was cleared.
    if (OnNodeDataChanged)
        OnNodeDataChanged(m_nodeData.get());
}

void TQelCheckInController::Load(QWidget *container, const QString &uid, bool firstTimeLoad, bool dialogMode,
                                 bool walkContainer)
{
    // Lets the first inspector of this load that has a custom-field row ask for the assignment
    // again.
    m_customFieldsAsked = false;
    // GetMainBrokerType needs a first slot. Without one nothing is loaded and no event is raised.
    if (m_brokers->Count() == 0)
        return;
    Variant b = GetBroker(GetMainBrokerType());
    if (!uid.isEmpty()) {
        Variant row;
        FindTreeNode(b, m_uid, row);
        SetRecord(row);
        if (!m_record.isEmptyOrNull())
            m_projectId = ColumnText(QStringLiteral("PROJECT_ID"));
    }
    // The first condition that holds decides: a dialog is editable even with m_forceReadOnly set,
    // and the server is asked about the check-out only on a first load. In the remaining case
    // m_editable keeps the value it had.
    if (dialogMode)
        m_editable = true;
    else if (m_forceReadOnly)
        m_editable = false;
    else if (firstTimeLoad)
        m_editable = ServerCall(b, [&] { return b.call("IsCheckedOutByMe", {m_uid}).toBool(); });
    m_editableAtOpen = m_editable;
    // Runs after the record and m_editable are known, but before any control is filled.
    if (OnFormInitialize)
        OnFormInitialize(this, m_uid);
    if (container) {
        if (walkContainer)
            LoadContainerControl(container, firstTimeLoad, true);
        else
            LoadChildren(container, firstTimeLoad, true);
    }
    bool handled = false;
    // The null control stands for the form as a whole. What this handler puts into handled reaches
    // the next event; Load itself does not look at it.
    if (OnSecurityEnableControl)
        OnSecurityEnableControl(this, nullptr, m_editable, handled);
    if (OnEnableControl)
        OnEnableControl(this, nullptr, m_editable, handled);
}

void TQelCheckInController::LoadChildren(QWidget *container, bool firstTimeLoad, bool loadFlag)
{
    if (!container)
        return;
    // The list is copied first because loading a control may create or delete siblings. QPointer
    // turns null for a deleted widget, which is then passed over. Windows that merely have the
    // container as parent are left out.
    QList<QPointer<QWidget>> children;
    for (QObject *child : container->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            children << w;
    for (const QPointer<QWidget> &w : children)
        if (w)
            LoadContainerControl(w, firstTimeLoad, loadFlag);
}

void TQelCheckInController::LoadContainerControl(QWidget *control, bool firstTimeLoad, bool loadFlag)
{
    if (!control)
        return;
    // The interfaces are tested before the rules, so a control that has one of them never reaches
    // a walk rule. Pivot grids come first, then trees, then inspectors.
    if (auto *grid = dynamic_cast<IQelCheckInPivotGrid *>(control)) {
        pivotGridStep(grid, loadFlag);
        return;
    }
    if (auto *tree = dynamic_cast<IQelCheckInTreeList *>(control)) {
        treeListStep(tree, loadFlag);
        return;
    }
    if (auto *inspector = dynamic_cast<IQelCheckInInspector *>(control)) {
        inspectorStep(inspector, firstTimeLoad, loadFlag);
        return;
    }
    if (const TQelWalkRule *rule = ruleFor<TQelWalkRule>(control)) {
        rule->Walk(*this, control, firstTimeLoad, loadFlag);
        return;
    }
    // A control without a walk rule is taken as a single value; its children are not visited.
    WalkValueControl(control, firstTimeLoad, loadFlag);
}

void TQelCheckInController::WalkValueControl(QWidget *control, bool, bool loadFlag)
{
    // In a dialog this walk neither loads nor enables the control; it only hooks it.
    if (!m_dialogMode) {
        if (loadFlag) {
            LoadControl(control);
            EnableControl(control);
        } else {
            // EnableControl reads m_editable, so the member is switched off for this one call to
            // make the control read-only.
            const bool saved = m_editable;
            m_editable = false;
            EnableControl(control);
            m_editable = saved;
        }
    }
    // Happens on each walk, so a hook rule may be called more than once for the same control.
    HookControl(control);
}

void TQelCheckInController::treeListStep(IQelCheckInTreeList *tree, bool loadFlag)
{
    // Runs for every tree, even for one without a broker kind, which is not loaded and ends up
    // read-only.
    tree->PrepareColumnsForController();
    bool treeEditable = false;
    if (tree->ControllerBrokerKind() != 0) {
        tree->SetGlobalID(m_uid.isEmpty() ? Variant::null() : Variant(m_uid));
        tree->SetControllerNodeData(m_nodeData.get());
        // The tree keeps its nodes if it loads once per login and has done so, or loads once per
        // project and the project is unchanged. With last project "5", opening another element of
        // project "5" reloads nothing.
        if ((tree->LoadOncePerLogin() && !tree->PendingFirstLoad()) ||
            (tree->LoadOncePerProjectID() && tree->LastProjectId() == m_projectId)) {
            treeEditable = true;
            tree->SetLastProjectId(m_projectId);
        } else {
            bool treeReadable = true;
            treeEditable = true;
            const TSecurityObject *rights = NodeSecurity();
            // The rights narrow access only for node data that is not an asset and has a security
            // object; otherwise the tree is readable and editable.
            if (m_nodeData && m_nodeData->ControllerElementType() != pmeASSET && rights) {
                const TQelRightsBytes b = tree->TreeRights();
                // The numbers select the words of the security object: 1, 2 and 5 hold read
                // rights, 3, 4, 6, 7 and 8 write rights. One matching bit is enough.
                treeReadable =
                    rights->HasBit(1, b.Read1) || rights->HasBit(2, b.Read2) || rights->HasBit(5, b.Read5);
                treeEditable = rights->HasBit(3, b.Write3) || rights->HasBit(4, b.Write4) ||
                               rights->HasBit(6, b.Write6) || rights->HasBit(7, b.Write7) ||
                               rights->HasBit(8, b.Write8);
                // A write right includes reading, so a tree with only a write bit is still loaded.
                treeReadable = treeReadable || treeEditable;
            }
            if (!tree->DontLoadOnSwitchNode()) {
                // Cleared before the read right is tested, so a tree that may not be read ends up
                // empty and does not show the former element's nodes.
                tree->ClearNodesForController();
                tree->SetLastProjectId(m_projectId);
                if (treeReadable) {
                    if (m_clearTreeTableType)
                        tree->SetTableTypeNone();
                    Variant b = GetBroker(TQelEnumBroker(tree->ControllerBrokerKind()));
                    // Without a slot of this kind the result is null, and the tree keeps the
                    // broker it has.
                    if (!b.isEmptyOrNull())
                        tree->SetControllerBroker(b);
                    tree->LoadTreeForController(m_nodeData.get(), loadFlag);
                }
            }
        }
    }
    // A false load flag makes every tree read-only in the background colour. Otherwise m_editable
    // and the tree's own option choose the colour, while the rights decide on editing; a tree can
    // thus have the field colour and still refuse input.
    if (!loadFlag) {
        tree->SetControllerColor(GetReadOnlyBackColor());
        tree->SetTreeEditable(false);
    } else if (m_editable && !tree->DontEnableOnCheckout()) {
        tree->SetControllerColor(GetFieldColor());
        tree->SetTreeEditable(treeEditable);
    } else {
        tree->SetControllerColor(GetReadOnlyFieldColor());
        tree->SetTreeEditable(false);
    }
}

void TQelCheckInController::inspectorStep(IQelCheckInInspector *inspector, bool firstTimeLoad, bool loadFlag)
{
    const bool hasCustomFieldRow = inspector->PrepareRowsForController();
    // The server is asked once per Load, however many inspectors have such a row, and before this
    // inspector loads its element.
    if (hasCustomFieldRow && !m_customFieldsAsked) {
        AskCustomFieldAssignment();
        m_customFieldsAsked = true;
    }
    if (inspector->RowCount() > 0)
        inspector->FocusFirstRow();
    if (m_brokers->Count() > 0 &&
        (inspector->InspectorBrokerKind() == 0 || inspector->BrokerFromController())) {
        // The mark set here lets a later load replace the kind if the main broker has changed. An
        // inspector that came with a kind of its own is left alone.
        inspector->SetInspectorBrokerKind(int(GetMainBrokerType()));
        inspector->SetBrokerFromController(true);
    }
    if (!m_uid.isEmpty())
        inspector->SetElementUid(m_uid);
    inspector->SetSecurityObject(NodeSecurity());
    if (loadFlag) {
        // Rows hidden for the former element are shown again before loading; ApplyRowSecurity then
        // hides those that the new element's rights forbid. In another order, old restrictions
        // would remain or new ones be undone.
        inspector->ShowRowsHiddenBySecurity();
        if (firstTimeLoad) {
            inspector->ApplyFirstLoadOptions();
            if (!inspector->LayoutFileName().isEmpty())
                inspector->LoadInspectorLayout(inspector->LayoutFileName(), inspector->IniSectionName());
        }
        inspector->LoadElement(NodeSecurity(), loadFlag,
                               GetBroker(TQelEnumBroker(inspector->InspectorBrokerKind())));
        inspector->ApplyRowSecurity();
        inspector->SetInspectorEditable(m_editable);
    } else {
        inspector->HideAllRows();
        inspector->SetInspectorEditable(false);
        inspector->SetControllerColor(GetReadOnlyBackColor());
    }
}

void TQelCheckInController::pivotGridStep(IQelCheckInPivotGrid *grid, bool loadFlag)
{
    if (grid->GridBrokerKind() != 0) {
        grid->SetLoadKey(m_uid.isEmpty() ? Variant::null() : Variant(m_uid));
        // Clears the grid in both passes, so a pass with a false load flag leaves it empty.
        grid->ClearNodesForController();
        if (loadFlag)
            grid->LoadGrid();
    }
    if (!loadFlag)
        grid->SetControllerColor(GetReadOnlyBackColor());
    else if (m_editable)
        grid->SetControllerColor(GetFieldColor());
    else
        grid->SetControllerColor(GetReadOnlyFieldColor());
    // A pivot grid is never editable here; m_editable only changes its colour.
    grid->SetGridEditable(false);
}

// Works out read and write access from the node's security object; without one the result keeps
// its default values. A hit in ExtraWrite alone makes the control writable and therefore readable
// too.
TQelControlRights TQelCheckInController::RightsOf(const TQelRightsBytes &b) const
{
    TQelControlRights r;
    const TSecurityObject *rights = NodeSecurity();
    if (!rights)
        return r;
    r.Readable = rights->HasBit(1, b.Read1) || rights->HasBit(2, b.Read2) || rights->HasBit(5, b.Read5);
    r.Writable = rights->HasBit(3, b.Write3) || rights->HasBit(4, b.Write4) || rights->HasBit(6, b.Write6) ||
                 rights->HasBit(7, b.Write7) || rights->HasBit(8, b.Write8);
    for (const auto &[word, bit] : b.ExtraWrite)
        r.Writable = r.Writable || rights->HasBit(word, bit);
    r.Readable = r.Readable || r.Writable;
    return r;
}

void TQelCheckInController::LoadControl(QWidget *control)
{
    // Without a record the control keeps the content it has; it is not emptied.
    if (m_record.isNull())
        return;
    if (const TQelLoadRule *rule = ruleFor<TQelLoadRule>(control))
        rule->Load(*this, control);
}

bool TQelCheckInController::EnableControl(QWidget *control)
{
    if (!m_enableActive)
        return true;
    // Set before the rule runs, so that the rule can read the matching colour from the controller.
    ControlColor = m_editable ? GetFieldColor() : GetReadOnlyFieldColor();
    return RunEnableRule(control, m_editable);
}

bool TQelCheckInController::RunEnableRule(QWidget *control, bool E)
{
    if (const TQelEnableRule *rule = ruleFor<TQelEnableRule>(control))
        return rule->Enable(*this, control, E);
    // A control without a rule counts as handled.
    return true;
}

void TQelCheckInController::HookControl(QWidget *control)
{
    if (const TQelHookRule *rule = ruleFor<TQelHookRule>(control))
        rule->Hook(*this, control);
}

// ---------------------------------------------------------------- updates and batches

void TQelCheckInController::UpdateField(const QString &Column, const QString &Value)
{
    // Without an element there is nothing to update, and the change is dropped without a message.
    if (m_uid.isEmpty())
        return;
    if (m_batching) {
        m_queue.append({Column, Value});
        return;
    }
    // Goes to the broker held in m_mainBroker, which SetBroker sets, and not to one created by the
    // first slot.
    ServerCall(m_mainBroker, [&] {
        const Variant kind = m_mainBroker.get("brokerType");
        m_mainBroker.call("update", {m_uid, Column, Value, kind});
        return 0;
    });
}

void TQelCheckInController::EndBatch(bool Send)
{
    // Must be off before sending: UpdateField would otherwise append each entry to the queue again
    // and the loop would not end.
    m_batching = false;
    if (Send)
        while (!m_queue.isEmpty()) {
            const TQelBrokerUpdate update = m_queue.first();
            UpdateField(update.Column, update.Value);
            // Removed only after a successful send. If the second of three updates throws, the
            // second and third stay in the queue, because the final clear is not reached. Without
            // Send the whole queue is dropped.
            m_queue.removeFirst();
        }
    m_queue.clear();
}

void TQelCheckInController::GetBroker(TQelEnumBroker kind, Variant &broker)
{
    for (int i = 0; i < m_brokers->Count(); ++i) {
        TQelItemBroker *slot = m_brokers->GetItem(i);
        // The first slot of a kind wins, and its broker is created here if needed. A kind without
        // a slot gives null.
        if (slot->BrokerType == kind) {
            slot->GetBroker(broker);
            return;
        }
    }
    broker = Variant::null();
}

Variant TQelCheckInController::GetBroker(TQelEnumBroker kind)
{
    Variant b;
    GetBroker(kind, b);
    return b;
}

TQelEnumBroker TQelCheckInController::GetMainBrokerType() const
{
    // Needs at least one slot; callers check the count first.
    return m_brokers->GetItem(0)->BrokerType;
}

void TQelCheckInController::SetBroker(const Variant &broker)
{
    m_mainBroker = broker;
    // Null only clears m_mainBroker; the slots keep their brokers.
    if (broker.isNull() || !m_brokers)
        return;
    for (int i = 0; i < m_brokers->Count(); ++i) {
        TQelItemBroker *slot = m_brokers->GetItem(i);
        if (int(slot->BrokerType) == broker.get("brokerType").toInt()) {
            // The slot of the same kind takes over the broker, so GetBroker and UpdateField work
            // on the same object. Without such a slot only m_mainBroker changes.
            slot->Broker = broker;
            return;
        }
    }
}

void TQelCheckInController::GetCustomFieldsBroker(Variant &broker)
{
    // The kind is chosen from the element type on the first call and the broker is then kept. A
    // slot of that kind is preferred; a separate broker is created only when there is none.
    if (m_customFieldsBroker.isNull()) {
        const quint16 kind = GetCustomFieldsBrokerType(quint16(GetElementType()));
        GetBroker(TQelEnumBroker(kind), m_customFieldsBroker);
        if (m_customFieldsBroker.isEmptyOrNull()) {
            m_customFieldsBroker = CoQelBroker::Create();
            m_customFieldsBroker.put("brokerType", int(kind));
        }
    }
    broker = m_customFieldsBroker;
}

void TQelCheckInController::AskCustomFieldAssignment()
{
    if (m_uid.isEmpty())
        return;
    const int type = GetElementType();
    // The hook is optional; while it is not set, no type counts as having custom fields.
    if (!ElementTypeHasCustomFields || !ElementTypeHasCustomFields(quint16(type)))
        return;
    Variant b;
    GetCustomFieldsBroker(b);
    // The answer is not used here. A failure is thrown and ends the load that asked.
    ServerCall(b, [&] { return b.call("getAssigned", {m_uid, type == pmeRESOURCE ? 7 : 0}); });
}

// Copies the settings and the handlers listed here, not the opened element: m_uid, m_record and
// m_nodeData stay as they are, so the target still has to be opened itself.
void TQelCheckInController::Assign(const TPersistent *source)
{
    auto *other = dynamic_cast<const TQelCheckInController *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    m_brokers->Assign(other->m_brokers.get());
    Bitflag = other->Bitflag;
    m_dialogMode = other->m_dialogMode;
    m_firstTimeLoad = other->m_firstTimeLoad;
    SetOnActivate = other->SetOnActivate;
    OnFormInitialize = other->OnFormInitialize;
    OverrideFindTreeNode = other->OverrideFindTreeNode;
    OnSecurityEnableControl = other->OnSecurityEnableControl;
    OnEnableControl = other->OnEnableControl;
    OverrideSelect = other->OverrideSelect;
    OverrideQElFrameEnable = other->OverrideQElFrameEnable;
    OnNodeDataChanged = other->OnNodeDataChanged;
}
