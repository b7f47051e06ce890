// Element knowledge shared by many components: captions and groups of element types, custom-field
// folders and brokers, reserved ids, bit helpers, field colours, the element drag object and the
// application-wide tree-list hook.
#pragma once

#include "core/ColorUtils.h"
#include "core/QelEnums.h"
#include "platform/base/HooksScope.h"
#include "platform/window/DragManager.h"

#include <QString>
#include <functional>
#include <memory>

QString GetElementTypeCaption(quint16 elementType, quint8 subType = 0);

bool IsProjectType(quint16 elementType);
bool IsDeliverableType(quint16 elementType);
bool IsTaskType(quint16 elementType);
bool IsScopeItemType(quint16 elementType);
bool IsDocumentType(quint16 elementType);
bool IsAssetType(quint16 elementType);

QString GetCustomFieldFolderId(quint16 elementType);
quint16 GetCustomFieldsBrokerType(quint16 elementType);

// The seven largest 32-bit integers, compared as exact texts.
bool IsReservedId(const QString &id);

constexpr qint32 SetBits(qint32 a, qint32 b)
{
    return a | b;
}
constexpr qint32 ClearBits(qint32 a, qint32 b)
{
    return a & ~b;
}

// Process-wide field colours.
extern TColor FieldColor;        // background of an editable field
extern TColor ValueFontColor;    // font of a readable value
extern TColor NoAccessFontColor; // font of the text that replaces a value the user may not read

QColor GetFieldColor();
QColor GetValueFontColor();
QColor GetNoAccessFontColor();
QColor GetReadOnlyFieldColor();
QColor GetReadOnlyBackColor();
QColor GetInactiveBackColor();

// Base of the element event objects.
class TQelEventObject
{
public:
    virtual ~TQelEventObject() = default;
};

class TBaseElementEventObject : public TQelEventObject
{
public:
    TBaseElementEventObject(QString elementId, quint16 elementType)
        : ElementId(std::move(elementId)), ElementType(elementType)
    {
    }
    QString ElementId;
    quint16 ElementType;
};

// Drag object of tree lists and toolbar buttons: carries the dragged element and picks the
// drag cursor from the target's answer, Ctrl and the Alt mode.
class TQelDragObject : public TDragControlObject
{
public:
    explicit TQelDragObject(QWidget *control, std::unique_ptr<TBaseElementEventObject> elementEvent = {});

    TBaseElementEventObject *ElementEvent() const { return m_elementEvent.get(); }
    void SetElementEvent(std::unique_ptr<TBaseElementEventObject> event)
    {
        m_elementEvent = std::move(event);
    }

    bool ForceAltMode = false;        // set by a source whose drags always work in Alt mode
    bool InAltMode = false;           // the Alt mode found by the last cursor request
    bool DropAsChild = false;         // set by the target: the drop inserts under the target
    bool DropAccepted = false;        // set by the target during drag-over
    bool DependencyDrag = false;      // set by a source that drags a dependency
    QString Caption;                  // the dragged item's caption
    const void *TargetNode = nullptr; // the node under the mouse, written by the target at every drag-over

    bool IsAltMode() const;
    // The accepted argument is not used: DropAccepted decides.
    TCursor GetDragCursor(bool accepted, int x, int y) override;

private:
    std::unique_ptr<TBaseElementEventObject> m_elementEvent;
};

// Application-wide hook that tree lists and pivot grids call.
using TTreeListHook = std::function<int(QWidget *treeList, int a, int b)>;

// What the element utilities ask of the host, in one object; the program's answers are in force until
// a scope installs others.
struct TElementUtilsHooks {
    TTreeListHook TreeListHook;

    // The program's own answers: no tree-list hook.
    static TElementUtilsHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TElementUtilsHooksScope = THooksScope<TElementUtilsHooks>;

// The hooks in force.
inline const TElementUtilsHooks &ElementUtilsHooks()
{
    return TElementUtilsHooksScope::InForce();
}

// The tree-list hook's answer; 0 without one.
int CallTreeListHook(QWidget *treeList, int a, int b);
