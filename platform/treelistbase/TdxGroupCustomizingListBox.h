// The lists of a tree list's customize form from which headers are dragged into the tree list:
// the hidden-headers list and the owner-drawn group lists a descendant adds as extra pages, with
// the row object a group list carries and the drag object of such a header drag.
#pragma once

#include "platform/window/DragManager.h"

#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <memory>

class TCustomdxTreeList;
class TdxTreeListColumn;

// The object of a group-list row: how the row is drawn and dragged, and the item the tree list
// creates its column from.
class TCustomListBoxItemData : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Row: indent level, column index (-1 while the column does not exist), whether it may be
    // dragged, picture (image list and index) and italic caption.
    int Level = 0;
    int ColumnIndex = -1;
    bool CanDrag = true;
    QList<QIcon> Images;
    int ImageIndex = -1;
    bool Italic = false;

    // Item: key ("ELEMENT_ID_" and the uid), caption, element type, value kind, data-field type
    // (custom fields) and header image (attributes).
    QString Key;
    QString Caption;
    quint16 ElementType = 0;
    quint8 Kind = 0;
    int DataFieldType = 0;
    int HeaderImage = -1;
};

// A header dragged out of a customize list; the column is held by pointer, since a drop reorders
// the column list.
class TdxHeaderDragObject : public TDragObject
{
public:
    TdxHeaderDragObject(TCustomdxTreeList *treeList, TdxTreeListColumn *column, bool created);
    TCustomdxTreeList *TreeList() const { return m_treeList; }
    TdxTreeListColumn *Column() const;
    // The column was created for this drag (a group row without column).
    bool Created() const { return m_created; }

private:
    QPointer<TCustomdxTreeList> m_treeList;
    QPointer<QObject> m_column;
    bool m_created;
};

// The platform's customize list: a press and a move of the drag distance on a row start a header
// drag of the row's column through the drag manager; when it ends the tree list hears of it.
class TdxCustomizingListBox : public QListWidget, public IDragSource
{
    Q_OBJECT
public:
    explicit TdxCustomizingListBox(QWidget *parent = nullptr);

    TCustomdxTreeList *TreeList() const { return m_treeList; }
    void SetTreeList(TCustomdxTreeList *treeList) { m_treeList = treeList; }
    // Starts the header drag of the row (with the pointer at globalPos); false when none starts.
    bool StartRowDrag(int row, const QPoint &globalPos);
    void EndDrag(TDragObject *source, QWidget *target, int x, int y) override;

protected:
    // The column a drag of the row drags, -1 for none; created tells that it was made for the drag.
    virtual int DragColumn(int row, bool &created) = 0;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<TCustomdxTreeList> m_treeList;
    int m_pressedRow = -1;
    QPoint m_pressPos;
};

// The hidden-headers list: one row per hidden column, showing its header hint text.
class TdxHeadersListBox : public TdxCustomizingListBox
{
    Q_OBJECT
public:
    using TdxCustomizingListBox::TdxCustomizingListBox;
    void Fill();

protected:
    int DragColumn(int row, bool &created) override;
};

// The owner-drawn list of a customize group. Rows are caption and object; a drag of a row without
// column creates it through the tree list's CreateGroupColumn.
class TdxGroupCustomizingListBox : public TdxCustomizingListBox
{
    Q_OBJECT
public:
    explicit TdxGroupCustomizingListBox(QWidget *parent = nullptr);
    ~TdxGroupCustomizingListBox() override;

    void AddItem(const QString &caption, std::unique_ptr<TCustomListBoxItemData> data);
    TCustomListBoxItemData *ItemData(int row) const;
    // Refills the rows through the tree list's OnOverrideCustomizeLoadItems; without a handler the
    // rows stay as they are.
    void LoadItems();

    // Flat look: the selected row is inverted; standard look: it is framed 2 pixels inside.
    bool FlatLook() const { return m_flatLook; }
    void SetFlatLook(bool flat);
    // Where a row is painted (its left edge 12 pixels in per indent level) and with which font.
    QRect RowPaintRect(int row) const;
    QFont RowFont(int row) const;

protected:
    int DragColumn(int row, bool &created) override;

private:
    bool m_flatLook = false;
};

class TdxHeadersAttributeListBox : public TdxGroupCustomizingListBox
{
    Q_OBJECT
public:
    using TdxGroupCustomizingListBox::TdxGroupCustomizingListBox;
};

class TdxHeadersCustomFieldListBox : public TdxGroupCustomizingListBox
{
    Q_OBJECT
public:
    using TdxGroupCustomizingListBox::TdxGroupCustomizingListBox;
};
