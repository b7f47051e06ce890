// The customize form of an inspector: pages of hidden rows, hidden categories and hidden custom
// rows, and the customizing list box that lists rows and opens and closes row groups.
#pragma once

#include "platform/window/DragManager.h"

#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTabWidget;
class TCustomdxInspector;
class TdxInspectorRow;
class TImageList;
class TTranslator;

class TdxInspectorCustomizingListBox : public QListWidget, public IDragTarget
{
    Q_OBJECT
public:
    TdxInspectorCustomizingListBox(TCustomdxInspector *inspector, QWidget *parent);

    TCustomdxInspector *Inspector() const { return m_inspector; }
    // Lists custom rows (True) or ordinary rows (False).
    bool ShowCustomRows = false;
    // Group indexes, as decimal texts, whose groups are shown open; kept across refreshes.
    QStringList ExpandedGroups;
    // The image list rows draw from (the form's).
    TImageList *Images = nullptr;

    TdxInspectorRow *RowOf(int item) const;
    void RefreshList();
    int GroupInsertIndex(const TdxInspectorRow *row) const;
    void ToggleGroup(bool toggle);
    void DrawItem(QPainter &painter, int item, const QRect &rect, bool selected, bool focused) const;
    // A mouse press at a point of the list.
    void MouseDown(Qt::MouseButton button, const QPoint &pos);
    // Whether a press started drag tracking, and the item it was on.
    bool DragTracking() const { return m_tracking; }
    int TrackedItem() const { return m_trackItem; }

    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
    // The generic drop of the control.
    std::function<void(QObject *Sender, TDragObject *Source, int X, int Y)> OnDragDrop;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void insertRowItem(int position, int rowIndex);
    TCustomdxInspector *m_inspector;
    bool m_tracking = false;
    int m_trackItem = -1;
    QPoint m_trackPos;
};

class TdxInspectorCustomizeForm : public QWidget
{
    Q_OBJECT
public:
    explicit TdxInspectorCustomizeForm(TCustomdxInspector *inspector);
    ~TdxInspectorCustomizeForm() override;

    TCustomdxInspector *Inspector() const { return m_inspector; }
    QTabWidget *PageControl() const { return m_pages; }
    TdxInspectorCustomizingListBox *RowsList() const { return m_rowsList; }
    TdxInspectorCustomizingListBox *CustomRowsList() const { return m_customRowsList; }
    QListWidget *CategoriesList() const { return m_categoriesList; }
    TImageList *ImageList() const { return m_imageList; }
    TTranslator *Translator() const { return m_translator; }

    void RefreshLists();
    // Turns to a page (0 Rows, 1 Categories, 2 Custom Rows) when its tab is visible.
    void ShowPage(int page);
    // The page of a row being dragged: custom rows, categories or rows.
    void ShowPageOfRow(const TdxInspectorRow *row);
    // The inspector is going away: no more calls to it.
    void Detach() { m_inspector = nullptr; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showCategory(QListWidgetItem *item);
    TCustomdxInspector *m_inspector;
    QTabWidget *m_pages;
    TdxInspectorCustomizingListBox *m_rowsList;
    TdxInspectorCustomizingListBox *m_customRowsList;
    QListWidget *m_categoriesList;
    TImageList *m_imageList;
    TTranslator *m_translator;
};
