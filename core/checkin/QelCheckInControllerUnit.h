// The check-in controller: binds the keyed controls of a form, frame or tab sheet to one server
// element. It finds the element's record through its main broker slot, decides the edit state,
// walks the container's controls and hands each to the per-class load, enable and hook rules that
// the control layers register, and turns recorded field changes into broker updates, at once or
// queued in a batch.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/QelEnums.h"
#include "core/checkin/QelCheckInTargets.h"
#include "core/checkin/QelCheckinControllerIntf.h"
#include "platform/base/Variant.h"
#include "platform/controls/Component.h"
#include "platform/controls/Persistent.h"

class TQelCheckInController;

// One broker slot: its kind and the broker object made at the first GetBroker.
class TQelItemBroker : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int BrokerType READ BrokerTypeOrdinal WRITE SetBrokerTypeOrdinal)
public:
    explicit TQelItemBroker(TCollection *collection = nullptr);

    TQelEnumBroker BrokerType = pebNONE;
    Variant Broker = Variant::null();

    int BrokerTypeOrdinal() const { return int(BrokerType); }
    void SetBrokerTypeOrdinal(int kind) { BrokerType = TQelEnumBroker(kind); }

    // The slot's object; a new one with the slot's kind when there is none yet.
    void GetBroker(Variant &broker);
    QString GetDisplayName() const override { return QelEnumName(BrokerType); }
    // Copies BrokerType only.
    void Assign(const TPersistent *source) override;
};

class TQelCollectionBrokers : public TCollectionOf<TQelItemBroker>
{
    Q_OBJECT
public:
    explicit TQelCollectionBrokers(TPersistent *owner);
    TQelItemBroker *AddKind(TQelEnumBroker kind);

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override;
};

// One queued field change.
struct TQelBrokerUpdate {
    QString Column;
    QString Value;
};

// Rules the control layers register per control class, each with its row number in its table; the
// first row (lowest number) whose class test matches decides.
struct TQelWalkRule {
    int Order;
    QString ClassName;
    std::function<bool(QWidget *)> Is;
    std::function<void(TQelCheckInController &, QWidget *, bool firstTimeLoad, bool loadFlag)> Walk;
};
struct TQelEnableRule {
    int Order;
    QString ClassName;
    std::function<bool(QWidget *)> Is;
    // Runs the rule with the edit state E; returns Readable.
    std::function<bool(TQelCheckInController &, QWidget *, bool E)> Enable;
};
struct TQelLoadRule {
    int Order;
    QString ClassName;
    std::function<bool(QWidget *)> Is;
    std::function<void(TQelCheckInController &, QWidget *)> Load;
};
struct TQelHookRule {
    int Order;
    QString ClassName;
    std::function<bool(QWidget *)> Is;
    std::function<void(TQelCheckInController &, QWidget *)> Hook;
};

// A registration replaces an earlier rule of the same class name in its table.
void RegisterCheckInWalkRule(TQelWalkRule rule);
void RegisterCheckInEnableRule(TQelEnableRule rule);
void RegisterCheckInLoadRule(TQelLoadRule rule);
void RegisterCheckInHookRule(TQelHookRule rule);
// The class names of each table in test order.
QStringList CheckInWalkClasses();
QStringList CheckInEnableClasses();
QStringList CheckInLoadClasses();
QStringList CheckInHookClasses();
// The first class of the table that the control belongs to; empty for none.
QString CheckInEnableClassOf(QWidget *control);
QString CheckInLoadClassOf(QWidget *control);
QString CheckInHookClassOf(QWidget *control);
QString CheckInWalkClassOf(QWidget *control);

// Readable and Writable of one rule.
struct TQelControlRights {
    bool Readable = true;
    bool Writable = true;
};

using TOnFormInitialize = std::function<void(QObject *sender, const QString &uid)>;
using TOverrideFindTreeNode =
    std::function<void(const Variant &Broker, const QString &FindUID, Variant &treeNode)>;
using TOnSecurityEnableControl =
    std::function<void(QObject *Sender, QWidget *control, bool &state, bool &handled)>;
using TOnEnableControl = std::function<void(QObject *Sender, QWidget *control, bool state, bool &handled)>;
using TOverrideQElFrameEnable =
    std::function<void(QObject *sender, const QString &uid, int elementType, bool &OverrideSequence)>;
using TOnNodeDataChanged = std::function<void(IQelControllerNodeData *nodeData)>;
// A recorded change failed at the server: the server message code and the exception's text.
using TOnControllerError = std::function<void(qint32 code, const QString &message)>;

class TQelCheckInController : public TComponent, public IQelCheckinController
{
    Q_OBJECT
public:
    // A class member, so that forms can include both this header and the tree list's select hook type.
    using TOverrideSelect =
        std::function<void(QObject *sender, const QString &uid, int level, int bits, Variant &treeNode)>;

    explicit TQelCheckInController(QObject *owner = nullptr);
    ~TQelCheckInController() override;

    // Published settings.
    TQelCollectionBrokers *QELBrokers() const { return m_brokers.get(); }
    int Bitflag = 0;
    void SetDialogMode(bool value) { m_dialogMode = value; }
    void SetFirstTimeLoad(bool value) { m_firstTimeLoad = value; }
    bool SetOnActivate = false;

    TOnFormInitialize OnFormInitialize;
    TOverrideFindTreeNode OverrideFindTreeNode;
    TOnSecurityEnableControl OnSecurityEnableControl;
    TOnEnableControl OnEnableControl;
    TOverrideSelect OverrideSelect;
    TOverrideQElFrameEnable OverrideQElFrameEnable;
    TOnNodeDataChanged OnNodeDataChanged;
    // Element types with custom fields; unset, no type has them.
    std::function<bool(quint16 elementType)> ElementTypeHasCustomFields;
    // Shows a failure of a recorded change; unset, the server message is shown (ShowServerError).
    TOnControllerError OnControllerError;

