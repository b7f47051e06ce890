// TDDMenuToolbar: the one-row toolbar above a tree list. On the left one button per element type of
// its catalogue, dragged onto the tree list to create an element; on the right up to seven menu
// buttons (Find, Pivot, Quick Create, Dependency, Delete, Print, Refresh All) acting on the tree list.
#pragma once

#include "core/designinfo/QelDesignInfo.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/window/DragManager.h"
#include "treelist/toolbar/QelDDMenuToolbarLayout.h"
#include "treelist/toolbar/QelToolbarElementButton.h"
#include "ui/buttons/QelDragDropButtons.h"

#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class TDDMenuToolbar;
class TQelTreeList;
class TdxTreeListNode;
class TQelQuickEdit;
class TQelDragObject;
class QMenu;

enum TDDMenuBtnGroup { ddDelete, ddQuickEdit, ddPrint, ddRefresh, ddDependencyDrag, ddPivot, ddSearch };
using TDDMenuBtnSet = unsigned; // bit (1 << TDDMenuBtnGroup)
inline constexpr TDDMenuBtnSet ddMenuBtnSet(std::initializer_list<TDDMenuBtnGroup> groups)
{
    TDDMenuBtnSet set = 0;
    for (TDDMenuBtnGroup g : groups)
        set |= 1u << g;
    return set;
}
inline constexpr TDDMenuBtnSet ddAllButSearch = 0x3F;

// Indexes of the menu buttons.
enum TDDMenuButtonIndex { mbFind, mbPivot, mbQuickCreate, mbDependency, mbDelete, mbPrint, mbRefreshAll };

// A flat tool button.
class TFlatSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TFlatSpeedButton(QWidget *parent = nullptr);
    void SetFlat(bool flat) { setAutoRaise(flat); }
};

// A tool button filled with its own colour, showing an image of the toolbar's lists.
class TColorSpeedButton : public TFlatSpeedButton
{
    Q_OBJECT
public:
    using TFlatSpeedButton::TFlatSpeedButton;
    int ImageIndex = -1;
    QColor Color{Qt::white};

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TQelBarMenuButton : public TColorSpeedButton
{
    Q_OBJECT
public:
    explicit TQelBarMenuButton(TDDMenuToolbar *toolbar, int index);
    int GroupIndex = 0;
    int IndexInToDragDropCollection = -1;
    // Replaces the toolbar's action for this button when assigned.
    TNotifyEvent OnClick;
    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }
    // Copies the image index, then the common properties; the toolbar rearranges when visibility changed.
    void Assign(const TQelBarMenuButton &source);

private:
    TDDMenuToolbar *m_toolbar;
};

// An element button: image and, with the toolbar's ShowCaption, the type's text.
class TQelBarButton : public QWidget, public IDragSource, public IDragTarget
{
    Q_OBJECT
public:
    explicit TQelBarButton(TDDMenuToolbar *toolbar);
    ~TQelBarButton() override;

    int ImageIndex = -1;
    int IndexInToDragDropCollection = -1;
    QString Caption;
    bool AutoSize = true;
    QColor FillColor{Qt::white};
    std::function<void(QObject *sender, TQelDragObject *dragObject)> OnStartDrag;
    std::function<void(QObject *sender, QWidget *target, int x, int y)> OnEndDrag;
    virtual void EmptyHook() {}
    // The owning toolbar; raises Exception for any other owner.
    TDDMenuToolbar *GetToolbar() const;
    // Fits the width to image and caption when AutoSize is set.
    void AdjustSize();
    TQelDragObject *DragObject() const { return m_dragObject; }

    void EndDrag(TDragObject *source, QWidget *target, int x, int y) override;
    // Over an element button a toolbar drag is not dropped.
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *, int, int) override {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TDDMenuToolbar;
    QPoint m_pressPos;
    bool m_pressed = false;
    TQelDragObject *m_dragObject = nullptr; // owned by the drag manager while the drag runs
};

// Writer of "InfoFile.xml": opening, empty and closing tags, one a line, by the rules of the
// design-information writer; saved by an explicit call.
class TInfoFileWriter
{
public:
    using TPairs = TQelDesignInfoWriter::TAttributes;
    void OpenTag(const QString &name, const TPairs &pairs = {}) { m_writer.OpenTagLine(name, pairs); }
    void EmptyTag(const QString &name, const TPairs &pairs) { m_writer.EmptyTagLine(name, pairs); }
    void CloseTag(const QString &name) { m_writer.CloseTagLine(name); }
    QByteArray Data() const { return m_writer.Data(); }
    // Replaces the file; raises EInOutError and keeps the old file on failure.
    void Save(const QString &fileName) const { m_writer.Save(fileName); }

private:
    TQelDesignInfoWriter m_writer;
};

class TDDMenuToolbar : public QWidget, public IQelToolbarElementButton
{
    Q_OBJECT
public:
    explicit TDDMenuToolbar(QWidget *parent = nullptr);
    ~TDDMenuToolbar() override;

