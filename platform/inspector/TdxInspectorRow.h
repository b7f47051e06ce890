// A row of an inspector (caption, value text, kind, height, visibility, customizing flags) and the
// node that places it in the inspector's row tree.
#pragma once

#include "platform/controls/Persistent.h"
#include "platform/inspector/TdxInspectorTypes.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TCustomdxInspector;
class TdxInspectorRow;

// One place in the row tree; owned by its parent node, the root by the inspector.
class TdxInspectorNode
{
public:
    explicit TdxInspectorNode(TdxInspectorRow *row, TdxInspectorNode *parent) : m_row(row), m_parent(parent)
    {
    }
    TdxInspectorNode(const TdxInspectorNode &) = delete;
    TdxInspectorNode &operator=(const TdxInspectorNode &) = delete;

    TdxInspectorRow *Row() const { return m_row; }
    TdxInspectorNode *Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    TdxInspectorNode *Items(int index) const { return m_children[size_t(index)].get(); }
    bool HasChildren() const { return !m_children.empty(); }
    int IndexOf(const TdxInspectorNode *child) const;
    // Position among its siblings.
    int Index() const { return m_parent ? m_parent->IndexOf(this) : 0; }
    int Level() const;
    bool Expanded() const { return m_expanded; }
    bool IsAncestorOf(const TdxInspectorNode *node) const;

    // The position a layout gave the node, kept for the sort by position.
    int StoredPosition = 0;

private:
    friend class TCustomdxInspector;
    friend class TdxInspectorModel;
    TdxInspectorRow *m_row;
    TdxInspectorNode *m_parent;
    std::vector<std::unique_ptr<TdxInspectorNode>> m_children;
    bool m_expanded = true;
    // Children shown by the view (visible rows), rebuilt with the model.
    std::vector<TdxInspectorNode *> m_shown;
    int m_shownIndex = -1;
};

using TOnQelEditEvent = std::function<void(QObject *Sender, TdxInspectorNode *Node, TdxInspectorRow *Row)>;

class TdxInspectorRow : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool AllowCustomize MEMBER AllowCustomize)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int MaxLength MEMBER MaxLength)
    Q_PROPERTY(bool AllowBySecurity READ AllowBySecurity WRITE SetAllowBySecurity)
    Q_PROPERTY(bool IsMandatory MEMBER IsMandatory)
    Q_PROPERTY(bool IsGroup MEMBER IsGroup)
    Q_PROPERTY(int GroupIndex MEMBER GroupIndex)

public:
    TdxInspectorRow();
    ~TdxInspectorRow() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    virtual TdxInspectorRowKind RowKind() const { return irkText; }
    virtual bool IsCategory() const { return false; }

    TCustomdxInspector *Inspector() const { return m_inspector; }
    TdxInspectorNode *Node() const { return m_node; }
    // Position in the inspector's flat row list; -1 outside an inspector.
    int Index() const;
    // Moves the row with its node into another inspector; nothing for the one it is in.
    // A row leaves every inspector through TCustomdxInspector::DetachRow.
    void SetInspector(TCustomdxInspector *inspector);
    // The inspector the row belonged to before it was moved; kept for good once set.
    QPointer<TCustomdxInspector> HomeInspector;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The text of the row in customize lists: the caption, else the name.
    QString CustomizeCaption() const { return m_caption.isEmpty() ? Name() : m_caption; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    // The row's own height; -1 takes the inspector's default row height.
    int Height() const { return m_height; }
    void SetHeight(int value);

    // The value text the row shows and edits.
    virtual QString Text() const { return m_text; }
    virtual void SetText(const QString &text);

    bool AllowCustomize = true;
    int MaxLength = 0; // in UTF-8 bytes, 0 for none
    int Tag = 0;
    // An item of a complex row: never listed on its own.
    bool IsComplexItem = false;

    // Added members.
    TOnQelEditEvent OnQelEdit;
    bool AllowBySecurity() const { return m_allowBySecurity; }
    void SetAllowBySecurity(bool value) { m_allowBySecurity = value; } // stores only
    bool IsMandatory = false;
    bool IsCustom() const { return m_isCustom; }
    // Also allows customizing when the row becomes a custom row.
    void SetIsCustom(bool value);
    bool IsGroup = false;
    int GroupIndex = -1;

    // Copies the platform's settings of another row; the added members stay.
    void Assign(const TPersistent *source) override;

    // The in-place editor of the row's value; the inspector owns it while it edits.
    virtual std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent);
    // Whether the key presses the button of this row's editor, from the rows or in the editor.
    virtual bool IsButtonKey(int, Qt::KeyboardModifiers) const { return false; }
    // Whether a drop-down stands behind the row, which F4 and Alt+Down open from the rows too.
    virtual bool HasDropDown() const { return false; }

    // Called before the value is painted with the colours it would get; a row may change them.
    virtual void BeforePaintValue(QColor &font, QColor &background) const
    {
        Q_UNUSED(font);
        Q_UNUSED(background);
    }

protected:
    // The row's value or look changed; the base tells the inspector.
    virtual void Changed();

private:
    friend class TCustomdxInspector;
    TCustomdxInspector *m_inspector = nullptr;
    TdxInspectorNode *m_node = nullptr;
    QString m_caption;
    QString m_text;
    bool m_visible = true;
    bool m_readOnly = false;
    int m_imageIndex = -1;
    int m_height = -1;
    bool m_allowBySecurity = true;
    bool m_isCustom = false;
};