    // IQelCheckinController
    QString Uid() const override { return m_uid; }
    bool FirstTimeLoad() const override { return m_firstTimeLoad; }
    bool DialogMode() const override { return m_dialogMode; }
    void Load(QWidget *container, const QString &uid, bool firstTimeLoad, bool dialogMode,
              bool walkContainer) override;

    // Binds and loads one element. A failing server call (an unknown element binds Null and is
    // no failure) or a record value of the wrong kind shows the server message, leaves the
    // controls as they were, clears Opening and ClearTreeTableType and gives False.
    bool Open(QWidget *container, const QString &uid, bool firstTimeLoad, bool dialogMode, bool editable,
              const IQelControllerNodeData *nodeData, bool forceReadOnly, bool clearTreeTableType);
    void LoadChildren(QWidget *container, bool firstTimeLoad, bool loadFlag);
    void LoadContainerControl(QWidget *control, bool firstTimeLoad, bool loadFlag);
    // The default step of a value control (the walk's last row).
    void WalkValueControl(QWidget *control, bool firstTimeLoad, bool loadFlag);
    void FindTreeNode(const Variant &broker, const QString &uid, Variant &row);
    void SetRecord(const Variant &row);
    int GetElementType();
    void SetNodeData(const IQelControllerNodeData *nodeData);
    void SetEditable(bool value) { m_editable = value; }
    void ReadConfigFlag();

    // Per-control rules (the registered tables).
    void LoadControl(QWidget *control);
    // Nothing while EnableActive is False; returns the rule's Readable (True without rule).
    bool EnableControl(QWidget *control);
    // The enable rule with edit state E, whatever EnableActive holds.
    bool RunEnableRule(QWidget *control, bool E);
    void HookControl(QWidget *control);

    // Readable and Writable of a control's rights bytes under the node data's rights.
    TQelControlRights RightsOf(const TQelRightsBytes &bytes) const;

    // Updates, batches and broker slots.
    void UpdateField(const QString &Column, const QString &Value);
    void BeginBatch() { m_batching = true; }
    // Ends the batch and, with Send, replays the queue in order. A failing update stops the replay:
    // the updates sent before it leave the queue, the failing one and the rest stay for the next
    // EndBatch, and the failure is raised.
    void EndBatch(bool Send);
    void GetBroker(TQelEnumBroker kind, Variant &broker);
    Variant GetBroker(TQelEnumBroker kind);
    // The first slot's kind; raises EListError without slots.
    TQelEnumBroker GetMainBrokerType() const;
    void SetBroker(const Variant &broker);
    void GetCustomFieldsBroker(Variant &broker);
    void AskCustomFieldAssignment();
    // Copies the slot kinds, settings and events.
    void Assign(const TPersistent *source) override;

    // Runs a change handler: a failure of the server is shown and swallowed, the control keeps
    // what the user typed. True when the handler ran through.
    bool Guard(const std::function<void()> &handler);

    // State.
    const Variant &Record() const { return m_record; }
    int TypeId() const { return m_typeId; }
    const Variant &MainBroker() const { return m_mainBroker; }
    const QString &ProjectId() const { return m_projectId; }
    IQelControllerNodeData *NodeData() const { return m_nodeData.get(); }
    const TSecurityObject *NodeSecurity() const;
    bool Editable() const { return m_editable; }
    bool EditableAtOpen() const { return m_editableAtOpen; }
    void SetEditableAtOpen(bool value) { m_editableAtOpen = value; }
    bool ForceReadOnly() const { return m_forceReadOnly; }
    bool ClearTreeTableType() const { return m_clearTreeTableType; }
    bool Opening() const { return m_opening; }
    bool EnableActive() const { return m_enableActive; }
    void SetEnableActive(bool value) { m_enableActive = value; }
    bool ConfigFlag() const { return m_configFlag; }
    bool CustomFieldsAsked() const { return m_customFieldsAsked; }
    QColor ControlColor;
    bool Batching() const { return m_batching; }
    const QList<TQelBrokerUpdate> &BatchQueue() const { return m_queue; }
    // The text of the record's column; empty without record.
    QString ColumnText(const QString &key) const;

private:
    void treeListStep(IQelCheckInTreeList *tree, bool loadFlag);
    void inspectorStep(IQelCheckInInspector *inspector, bool firstTimeLoad, bool loadFlag);
    void pivotGridStep(IQelCheckInPivotGrid *grid, bool loadFlag);
    void reportFailure(const Variant &broker, const QString &message);

    std::unique_ptr<TQelCollectionBrokers> m_brokers;
    Variant m_record = Variant::null();
    int m_typeId = 0;
    Variant m_mainBroker = Variant::null();
    Variant m_customFieldsBroker = Variant::null();
    bool m_dialogMode = false;
    bool m_firstTimeLoad = false;
    QString m_uid;
    QString m_projectId;
    std::unique_ptr<IQelControllerNodeData> m_nodeData;
    bool m_editable = false;
    bool m_editableAtOpen = false;
    bool m_forceReadOnly = false;
    bool m_clearTreeTableType = false;
    bool m_opening = false;
    bool m_enableActive = false;
    bool m_configFlag = false;
    bool m_customFieldsAsked = false;
    bool m_inspectorGivenKind = false;
    bool m_batching = false;
    QList<TQelBrokerUpdate> m_queue;
};