    // ---- properties
    TQelDDButtons *QelDDButtons() const { return m_catalogue; }
    void SetQelDDButtons(TQelDDButtons *catalogue);
    TQelTreeList *QelTreeList() const;
    void SetQelTreeList(TQelTreeList *treeList);
    // The toolbar is the control of its element buttons' drags: their drops go to this tree list.
    TQelTreeList *ToolbarTreeList() const override;
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    TImageList *DisabledImages() const { return m_disabledImages; }
    void SetDisabledImages(TImageList *images) { m_disabledImages = images; }
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int value);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int value);
    int Indent() const { return m_indent; }
    void SetIndent(int value);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool show);
    TDDMenuBtnSet MenuBtnSet() const { return m_menuBtnSet; }
    void SetMenuBtnSet(TDDMenuBtnSet set);
    bool MenuEnabled(int index) const { return m_enableFlags[size_t(index)]; }
    void SetMenuEnabled(int index, bool enabled);
    void SetEnableSearch(bool v) { SetMenuEnabled(mbFind, v); }
    void SetEnablePivot(bool v) { SetMenuEnabled(mbPivot, v); }
    void SetEnableQuickEdit(bool v) { SetMenuEnabled(mbQuickCreate, v); }
    void SetEnableDependencyDrag(bool v) { SetMenuEnabled(mbDependency, v); }
    void SetEnableDelete(bool v) { SetMenuEnabled(mbDelete, v); }
    void SetEnablePrint(bool v) { SetMenuEnabled(mbPrint, v); }
    void SetEnableRefresh(bool v) { SetMenuEnabled(mbRefreshAll, v); }
    bool AlwaysEnableLayoutButton = false;
    bool DisabledOnCheckIn = false;
    bool ShowTopBottomLines = true;
    bool ShowDurationPanelForTask = true;
    bool QuickCreateDefaultUnitsAreDays = true;
    bool QelShowSearchComboBox = true;
    bool QelShowIncludeAllComboBox = false;
    void SetAutosize(bool value);
    void SetBorderWidth(int value);

    // ---- events
    TNotifyEvent OnButtonCreated;
    void SetOnButtonStartDrag(std::function<void(QObject *, TQelDragObject *)> handler);
    void SetOnButtonEndDrag(std::function<void(QObject *, QWidget *, int, int)> handler);
    TNotifyEvent OnMarToolButtonClick;
    TNotifyEvent OnAfterToolButtonClick;
    TNotifyEvent OnSearchByName;
    std::function<void(TdxTreeListNode *newNode)>
        OnAfterQuickNodeCreate; // the tree list's TOnAfterNodeInsert
    TNotifyEvent OnCloseQEditor;
    TNotifyEvent OnCloseSearchEditor;

    // ---- operations
    void Loaded();
    virtual void RebuildButtons();
    virtual void ArrangeButtons();
    virtual void LinkCatalogue(TQelDDButtons *catalogue);
    virtual void BuildDragImage(TQelBarButton *button);
    void ShowElementButtonsFrom(int freeWidth);
    void ScrollElementButtons(int firstShown);
    void MenuButtonClick(TQelBarMenuButton *button);
    void NotifyEditorClosed();
    void WriteButtonInfo();
    // The "Get Button Info" file's content for the catalogue.
    static void WriteButtonInfo(const TQelDDButtons &catalogue, TInfoFileWriter &writer);

    TQelBarMenuButton *GetMenuButton(int index) const;
    TQelQuickEdit *QuickEditWindow() const { return m_quickEdit; }
    // The quick-edit window forgets itself here when it is freed.
    void ForgetQuickEditWindow(TQelQuickEdit *window);
    const std::vector<TQelBarButton *> &ElementButtons() const { return m_elementButtons; }
    TColorSpeedButton *LeftScrollButton() const { return m_leftScroll; }
    TColorSpeedButton *RightScrollButton() const { return m_rightScroll; }
    int FirstShown() const { return m_firstShown; }
    int LastShown() const { return m_lastShown; }
    int TotalWidth() const { return m_totalWidth; }
    QPixmap DragImage() const { return m_dragImage; }
    QMenu *InfoMenu() const { return m_infoMenu; }
    int LastQuickCreateType = 0;
    bool ToolbarDragging() const { return m_toolbarDrag; }

    // The start and end of an element button's drag.
    void StartElementDrag(TQelBarButton *button, const QPoint &globalPos);
    void EndElementDrag(TQelBarButton *button, QWidget *target, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap composeGlyph(int index, int glyphs) const;
    void freeButtons();
    void applyMenuBtnSet();
    void openQuickEdit(TQelBarMenuButton *button, bool search);
    void closeQuickEdit();

    QPointer<TQelDDButtons> m_catalogue;
    QPointer<TQelTreeList> m_treeList;
    QPointer<TImageList> m_images;
    QPointer<TImageList> m_disabledImages;
    int m_buttonHeight = 18;
    int m_buttonWidth = 0;
    int m_indent = 2;
    bool m_flat = true;
    QColor m_color{Qt::white};
    bool m_enabled = true;
    bool m_showCaption = true;
    TDDMenuBtnSet m_menuBtnSet = ddAllButSearch;
    std::array<bool, 7> m_enableFlags{true, true, true, true, true, true, true};
    std::vector<TQelBarButton *> m_elementButtons;
    std::array<TQelBarMenuButton *, 7> m_menuButtons{};
    TColorSpeedButton *m_leftScroll = nullptr;
    TColorSpeedButton *m_rightScroll = nullptr;
    int m_firstShown = 0;
    int m_lastShown = -1;
    int m_totalWidth = 0;
    QPointer<TQelQuickEdit> m_quickEdit;
    QPixmap m_dragImage;
    QMenu *m_infoMenu = nullptr;
    bool m_toolbarDrag = false;
    bool m_loaded = false;
    std::function<void(QObject *, TQelDragObject *)> m_startDrag;
    std::function<void(QObject *, QWidget *, int, int)> m_endDrag;
};

// Registers the check-in rules of this layer and those below (once; later calls do nothing).
void RegisterTreeListCheckInRules();
