/*
 * Implements the changes a row can undergo and the tree queries of its node. The setters for
 * caption, visibility, look and text return early when nothing changes, then store the value and
 * tell the inspector: structureChanged for visibility and height, rowChanged by way of the virtual
 * Changed for the others. A row outside an inspector just stores the value.
 */
#include "platform/inspector/TdxInspectorRow.h"

#include "platform/inspector/TCustomdxInspector.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

int TdxInspectorNode::IndexOf(const TdxInspectorNode *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

int TdxInspectorNode::Level() const
{
    // Starting at -1 gives the root level -1 and its direct children level 0.
    int level = -1;
    for (const TdxInspectorNode *n = m_parent; n; n = n->m_parent)
        ++level;
    return level;
}

bool TdxInspectorNode::IsAncestorOf(const TdxInspectorNode *node) const
{
    // The walk starts at the parent, so a node is not its own ancestor, and null gives False.
    for (const TdxInspectorNode *n = node ? node->m_parent : nullptr; n; n = n->m_parent)
        if (n == this)
            return true;
    return false;
}

TdxInspectorRow::TdxInspectorRow() = default;
TdxInspectorRow::~TdxInspectorRow() = default;

int TdxInspectorRow::Index() const
{
    return m_inspector ? m_inspector->RowIndex(this) : -1;
}

void TdxInspectorRow::SetInspector(TCustomdxInspector *inspector)
{
    // A row that is in no inspector yet is left alone here, as is a null target; this function
    // only moves rows between inspectors.
    if (inspector == m_inspector || !inspector || !m_inspector)
        return;
    inspector->AddRow(m_inspector->DetachRow(this));
}

void TdxInspectorRow::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Changed();
}

void TdxInspectorRow::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_inspector)
        m_inspector->structureChanged();
}

void TdxInspectorRow::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    Changed();
}

void TdxInspectorRow::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    Changed();
}

void TdxInspectorRow::SetHeight(int value)
{
    // Every value below -1 means the default height, so -5 is stored as -1 and counts as no change
    // if the row already had -1.
    if (value < -1)
        value = -1;
    if (value == m_height)
        return;
    m_height = value;
    if (m_inspector)
        m_inspector->structureChanged();
}

void TdxInspectorRow::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A value set while the row's editor is open (a picker's choice) is what the editor posts.
    if (m_inspector && m_inspector->m_editor && m_inspector->m_editNode == m_node)
        m_inspector->m_editor->SetText(text);
    Changed();
}

void TdxInspectorRow::SetIsCustom(bool value)
{
    m_isCustom = value;
    // Clearing the flag leaves AllowCustomize as it is.
    if (value)
        AllowCustomize = true;
}

void TdxInspectorRow::Assign(const TPersistent *source)
{
    const auto *row = qobject_cast<const TdxInspectorRow *>(source);
    // Null and objects of other classes end here. The lines below use the row, so they rely on
    // AssignError not returning.
    if (!row)
        AssignError(source);
    // Setters are used where the inspector must hear of the change; the plain fields at the end
    // notify nobody. The value text is not copied.
    SetCaption(row->m_caption);
    SetReadOnly(row->m_readOnly);
    SetImageIndex(row->m_imageIndex);
    SetHeight(row->m_height);
    SetVisible(row->m_visible);
    AllowCustomize = row->AllowCustomize;
    MaxLength = row->MaxLength;
}

std::unique_ptr<TdxInplaceEdit> TdxInspectorRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceTextEdit>(parent);
}

void TdxInspectorRow::Changed()
{
    if (m_inspector)
        m_inspector->rowChanged(this);
}
