// One node of a tree list: cell texts keyed by column id, images, state and an owned data object.
#pragma once

#include "platform/treelistbase/TdxTreeListTypes.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

class TCustomdxTreeList;
class TdxTreeListNode;

// The children of a node in order; a node without any (most are leaves) holds no list.
class TdxNodeChildren
{
public:
    using List = std::vector<std::unique_ptr<TdxTreeListNode>>;

    size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return !m_list || m_list->empty(); }
    std::unique_ptr<TdxTreeListNode> &operator[](size_t index) { return (*m_list)[index]; }
    const std::unique_ptr<TdxTreeListNode> &operator[](size_t index) const { return (*m_list)[index]; }
    const std::unique_ptr<TdxTreeListNode> &front() const { return m_list->front(); }
    const std::unique_ptr<TdxTreeListNode> &back() const { return m_list->back(); }
    List::iterator begin() { return m_list ? m_list->begin() : List::iterator(); }
    List::iterator end() { return m_list ? m_list->end() : List::iterator(); }
    List::const_iterator begin() const { return m_list ? m_list->cbegin() : List::const_iterator(); }
    List::const_iterator end() const { return m_list ? m_list->cend() : List::const_iterator(); }

    void push_back(std::unique_ptr<TdxTreeListNode> node) { list().push_back(std::move(node)); }
    void insertAt(size_t index, std::unique_ptr<TdxTreeListNode> node)
    {
        List &l = list();
        l.insert(l.begin() + std::ptrdiff_t(index), std::move(node));
    }
    void eraseAt(size_t index) { m_list->erase(m_list->begin() + std::ptrdiff_t(index)); }
    void clear() { m_list.reset(); }
    TdxNodeChildren &operator=(List &&list)
    {
        m_list = list.empty() ? nullptr : std::make_unique<List>(std::move(list));
        return *this;
    }

private:
    List &list()
    {
        if (!m_list)
            m_list = std::make_unique<List>();
        return *m_list;
    }
    std::unique_ptr<List> m_list;
};

// Base of the objects a host hangs on a node; the node owns and frees it.
class TdxNodeData
{
public:
    virtual ~TdxNodeData() = default;
};

class TdxTreeListNode
{
public:
    TdxTreeListNode(const TdxTreeListNode &) = delete;
    TdxTreeListNode &operator=(const TdxTreeListNode &) = delete;
    ~TdxTreeListNode();

    TCustomdxTreeList *Owner() const { return m_owner; }
    TdxTreeListNode *Parent() const { return m_parent && m_parent->m_parent ? m_parent : nullptr; }
    int Count() const { return int(m_children.size()); }
    TdxTreeListNode *Items(int index) const { return m_children[size_t(index)].get(); }
    int Index() const { return m_index; }
    int Level() const;
    bool HasAsParent(const TdxTreeListNode *node) const;

    // The expand button shows while HasChildren is set or the node has children.
    bool HasChildren() const { return m_hasChildren || !m_children.empty(); }
    void SetHasChildren(bool value);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool IsVisible() const; // every parent is expanded

    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    bool Focused() const;
    void SetFocused(bool value);
    void MakeVisible();

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int value);
    int StateIndex() const { return m_stateIndex; }
    void SetStateIndex(int value);

    // Cell text by index into the owner's column list.
    QString Strings(int columnIndex) const;
    void SetStrings(int columnIndex, const QString &text);
    // Cell text by stable column id.
    QString ValueById(int columnId) const;
    // The same text without a copy, valid until the node's texts next change.
    QStringView TextView(int columnId) const
    {
        if (columnId < 0 || columnId >= textSlots())
            return {};
        const quint32 *block = m_texts.get();
        const int slotCount = int(block[0]);
        const quint32 *ends = block + 1;
        const auto *chars = reinterpret_cast<const char16_t *>(ends + slotCount);
        const quint32 begin = columnId > 0 ? ends[columnId - 1] : 0;
        return QStringView(chars + begin, qsizetype(ends[columnId] - begin));
    }
    void SetValueById(int columnId, const QString &text);
    // Several texts by column id in one step; of two pairs with the same id the later one counts.
    void SetValuesById(const std::vector<std::pair<int, QString>> &texts);
    // The characters of all the node's texts together.
    qsizetype TextLength() const { return m_texts ? qsizetype(m_texts.get()[*m_texts]) : 0; }
    // The block that holds the node's texts, for a reader that fetches it ahead; null when none.
    const void *TextStorage() const { return m_texts.get(); }

    TdxTreeListRowKind RowKind() const { return m_rowKind; }
    void SetRowKind(TdxTreeListRowKind kind);

    TdxNodeData *Data() const { return m_data.get(); }
    void SetData(std::unique_ptr<TdxNodeData> data) { m_data = std::move(data); }
    std::unique_ptr<TdxNodeData> TakeData() { return std::move(m_data); }

    TdxTreeListNode *AddChild();
    TdxTreeListNode *AddChildFirst();
    TdxTreeListNode *InsertChild(TdxTreeListNode *before);
    void MoveTo(TdxTreeListNode *destination, TdxTreeListNodeAttachMode mode);
    void Free();

    TdxTreeListNode *GetFirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    TdxTreeListNode *GetLastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    TdxTreeListNode *GetNextSibling() const;
    TdxTreeListNode *GetPrevSibling() const;
    TdxTreeListNode *GetNext() const; // pre-order over all nodes
    TdxTreeListNode *GetNextVisible() const;
    TdxTreeListNode *GetPrevVisible() const;

private:
    friend class TCustomdxTreeList;
    TdxTreeListNode(TCustomdxTreeList *owner, TdxTreeListNode *parent) : m_owner(owner), m_parent(parent) {}
    void reindexFrom(int first);
    int textSlots() const { return m_texts ? int(*m_texts) : 0; }
    // Replaces the text block by one of slotCount texts, text(i) giving each.
    template <class Text> void rebuildTexts(int slotCount, const Text &text);

    struct FreeTexts {
        void operator()(quint32 *block) const;
    };

    TCustomdxTreeList *m_owner;
    TdxTreeListNode *m_parent;
    TdxNodeChildren m_children;
    // The texts in one block: the slot count (column ids 0 .. count - 1), the end of each slot's
    // characters, then the characters of all slots one after another.
    std::unique_ptr<quint32, FreeTexts> m_texts;
    std::unique_ptr<TdxNodeData> m_data;
    int m_index = 0;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    int m_stateIndex = -1;
    TdxTreeListRowKind m_rowKind = rkData;
    bool m_hasChildren = false;
    bool m_expanded = false;
    bool m_selected = false;
};
