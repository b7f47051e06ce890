// The node data behind each node of a tree list: element id, copied-from id, type, name, catalogue
// entry, minutes per day, a page's object and the user's rights; its copies and the node helpers.
#pragma once

#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInTargets.h"
#include "platform/treelistbase/TdxTreeListNode.h"

#include <QString>
#include <memory>
#include <vector>

class QObject;
class TQelDragDropButton;

class TQelNodeData : public TdxNodeData, public IQelControllerNodeData
{
public:
    // A new node data, filled from source through Assign when there is one.
    explicit TQelNodeData(const TQelNodeData *source = nullptr);
    ~TQelNodeData() override;
    TQelNodeData(const TQelNodeData &) = delete;
    TQelNodeData &operator=(const TQelNodeData &) = delete;

    // Copies everything but SubType and UserObject; Security becomes a rights object of its own
    // (the defaults, overwritten by the source's words when the source has rights).
    virtual void Assign(const TQelNodeData *source);

    QString Uid;
    QString OriginalId;
    quint16 ElementType = 0;
    quint8 SubType = 0;
    QString Name;
    TQelDragDropButton *Button = nullptr; // catalogue entry, not owned
    QString MinutesPerDay;
    QObject *UserObject =
        nullptr; // a page's object, not owned; released through the free-node-object handler
    std::unique_ptr<TSecurityObject> Security;
    bool Flag = false;

    // IQelControllerNodeData: the copy the controller keeps is a node data assigned from this one.
    quint16 ControllerElementType() const override { return ElementType; }
    const TSecurityObject *ControllerSecurity() const override { return Security.get(); }
    std::unique_ptr<IQelControllerNodeData> CloneForController() const override;
    TQelNodeData *AsQelNodeData() override { return this; }
};

// A node-data copy of the internal clipboard and of the node lists of copy and move.
class TQelInternalClipboardData : public TQelNodeData
{
public:
    explicit TQelInternalClipboardData(const TQelNodeData *source = nullptr);
    void Assign(const TQelNodeData *source) override;

    QString ExtraText;
};

// An owning list of node-data copies.
class TQelNodeDataList
{
public:
    int Count() const { return int(m_items.size()); }
    TQelInternalClipboardData *Items(int index) const { return m_items[size_t(index)].get(); }
    void Clear() { m_items.clear(); }

    void AddCopy(const TQelNodeData *nodeData);
    // Every item's Uid in list order, with no separator.
    void ConcatUids(QString &text) const;
    // Frees every item whose Uid equals uid.
    void RemoveUid(const QString &uid);

private:
    std::vector<std::unique_ptr<TQelInternalClipboardData>> m_items;
};

// The node's node data; a node without one gets an empty one attached. Nil for a nil node, and for
// a node whose data slot holds an object of another kind.
TQelNodeData *GetNodeData(TdxTreeListNode *node);
// Element type of the node's data; 0 for a nil node or one without node data.
quint16 GetNodeType(const TdxTreeListNode *node);
// Uid of the node's data; empty for a nil node or one without node data.
void GetNodeUid(const TdxTreeListNode *node, QString &uid);
// "%" and the next value of the program-wide counter: "%1", "%2", ...
void NewTemporaryUid(QString &uid);
