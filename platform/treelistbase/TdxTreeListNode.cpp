/*
 * Implements the nodes of a tree list. A node keeps its own texts, image numbers and flags, while
 * changes to structure, expansion, selection and focus are passed to the owner. The texts of a
 * node share one memory block that is rebuilt whenever one of them changes, after which the owner
 * is told. Walking the tree relies on the parent links and on each node's stored index, which must
 * be renumbered after the child list changes.
 */
#include "platform/treelistbase/TdxTreeListNode.h"

#include "platform/treelistbase/TCustomdxTreeList.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <new>

// The child list owns its nodes, so the whole subtree goes with the node, along with its texts and
// data object.
TdxTreeListNode::~TdxTreeListNode() = default;

int TdxTreeListNode::Level() const
{
    // The root counts as an ancestor here, so starting at -1 gives a top-level node 0, its child 1
    // and the root itself -1.
    int level = -1;
    for (const TdxTreeListNode *p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

// Looks at ancestors only: a node is not its own parent, and the root is never found because
// Parent() stops below it.
bool TdxTreeListNode::HasAsParent(const TdxTreeListNode *node) const
{
    for (const TdxTreeListNode *p = Parent(); p; p = p->Parent())
        if (p == node)
            return true;
    return false;
}

void TdxTreeListNode::SetHasChildren(bool value)
{
    if (m_hasChildren == value)
        return;
    m_hasChildren = value;
    m_owner->nodeChanged(this);
}

void TdxTreeListNode::SetExpanded(bool value)
{
    if (value)
        m_owner->ExpandNode(this);
    else
        m_owner->CollapseNode(this);
}

void TdxTreeListNode::Expand(bool recurse)
{
    m_owner->ExpandNode(this);
    // The node is expanded first and Count() is read on every pass, so children added by the
    // expansion are included.
    if (recurse)
        for (int i = 0; i < Count(); ++i)
            Items(i)->Expand(true);
}

void TdxTreeListNode::Collapse(bool recurse)
{
    if (recurse)
        for (int i = 0; i < Count(); ++i)
            Items(i)->Collapse(true);
    m_owner->CollapseNode(this);
}

bool TdxTreeListNode::IsVisible() const
{
    // The node's own state plays no part, and a top-level node is visible whatever the root's
    // state.
    for (const TdxTreeListNode *p = Parent(); p; p = p->Parent())
        if (!p->m_expanded)
            return false;
    return true;
}

void TdxTreeListNode::SetSelected(bool value)
{
    m_owner->SelectNode(this, value);
}

bool TdxTreeListNode::Focused() const
{
    return m_owner->FocusedNode() == this;
}

void TdxTreeListNode::SetFocused(bool value)
{
    // Taking the focus from a node that does not have it leaves the focused node alone.
    if (value)
        m_owner->SetFocusedNode(this);
    else if (Focused())
        m_owner->SetFocusedNode(nullptr);
}

void TdxTreeListNode::MakeVisible()
{
    m_owner->MakeNodeVisible(this);
}

void TdxTreeListNode::SetImageIndex(int value)
{
    if (m_imageIndex != value) {
        m_imageIndex = value;
        m_owner->nodeChanged(this);
    }
}

void TdxTreeListNode::SetSelectedIndex(int value)
{
    if (m_selectedIndex != value) {
        m_selectedIndex = value;
        m_owner->nodeChanged(this);
    }
}

void TdxTreeListNode::SetStateIndex(int value)
{
    if (m_stateIndex != value) {
        m_stateIndex = value;
        m_owner->nodeChanged(this);
    }
}

QString TdxTreeListNode::Strings(int columnIndex) const
{
    if (columnIndex < 0 || columnIndex >= m_owner->ColumnCount())
        return {};
    // Texts are stored by column id, so the position is translated first.
    return ValueById(m_owner->Columns(columnIndex)->Id());
}

void TdxTreeListNode::SetStrings(int columnIndex, const QString &text)
{
    if (columnIndex < 0 || columnIndex >= m_owner->ColumnCount())
        return;
    SetValueById(m_owner->Columns(columnIndex)->Id(), text);
}

void TdxTreeListNode::FreeTexts::operator()(quint32 *block) const
{
    // The block comes from malloc in rebuildTexts, so it must go back through free, not delete.
    std::free(block);
}

QString TdxTreeListNode::ValueById(int columnId) const
{
    return TextView(columnId).toString();
}

// Calls text(i) several times per slot, so it must give the same answer each time. The texts "ab",
// "" and "c" make the block 3, 2, 2, 3 followed by "abc": 16 bytes of numbers and 6 of characters.
// Slot 1 then runs from 2 to 2 and is empty.
template <class Text> void TdxTreeListNode::rebuildTexts(int slotCount, const Text &text)
{
    while (slotCount > 0 && text(slotCount - 1).isEmpty())
        --slotCount; // trailing empty texts take no room
    if (slotCount == 0) {
        m_texts.reset();
        return;
    }
    size_t chars = 0;
    for (int i = 0; i < slotCount; ++i)
        chars += size_t(text(i).size());
    auto *block = static_cast<quint32 *>(std::malloc(sizeof(quint32) * size_t(1 + slotCount) + 2 * chars));
    // The old block is still in place here, so a failed allocation leaves the node's texts as they
    // were.
    if (!block)
        throw std::bad_alloc();
    block[0] = quint32(slotCount);
    auto *out = reinterpret_cast<char16_t *>(block + 1 + slotCount);
    quint32 end = 0;
    for (int i = 0; i < slotCount; ++i) {
        const QStringView t = text(i);
        std::copy_n(t.utf16(), t.size(), out + end);
        end += quint32(t.size());
        block[1 + i] = end;
    }
    m_texts.reset(block); // the old block goes only now: the texts may have come from it
}

void TdxTreeListNode::SetValueById(int columnId, const QString &text)
{
    // A missing slot reads as empty, so setting an empty text there changes nothing and allocates
    // nothing.
    if (columnId < 0 || TextView(columnId) == text)
        return;
    // Two slots and column id 4 give five slots, with 2 and 3 empty.
    rebuildTexts(std::max(textSlots(), columnId + 1),
                 [&](int i) { return i == columnId ? QStringView(text) : TextView(i); });
    m_owner->nodeValueChanged(this, columnId);
}

void TdxTreeListNode::SetValuesById(const std::vector<std::pair<int, QString>> &texts)
{
    int slotCount = textSlots();
    for (const auto &[id, text] : texts)
        if (id >= 0)
            slotCount = std::max(slotCount, id + 1);
    // Each slot's new text, or none to keep the present one.
    QVarLengthArray<const QString *, 32> given(slotCount, nullptr);
    int changed = -1;
    for (const auto &[id, text] : texts) {
        if (id < 0)
            continue;
        // Points into the caller's pairs, which outlive this call; a later pair with the same id
        // replaces the earlier one.
        given[id] = &text;
    }
    // Compares only after all pairs are gathered, so a text overridden by a later pair cannot
    // count as a change.
    for (int i = 0; i < slotCount && changed < 0; ++i)
        if (given[i] && TextView(i) != *given[i])
            changed = i;
    if (changed < 0)
        return;
    rebuildTexts(slotCount, [&](int i) { return given[i] ? QStringView(*given[i]) : TextView(i); });
    // One notice covers the whole step and names the lowest column id that changed.
    m_owner->nodeValueChanged(this, changed);
}

TdxTreeListNode *TdxTreeListNode::AddChild()
{
    return m_owner->AddChild(this);
}

TdxTreeListNode *TdxTreeListNode::AddChildFirst()
{
    return m_owner->AddChildFirst(this);
}

TdxTreeListNode *TdxTreeListNode::InsertChild(TdxTreeListNode *before)
{
    // Without a direct child of this node to insert before, the new node goes to the end.
    return before && before->m_parent == this ? m_owner->Insert(before) : m_owner->AddChild(this);
}

void TdxTreeListNode::MoveTo(TdxTreeListNode *destination, TdxTreeListNodeAttachMode mode)
{
    m_owner->MoveNode(this, destination, mode);
}

void TdxTreeListNode::Free()
{
    m_owner->DeleteNode(this);
}

TdxTreeListNode *TdxTreeListNode::GetNextSibling() const
{
    return m_parent && m_index + 1 < m_parent->Count() ? m_parent->Items(m_index + 1) : nullptr;
}

TdxTreeListNode *TdxTreeListNode::GetPrevSibling() const
{
    return m_parent && m_index > 0 ? m_parent->Items(m_index - 1) : nullptr;
}

TdxTreeListNode *TdxTreeListNode::GetNext() const
{
    ++m_owner->m_rowsVisited;
    if (!m_children.empty())
        return m_children.front().get();
    // Climbs until some ancestor has a next sibling: if A holds A1 and A2 and is followed by B, A2
    // leads to A and then to B. The root has no parent, which ends the walk.
    for (const TdxTreeListNode *n = this; n && n->m_parent; n = n->m_parent)
        if (TdxTreeListNode *s = n->GetNextSibling())
            return s;
    return nullptr;
}

TdxTreeListNode *TdxTreeListNode::GetNextVisible() const
{
    ++m_owner->m_rowsVisited;
    if (m_expanded && !m_children.empty())
        return m_children.front().get();
    // Climbing does not check whether the parents are expanded, so the walk must start from a
    // visible node to stay on visible ones.
    for (const TdxTreeListNode *n = this; n && n->m_parent; n = n->m_parent)
        if (TdxTreeListNode *s = n->GetNextSibling())
            return s;
    return nullptr;
}

TdxTreeListNode *TdxTreeListNode::GetPrevVisible() const
{
    ++m_owner->m_rowsVisited;
    TdxTreeListNode *prev = GetPrevSibling();
    if (!prev)
        return Parent();
    // The row just above is the last one shown under the previous sibling, so this goes down
    // through last children while they are expanded.
    while (prev->m_expanded && !prev->m_children.empty())
        prev = prev->m_children.back().get();
    return prev;
}

// Must run after children are inserted, removed or reordered, since sibling steps and the model's
// rows use m_index. After an insertion at 2, starting from 2 is enough; a negative start means 0.
void TdxTreeListNode::reindexFrom(int first)
{
    for (size_t i = size_t(std::max(first, 0)); i < m_children.size(); ++i)
        m_children[i]->m_index = int(i);
}

void TdxTreeListNode::SetRowKind(TdxTreeListRowKind kind)
{
    if (m_rowKind != kind) {
        m_rowKind = kind;
        m_owner->nodeChanged(this);
    }
}
