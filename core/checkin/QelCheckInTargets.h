// What the check-in controller asks of the objects it binds that live in higher layers: the node
// data an element came from, and the tree lists, inspectors and pivot grids it hands the element
// to. Those classes implement these interfaces; the controller finds them with dynamic_cast.
#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "platform/base/Variant.h"

class TSecurityObject;
class TQelNodeData;

// The rights bytes one rule tests: each names a bit of its word; 32 or more is never granted.
struct TQelRightsBytes {
    int Read1 = 31, Read2 = 7, Read5 = 31;
    int Write3 = 31, Write4 = 0, Write6 = 31, Write7 = 31, Write8 = 31;
    // Further write words (the rich edit's 14 to 18): word, byte.
    QList<QPair<int, int>> ExtraWrite;
};

// The node data a controller is opened with; it keeps a copy of its own.
class IQelControllerNodeData
{
public:
    virtual ~IQelControllerNodeData() = default;
    virtual quint16 ControllerElementType() const = 0;
    // None: every control is readable and writable.
    virtual const TSecurityObject *ControllerSecurity() const = 0;
    virtual std::unique_ptr<IQelControllerNodeData> CloneForController() const = 0;
    // The tree node data behind the copy, for the frame hooks.
    virtual TQelNodeData *AsQelNodeData() = 0;
};

// A broker-bound tree list inside a bound container.
class IQelCheckInTreeList
{
public:
    virtual ~IQelCheckInTreeList() = default;
    // Empty data-field columns take their lookup lists; currency columns with maximum 0 get the
    // largest maximum.
    virtual void PrepareColumnsForController() = 0;
    virtual int ControllerBrokerKind() const = 0; // QelBroker
    virtual void SetGlobalID(const Variant &id) = 0;
    virtual void SetControllerNodeData(IQelControllerNodeData *nodeData) = 0;
    virtual bool LoadOncePerLogin() const = 0;
    virtual bool PendingFirstLoad() const = 0;
    virtual bool LoadOncePerProjectID() const = 0;
    virtual bool DontLoadOnSwitchNode() const = 0;
    virtual bool DontEnableOnCheckout() const = 0;
    virtual QString LastProjectId() const = 0;
    virtual void SetLastProjectId(const QString &id) = 0;
    virtual TQelRightsBytes TreeRights() const = 0;
    virtual void ClearNodesForController() = 0;
    virtual void SetTableTypeNone() = 0;
    virtual void SetControllerBroker(const Variant &broker) = 0;
    virtual void LoadTreeForController(IQelControllerNodeData *nodeData, bool load) = 0;
    virtual void SetControllerColor(const QColor &color) = 0;
    virtual void SetTreeEditable(bool editable) = 0;
};

// A property inspector inside a bound container.
class IQelCheckInInspector
{
public:
    virtual ~IQelCheckInInspector() = default;
    // Data-field rows take their filtered lookup lists, currency rows their bounds; True when a
    // row is a custom-field row.
    virtual bool PrepareRowsForController() = 0;
    virtual int RowCount() const = 0;
    virtual void FocusFirstRow() = 0;
    virtual int InspectorBrokerKind() const = 0; // QelBroker
    virtual void SetInspectorBrokerKind(int kind) = 0;
    virtual bool BrokerFromController() const = 0;
    virtual void SetBrokerFromController(bool value) = 0;
    virtual void SetElementUid(const QString &uid) = 0;
    virtual void SetSecurityObject(const TSecurityObject *rights) = 0;
    virtual void ShowRowsHiddenBySecurity() = 0;
    // The first-load options; True when it keeps a layout file (then name and section are given).
    virtual void ApplyFirstLoadOptions() = 0;
    virtual QString LayoutFileName() const = 0;
    virtual QString IniSectionName() const = 0;
    virtual void LoadInspectorLayout(const QString &fileName, const QString &section) = 0;
    virtual void LoadElement(const TSecurityObject *rights, bool load, const Variant &broker) = 0;
    virtual void ApplyRowSecurity() = 0;
    virtual void SetInspectorEditable(bool editable) = 0;
    virtual void HideAllRows() = 0;
    virtual void SetControllerColor(const QColor &color) = 0;
};

// A pivot data grid inside a bound container.
class IQelCheckInPivotGrid
{
public:
    virtual ~IQelCheckInPivotGrid() = default;
    virtual int GridBrokerKind() const = 0; // QelBroker
    virtual void SetLoadKey(const Variant &key) = 0;
    virtual void ClearNodesForController() = 0;
    virtual void LoadGrid() = 0;
    virtual void SetControllerColor(const QColor &color) = 0;
    virtual void SetGridEditable(bool editable) = 0;
};
