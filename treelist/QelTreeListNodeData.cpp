/*
 * Fills, copies and looks up the data object that hangs on a tree node. Copies go through Assign,
 * both for a plain node data and for the clipboard kind that adds ExtraText, and the list owns the
 * clipboard copies it makes. Of the node helpers, GetNodeData attaches a missing object, while
 * GetNodeType and GetNodeUid only read.
 */
#include "treelist/QelTreeListNodeData.h"

#include "core/QelTemporaryUid.h"

#include <algorithm>

TQelNodeData::TQelNodeData(const TQelNodeData *source)
{
    if (source)
        TQelNodeData::Assign(source);
}

TQelNodeData::~TQelNodeData() = default;

void TQelNodeData::Assign(const TQelNodeData *source)
{
    if (!source || source == this)
        return;
    Uid = source->Uid;
    OriginalId = source->OriginalId;
    ElementType = source->ElementType;
    Name = source->Name;
    Button = source->Button;
    MinutesPerDay = source->MinutesPerDay;
    Flag = source->Flag;
    Security = TSecurityObject::CreateFrom(source->Security.get());
}

TQelInternalClipboardData::TQelInternalClipboardData(const TQelNodeData *source) : TQelNodeData(source)
{
    // The base constructor runs the base Assign, not the override below, so ExtraText has to be
    // taken over here.
    if (const auto *clip = dynamic_cast<const TQelInternalClipboardData *>(source))
        ExtraText = clip->ExtraText;
}

void TQelInternalClipboardData::Assign(const TQelNodeData *source)
{
    TQelNodeData::Assign(source);
    // A source that is a plain node data leaves ExtraText as it was.
    if (const auto *clip = dynamic_cast<const TQelInternalClipboardData *>(source); clip && clip != this)
        ExtraText = clip->ExtraText;
}

void TQelNodeDataList::AddCopy(const TQelNodeData *nodeData)
{
    m_items.push_back(std::make_unique<TQelInternalClipboardData>(nodeData));
}

void TQelNodeDataList::ConcatUids(QString &text) const
{
    qsizetype length = 0;
    for (const auto &item : m_items)
        length += item->Uid.size();
    text.clear();
    text.reserve(length);
    for (const auto &item : m_items)
        text += item->Uid;
}

void TQelNodeDataList::RemoveUid(const QString &uid)
{
    // uid is compared while items are being freed, so it must not be a reference to the Uid of an
    // item in this list.
    std::erase_if(m_items, [&uid](const auto &item) { return item->Uid == uid; });
}

TQelNodeData *GetNodeData(TdxTreeListNode *node)
{
    if (!node)
        return nullptr;
    if (TdxNodeData *data = node->Data())
        return dynamic_cast<TQelNodeData *>(data);
    auto created = std::make_unique<TQelNodeData>();
    // The raw pointer is taken first because the move into SetData empties created.
    TQelNodeData *raw = created.get();
    node->SetData(std::move(created));
    return raw;
}

quint16 GetNodeType(const TdxTreeListNode *node)
{
    const auto *data = node ? dynamic_cast<const TQelNodeData *>(node->Data()) : nullptr;
    return data ? data->ElementType : 0;
}

void GetNodeUid(const TdxTreeListNode *node, QString &uid)
{
    const auto *data = node ? dynamic_cast<const TQelNodeData *>(node->Data()) : nullptr;
    uid = data ? data->Uid : QString();
}

void NewTemporaryUid(QString &uid)
{
    uid = NextTemporaryUid(); // shared with the inspector's custom-field values
}
