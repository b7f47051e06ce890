// The tree-list base control: nodes, columns, focus and selection, expansion, in-place editing,
// hit testing, incremental search and status bar, with the hook points its descendants override.
#pragma once

#include "platform/treelistbase/TdxLayoutListStore.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListTypes.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QMenu;
class QPainter;
class QTabWidget;
class TdxTreeListModel;
class TdxTreeListView;
class TdxTreeListHeader;
class TdxTreeListBandHeader;
class TdxTreeListStatusBar;
class TdxTreeListCustomizeForm;
class TCustomListBoxItemData;
class TRzListBox;
class TRzEdit;

// One extra page of the customize form: its caption and its list box (the form takes it over).
struct TdxCustomizeGroup {
    QString Name;
    QListWidget *ListBox = nullptr;
};

// Scroll-bar figures for a number of rows and rows per page.
struct TdxScrollInfo {
    int Min = 0;
    int Max = 0;
    int Page = 1;
    bool HasRange = false;
};

// State of the current named layout: a stored layout selected, modified or newly named, "Default Layout".
enum TdxLayoutState { lsStored = 1, lsModified = 2, lsDefaultLayout = 3 };

enum TdxTreeListPaintStyle { psStandard, psOutlook };

class TCustomdxTreeList : public QFrame
{
    Q_OBJECT
    friend class TdxTreeListNode;
    friend class TdxTreeListColumn;
    friend class TdxTreeListModel;
    friend class TdxTreeListView;
    friend class TdxTreeListHeader;
    friend class TdxTreeListBandHeader;
    friend class TdxTreeListStatusBar;
    friend class TdxTreeListDelegate;
    friend class TdxTreeListCustomizeForm;

public:
    explicit TCustomdxTreeList(QWidget *parent = nullptr);
    ~TCustomdxTreeList() override;

    // Nodes
    TdxTreeListNode *Root() const { return m_root.get(); }
    int Count() const { return m_root->Count(); }
    TdxTreeListNode *Items(int index) const { return m_root->Items(index); }
    TdxTreeListNode *TopNode() const { return m_root->GetFirstChild(); }
    TdxTreeListNode *Add() { return AddChild(nullptr); }
    TdxTreeListNode *AddChild(TdxTreeListNode *parent);
    TdxTreeListNode *AddChildFirst(TdxTreeListNode *parent);
    TdxTreeListNode *Insert(TdxTreeListNode *before);
    void MoveNode(TdxTreeListNode *node, TdxTreeListNode *destination, TdxTreeListNodeAttachMode mode);
    void DeleteNode(TdxTreeListNode *node);
    // Frees every node; with callHook, BeforeClearNodes runs first.
    void ClearNodes(bool callHook = false);
    int AbsoluteCount() const { return m_nodeCount; }
    int RowCount() const
    {
        return m_rowCount;
    } // nodes not hidden inside collapsed parents, kept as they change
    // Nodes visited by the walks over rows (next, previous, subtree counts): a gauge of the work done.
    qint64 RowsVisited() const { return m_rowsVisited; }
    TdxTreeListNode *VisibleRow(int row) const;
    int VisibleRowIndex(TdxTreeListNode *node) const; // -1 when hidden

    // Nested update lock: notifications are gathered and the view repaints once at the end.
    // TTreeListUpdateLock holds it for a scope.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_lockCount > 0; }

    // Columns (stable ids, index in the list)
    int ColumnCount() const { return int(m_columns.size()); }
    TdxTreeListColumn *Columns(int index) const { return m_columns[size_t(index)]; }
    TdxTreeListColumn *ColumnByName(const QString &name) const;
    TdxTreeListColumn *ColumnById(int id) const;
    virtual TdxTreeListColumn *CreateColumn();
    TdxTreeListColumn *SortColumn() const;
    virtual void RefreshLayout(); // columns or bands changed: rebuilds the header and view columns
    std::vector<int> VisibleColumnOrder() const; // column indexes in display order

    // Focus and selection
    TdxTreeListNode *FocusedNode() const { return m_focused; }
    void SetFocusedNode(TdxTreeListNode *node) { ChangeFocus(node, m_focusedColumn, true, false); }
    int FocusedColumn() const { return m_focusedColumn; }
    void SetFocusedColumn(int column);
    int FocusedAbsoluteIndex() const;
    void SetFocusedAbsoluteIndex(int index);
    // Moves the focus; fromRightPress marks a move made by a right mouse press.
    // Descendants may refuse or defer the move; the base's own steps all come through here.
    virtual void ChangeFocus(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress);
    int SelectedCount() const { return int(m_selection.size()); }
    TdxTreeListNode *SelectedNodes(int index) const { return m_selection[size_t(index)]; }
    void SelectNode(TdxTreeListNode *node, bool selected);
    void ClearSelection();
    TdxTreeListNode *NodeFocusedBeforeClick() const { return m_nodeFocusedBeforeClick; }
    // Forgets the focused row and the pressed row, with no focus notice (after a new row is posted).
    void ResetHotNodes()
    {
        m_focused = nullptr;
        m_pressedNode = nullptr;
    }
    bool NoFocusDragStarted() const { return m_noFocusDragStarted; }

    // Expanding
    bool ExpandNode(TdxTreeListNode *node); // false when vetoed
    bool CollapseNode(TdxTreeListNode *node);
    void FullExpand();
    void FullCollapse();
    void MakeNodeVisible(TdxTreeListNode *node);

    // Sorting by the sort values of a column. SortNodes requests the sort step (DoSortColumn);
    // SortNodeChildren sorts one node's children (the top level and everything below for none);
    // SortChildRange sorts only the children of parent (the root for none) from index first on.
    // Sort values are asked once per node and sort.
    void SortNodes(int column, bool descending);
    void SortNodeChildren(TdxTreeListNode *node, int column, bool descending);
    void SortChildRange(TdxTreeListNode *parent, int first, int column, bool descending);
    // Orders two sort values: empty first, then numbers, then texts (compared case-sensitively).
    static int CompareSortValues(const QVariant &a, const QVariant &b);

    // In-place editing
    bool Editing() const { return m_editor != nullptr; }
    // Set after a refused update: the next click on the rows leaves the focus where it is (the rows
    // stop taking it by click), and that click clears it.
    bool NoFocusReturnOnClick() const { return m_noFocusReturnOnClick; }
    void SetNoFocusReturnOnClick(bool on);
    // From the press to the click step of the click that the flag above kept out: it opens no editor
    // either, which would take the focus.
    bool ClickLeavesFocus() const { return m_clickLeavesFocus; }
    TdxInplaceEdit *InplaceEditor() const { return m_editor.get(); }
    bool ShowEditor();
    virtual void HideEditor(); // drops the edit
    virtual bool PostEditor(); // stores the editor's text; false when the editor refused to close
    // Stores an edited text in a cell, through the cell-value veto of a descendant.
    virtual bool SetEditedText(TdxTreeListNode *node, int column, const QString &text);
    // Every posted edit ends here, changed or not; the base raises OnEdited when the cell changed.
    virtual void EndCellEdit(TdxTreeListNode *node);
    // Whether the last posted edit changed its cell.
    bool LastEditChanged() const { return m_lastEditChanged; }

    // Hit testing, in the control's coordinates
    TdxTreeListHitInfo GetHitInfo(const QPoint &pos) const;
    QRect ColumnHeaderRect(int column) const; // in the control's coordinates, empty when hidden
    QRect CellRect(TdxTreeListNode *node, int column) const;

    // Incremental search
    const QString &SearchText() const { return m_searchText; }
    void ClearSearchText() { m_searchText.clear(); }
    // Appends text to the search text and focuses the first matching node from the focused one.
    bool SearchStep(const QString &typed);

    // Best fit
    int BestFitWidth(int column) const;
    void ApplyBestFit(int column); // -1: all visible columns

    // Printing mode and painting
    bool PrintMode() const { return m_printMode; }
    void SetPrintMode(bool value);
    QString CellDisplayText(TdxTreeListNode *node, int column) const;
    // Paints one cell, as on screen or (print mode) for a report.
    virtual void DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                          bool selected, bool focused);
    virtual void DrawColumnHeader(QPainter &painter, const QRect &rect, int column);

    // Customize form
    void ColumnsCustomizing();
    void EndColumnsCustomizing();
    TdxTreeListCustomizeForm *CustomizeForm() const;
    // The customize form without pages (only the hidden-headers list); a single band with the band
    // row hidden has it too.
    bool SimpleCustomizeBox = false;
    // Flat look of the customize form's group lists; an open form's lists take a change at once.
    bool FlatLookAndFeel() const { return m_flatLookAndFeel; }
    void SetFlatLookAndFeel(bool flat);
    std::function<void(TCustomdxTreeList *)> OnEndColumnsCustomizing;
    // A header dragged out of a customize-form list: the start (false when the header may not be
    // dragged), the drop on the header at pos in the control's coordinates (false when refused),
    // and the end, which ends a drag not dropped, calls HeaderDroppedFromList and frees a group
    // column created for the drag that stayed hidden.
    bool BeginListHeaderDrag(int column);
    bool DropListHeader(int column, const QPoint &pos);
    void EndListHeaderDrag(TdxTreeListColumn *column, bool created);

private:
    bool m_flatLookAndFeel = false;

public:
    // Infinite scrolling
    static TdxScrollInfo ComputeScrollInfo(int rowCount, int rowsPerPage, bool infinite);
    static int ClampTopRow(int top, int rowCount, int rowsPerPage, bool infinite);
    int TopIndex() const;
    void SetTopIndex(int row);
    int RowsPerPage() const;

    // Status bar
    QString StatusPanelText();
    bool StatusBarShown() { return StatusBarVisible(); }

    TdxTreeListView *View() const { return m_view; }
    TdxTreeListModel *Model() const { return m_model.get(); }
    TdxTreeListHeader *Header() const { return m_header; }

    TdxTreeListOptions Options() const { return m_options; }
    void SetOptions(TdxTreeListOptions options);
    QList<QIcon> Images;
    bool ShowIndicator = false;
    bool ShowGrid = false;
    // Tree lines and expand buttons at the top level.
    bool ShowRoot() const;
    void SetShowRoot(bool value);
    // Colours of the band headers, column headers, header texts and grid lines; an invalid colour
    // leaves the palette's.
    QColor BandColor;
    QColor HeaderColor;
    QColor HeaderFontColor;
    QColor GridLineColor;
    bool ShowPreviewGrid = false;
    int DefaultRowHeight = 17;
    QString IniFileName;
    QString IniSectionName;
    QString RegistryPath;
    bool HideFocusRect = false;

    // Added properties
    bool InfiniteScroll() const { return m_infiniteScroll; }
    void SetInfiniteScroll(bool value);
    QColor HlightBandColor;
    QColor HlightColColor;
    bool ShowQelRowCount = false;
    QString GroupTextEmpty;
    bool QELNoFocusOnDrag = false;
    bool QELNoChangeFocusOnCollapse = false;
    bool DisableClickToEdit = false;
    bool ShowHeaderAttribute = false;
    bool ShowHeaderCustomField = false;
    bool CanDragHeaderToMargin = false;
    bool ShowLayoutFilter = false;
    bool DisableLayoutFilter = false;
    QString LayoutFileName;
    bool CanCustomizeBands = false;
    bool LayoutChangedFlag = false; // set while a band or header is dragged
    TdxLayoutState LayoutState = lsStored;
    // The name the next save of a named layout stores under; the layout-name box shows it.
    QString LayoutName;
    // The text shown for a group row whose value, trimmed, is empty.
    QString GroupRowText(const QString &value) const;

    // What the report links read: paint style, header and footer switches, state images, the
    // picture sizes of both image lists and the indent of one level.
    TdxTreeListPaintStyle PaintStyle = psStandard;
    bool ShowHeader() const { return m_showHeader; }
    void SetShowHeader(bool value);
    bool ShowFooter = false;
    QList<QIcon> StateImages;
    QSize ImagesSize{16, 16};
    QSize StateImagesSize{16, 16};
    int IndentWidth = 15;

    // Events of the platform
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *oldNode, TdxTreeListNode *node)> OnChangeNode;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *node, bool &allow)> OnChanging;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *, bool &allow)> OnExpanding;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *)> OnExpanded;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *, bool &allow)> OnCollapsing;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *)> OnCollapsed;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *)> OnDeletion;
    std::function<void(TCustomdxTreeList *)> OnSelectionChanged;
    std::function<void(TCustomdxTreeList *)> OnClick;
    std::function<void(TCustomdxTreeList *)> OnDblClick;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *, bool &allow)> OnEditing;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *)> OnEdited;
    std::function<void(TCustomdxTreeList *, int column)> OnColumnClick;
    std::function<void(TCustomdxTreeList *)> OnChangedColumnsWidth;
    std::function<void(TCustomdxTreeList *)> OnLayoutStateChanged;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *, bool &allowDrag)> OnStartNodeDrag;
    std::function<void(TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int column,
                       bool selected, bool focused, QString &text, QColor &colour, QFont &font,
                       Qt::Alignment &alignment, bool &done)>
        OnCustomDrawCell;

    // Added events
    using TQelCanChangeFocuseNode = std::function<void(TCustomdxTreeList *, TdxTreeListNode *oldNode,
                                                       TdxTreeListNode *node, bool &allow)>;
    using TTLQELRightClickNode = std::function<void(TCustomdxTreeList *, TdxTreeListNode *oldNode,
                                                    TdxTreeListNode *node, bool &setFocus)>;
    using TOnOverrideCustomizeLoadItems = std::function<void(QListWidget *&targetListBox)>;
    TQelCanChangeFocuseNode QelCanChangeFocuseNode;
    TTLQELRightClickNode OnQELRightClickNode;
    TOnOverrideCustomizeLoadItems OnOverrideCustomizeLoadItems;
    // Named-layout events, raised by the named-layout store: where the layout list is (path, section,
    // item id; the Ex form may ask for a refresh), the three layout messages (type 0 to 2: number
    // and text), and the files saved, deleted and read.
    using TOnLoadLayoutIniFile =
        std::function<void(TCustomdxTreeList *, QString &path, QString &section, QString &itemId)>;
    using TOnLoadLayoutIniFileEx = std::function<void(TCustomdxTreeList *, QString &path, QString &section,
                                                      QString &itemId, bool &needRefresh)>;
    using TOnShowLayoutMessage =
        std::function<void(TCustomdxTreeList *, int messageType, int &messageNumber, QString &messageText)>;
    using TOnBeforeDeleteIniFile =
        std::function<void(TCustomdxTreeList *, const QString &fileName, QString &filterUid)>;
    using TOnAfterSaveIniFile =
        std::function<void(TCustomdxTreeList *, const QString &fileName, const QString &filterUid)>;
    using TOnCustomInfo = std::function<void(TCustomdxTreeList *, const QString &fileName)>;
    TOnLoadLayoutIniFile OnLoadLayoutIniFile;
    TOnLoadLayoutIniFileEx OnLoadLayoutIniFileEx;
    TOnShowLayoutMessage OnShowLayoutMessage;
    TOnBeforeDeleteIniFile OnBeforeDeleteIniFile;
    TOnAfterSaveIniFile OnAfterSaveIniFile;
    TOnCustomInfo OnSaveCustomInfo;
    TOnCustomInfo OnLoadCustomInfo;

    // Schedule views: band header drawing raised before the control's own (done skips it), the
    // number of header rows (0 while the column header is hidden), and a stamp that moves at
    // every expansion change.
    std::function<void(TCustomdxTreeList *Sender, int band, QPainter &, const QRect &, QColor &colour,
                       QString &text, bool &done)>
        OnCustomDrawBand;
    int HeaderMinRowCount() const;
    quint64 ExpansionStamp() const { return m_expansionStamp; }

    // Mouse steps, also driven by tests with hit information
    virtual void MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers);
    virtual void MouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button);
    virtual void MouseMove(const TdxTreeListHitInfo &hit);
    // A move of the mouse over the rows with the buttons held: the base starts a node drag once the
    // left button moved the drag distance from the press, then runs MouseMove.
    virtual void MouseMoveWithButtons(const TdxTreeListHitInfo &hit, Qt::MouseButtons buttons,
                                      Qt::KeyboardModifiers modifiers);
    // The second press of a double click on the rows: the base opens the editor when editing is on,
    // else toggles the node, then raises OnDblClick.
    virtual void MouseDoublePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers);
    // A left press and release on the rows; the base raises OnClick.
    virtual void Click(Qt::KeyboardModifiers modifiers);
    void MouseEnter();
    void MouseLeave();
    virtual void BeginNodeDrag(); // a drag of the pressed node starts
    virtual void EndNodeDrag();
    TdxTreeListNode *PressedNode() const { return m_pressedNode; }
    // Ends the pressed state of a press (the pressed node is forgotten) without a release.
    void CancelPress() { m_pressedNode = nullptr; }
    void ClickToEditTimerFired();  // the click-to-edit delay after a click elapsed
    bool HeaderDragging = false;   // a band or column header is being dragged
    void EndHeaderDrag(bool band); // end of a band or header drag

    // Column header dragging (the header view moves the sections; these steps decide the drop).
    bool CanDragColumnHeader(int column) const;
    void BeginColumnHeaderDrag(int column);
    TdxHeaderDrop HeaderDropAt(int column, const QPoint &pos);
    // A drop on the left half of the first top-row header of a left-fixed first band is refused
    // unless CanDragHeaderToMargin is set.
    bool IsHeaderDropRefused(const QPoint &pos) const;
    void EndColumnHeaderDrag(int column, TdxHeaderDrop drop);

    // Band header mouse steps: the layout-name box, band dragging and best fit on a band edge.
    TdxLayoutBoxArea LayoutBoxAreaAt(int band, int x) const;
    TdxLayoutBoxArea LayoutBoxPress() const { return m_layoutBoxPress; }
    void BandMousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button);
    void BandMouseDrag(const QPoint &pos);
    void BandMouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button);
    void BandEdgeDoubleClick(int band);
    bool BandDragging() const { return m_bandDragging; }
    // A user changed column widths: the layout counts as modified, then OnChangedColumnsWidth.
    virtual void ColumnWidthsChanged();
    virtual bool KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Cell navigation by Tab (aoTabs or aoTabThrough; with aoRowSelect only in an editing list): the
    // cell Tab (back:
    // Shift+Tab) moves to from the focused one, the next (previous) visible column of the row, and
    // with aoTabThrough past the row's end the first (last) cell of the next (previous) visible row.
    // False where Tab leaves the list: past its last (first) cell, without either option, without a
    // focused row.
    bool TabCell(bool back, TdxTreeListNode *&node, int &column) const;
    // Tab on the rows: an open editor is posted (a refused one keeps the key), then the focus moves
    // to the next cell or, past the last one, on along the window's focus chain. False when the list
    // does not move through its cells by Tab, so that the key goes on as usual.
    bool TabKey(bool back);
    // Ctrl+Tab (back: Ctrl+Shift+Tab) on the rows or in an editor: the edit is posted (a refused one
    // keeps the focus) and the focus leaves the list along the window's focus chain at once.
    void LeaveKey(bool back);
    // Where a menu asked for from the keyboard opens, in the list's coordinates: under the focused
    // cell's leading edge (within the rows' view), else at the client's leading corner.
    QPoint KeyboardMenuPoint() const;
    // Pops menu up there, as a keyboard menu: its first item highlighted, so that Return takes it.
    void PopupByKeys(QMenu *menu);
    // A key that presses the focused cell's button (IsButtonKey of its column) with no editor open:
    // the editor opens and its button is pressed. False for any other key.
    bool ButtonKeyPress(int key, Qt::KeyboardModifiers modifiers);

    // The exact class name of this instance, as the platform compares it. It is the name of the
    // most derived class that declares Q_OBJECT: a descendant without Q_OBJECT reports (and so
    // behaves as) its nearest such ancestor. Every descendant with a name of its own that must not
    // share its parent's exact-name rules (TQelGrid below TQelTreeList, say) declares Q_OBJECT.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    // The platform's own focus change serves TQelTreeList, TQelDxDBGrid and TdxDBGrid exactly;
    // every other class, their descendants included, takes the extended focus change.
    bool UsesPlatformFocusChange() const;

    // Hook points, public for the base's own helpers and the customize form.
public:
    virtual bool CanShowLevelSummaryText(int level);
    virtual void LoadFromIniFile(const QString &fileName);
    virtual void SaveToIniFile(const QString &fileName);
    virtual void LoadLayoutList(const QString &directory, const QString &section, QString &fileName,
                                const QString &itemId);
    virtual void BeforeApplyLayout();
    virtual bool GetHideFocusRect() const;
    virtual void CreateBandClick();
    virtual void DeleteBandClick();
    virtual void CustomizePageChange(QTabWidget *pageControl);
    virtual bool BandHasLayoutBox(int band);
    virtual bool CanExpandParentToShow();
    virtual bool IsInFilterButton(int x, int y, int column);
    virtual bool BandShowsLayoutName(int band);
    virtual void LayoutFileApplied(const QString &fileName);
    virtual bool FilterIsEmpty();
    virtual void BeforeClearNodes();
    virtual bool IsBandHighlighted(int band);
    virtual bool IsColumnHighlighted(int column);
    virtual void SetBandHighlight(int band, bool on);
    virtual void InvalidateColumnHeaders();
    virtual bool IsColumnBandHighlighted(int column);
    virtual bool HighlightChanged();
    virtual void SetHighlightedBand(int band);
    virtual int GetHighlightedBand();
    virtual void SetPreviousHighlightedBand(int band);
    virtual bool GetColumnDisableCaption(int column);
    virtual void GetColumnCaptionText(int column, QString &text);
    virtual quint8 GetFilterButtonState(int column);
    virtual void UpdateFilterStates(bool reset);
    virtual int GetHeaderImageIndex(int column);
    virtual bool StatusBarHasButton();
    virtual void GetStatusBarText(QString &text);
    virtual void GetStatusButtonHint(QString &text);
    virtual bool IsFilterActive();
    virtual bool StatusBarVisible();
    virtual void FilterButtonClick(int column);
    virtual void ShowLayoutList(int band);
    virtual void EditLayoutName(int band);
    virtual void SaveOrDeleteLayout();
    virtual void StatusButtonClick(bool fromButton, const QString &text);
    virtual void HeaderDroppedFromList();
    virtual void UpdateStatusBarHover(const TdxTreeListHitInfo &hit);
    virtual bool IsNumericSortColumn(int column);
    virtual bool MayEditGlobalLayouts();
    virtual void GetGlobalLayoutFolder(QString &name);
    virtual void GetLocalLayoutFolder(QString &name);
    virtual bool IsLocalLayout();
    virtual void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups);
    virtual int CreateGroupColumn(TCustomListBoxItemData *item);
    virtual bool IsGroupColumn(int column);
    virtual void RemoveGroupColumn(int column);
    virtual void BandHiddenByDrag(int band);
    virtual void CustomizeFormClosed();
    virtual void GetColumnGroupPage(int column, QString &pageName);
    virtual int FindGroupColumnIndex(const QString &sectionName);
    virtual void SetLayoutModified(bool modified);
    virtual void GetNodeSearchText(TdxTreeListNode *node, int column, QString &text);
    // Whether a band keeps only its own columns: no column is dragged into or out of it.
    virtual bool BandOnlyOwnColumns(int) const { return false; }

    // The texts LoadLayoutList was given last.
    QString LayoutListDirectory, LayoutListSection, LayoutListItemId;
    bool StatusButtonHover = false;
    bool StatusTextHover = false;
    bool StatusButtonPressed() const { return m_statusButtonPressed; }

    // The delayed hints of the status bar: timer 110 shows the button hint after 1000 ms and 111
    // ends it 5000 ms later; 1111110 and 1111111 do the same for the status-text hint.
    enum TdxStatusHintTimer {
        shtButtonShow = 110,
        shtButtonEnd = 111,
        shtTextShow = 1111110,
        shtTextEnd = 1111111
    };
    bool StatusHintTimerActive(int timer) const;
    void StatusHintTimerFired(int timer); // what the timer does when it fires
    QWidget *StatusHintWindow() const;    // nullptr while no hint shows
    void StopStatusHints();               // stops all four timers and frees the hint window

    // Editing and scrolling steps a descendant refines.
    // The may-edit test of the focused cell, after the basic checks; the base raises OnEditing.
    virtual void CanEditNode(TdxTreeListNode *node, bool &allow);
    // Whether an editor may open on the focused column at all.
    virtual bool CanShowEditor();
    // Whether the list edits its cells (aoEditing; a descendant may say no): a list that selects whole
    // rows then shows and visits its cells one by one.
    virtual bool EditsCells() const { return m_options.testFlag(aoEditing); }
    // The focus moved from oldNode to node; the base raises OnChangeNode.
    virtual void DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node);
    // Whether the customize form offers a band.
    virtual bool CanCustomizeBand(int band);
    // The vertical scroll bar: minimum, maximum (the last row it can reach), page and range.
    virtual TdxScrollInfo GetVertScrollInfo();
    // The base's click-to-edit delay after a second release on the focused row; a descendant that
    // starts its own delay switches it off.
    bool PlatformClickToEdit = true;

    // Header texts: the caption painted in a column header (empty with DisableCaption, every 0x1D
    // removed) and the header's hint text; the banded control adds the home band.
    virtual QString GetHeaderCaption(int column);
    virtual QString GetHeaderHintText(int column);
    // The status-bar button, in the control's coordinates: 12 by 11 pixels, 3 from the bar's left
    // edge, vertically centred; empty while the bar is hidden.
    QRect GetStatusButtonRect() const;
    // The control is being designed: header captions show no home band.
    bool Designing = false;

    // True while ClearNodes frees the whole tree in one go.
    bool ClearingNodes() const { return m_clearingNodes; }

protected:
    // The deletion step of every node the control frees, children before their parent, while the
    // node still stands; the base raises OnDeletion. ClearNodes runs it for every node as well.
    virtual void DeleteNodeStep(TdxTreeListNode *node);
    // Whether a node with children (or an expand button) may expand now; the base asks OnExpanding.
    // A descendant may add the children here.
    virtual bool CanExpand(TdxTreeListNode *node);
    // A group row: the node's row kind says so.
    virtual bool IsGroupRow(TdxTreeListNode *node) const { return node && node->RowKind() == rkGroup; }
    // The value a sort compares for a cell; the base returns GetSortValue.
    virtual QVariant GetSortVariant(TdxTreeListNode *node, int column);
    // Options a descendant always keeps on; SetOptions adds them to every set.
    virtual TdxTreeListOptions KeptOptions() const { return {}; }
    // Sort value of a cell: the text, upper-cased with aoCaseInsensitive; for a numeric-sort
    // column its number, or nothing when the text is none.
    virtual QVariant GetSortValue(TdxTreeListNode *node, int column);
    // The sort step, requested by SortNodes with the sort direction; the base sorts every level.
    virtual void DoSortColumn(int column, bool descending);
    // After a node expanded: the base raises OnExpanded.
    virtual void DoExpanded(TdxTreeListNode *node);
    virtual void DoHeaderClick(int column);
    // The column's header cell rectangle for the filter-button hit test; overridable for tests.
    virtual QRect HeaderCellRect(int column) const { return ColumnHeaderRect(column); }
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void updateStatusBar();
    // Paints a cell whose text, colours, font and alignment are settled: the fill, the text (elided
    // with aoDrawEndEllipsis), the focus rectangle and the grid lines.
    void PaintSettledCell(QPainter &painter, const QRect &rect, QString text, const QColor &colour,
                          const QFont &font, const QColor &fontColour, Qt::Alignment alignment,
                          bool highlight, bool focused);
    // A cell on its way to the painter: its text and its fill when not highlighted; ColumnStep
    // raises the column's DoCustomDrawCell, and PaintText false paints the fill without the text.
    struct TdxCellLook {
        QString Text;
        QColor Fill;
        bool ColumnStep = true;
        bool PaintText = true;
    };
    // Draws a cell over look.Fill (the highlight when selected outside print mode) with the column's
    // font and alignment: the column's step and OnCustomDrawCell may change the look, then
    // PaintSettledCell paints it. False when an event drew the cell; look.Text as the events left it.
    bool DrawCellLook(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column, bool selected,
                      bool focused, TdxCellLook &look);

private:
    void nodeValueChanged(TdxTreeListNode *node, int columnId);
    void nodeChanged(TdxTreeListNode *node);
    TdxTreeListNode *insertNode(TdxTreeListNode *parent, int position);
    void forgetNode(TdxTreeListNode *node);
    void removeColumn(TdxTreeListColumn *column);
    int allocateColumnId() { return m_nextColumnId++; }
    void flushPendingInserts();
    void syncViewExpansion(TdxTreeListNode *node);
    // Gives the view the nodes' expansion in one layout after a deferred run of expands or collapses.
    void applyDeferredViewExpansion();
    void syncViewCurrent();
    void sortChildren(TdxTreeListNode *parent, int first, int column, bool descending, bool recurse);
    void sortWithIndexes(TdxTreeListNode *parent, int first, int column, bool descending, bool recurse);
    void changeFocusImpl(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress, bool ask);
    void platformMoveFocus(TdxTreeListNode *node, int column, bool makeVisible);
    void announce(TdxTreeListNode *oldNode, TdxTreeListNode *node);
    void moveFocusBy(int rows, Qt::KeyboardModifiers modifiers);
    bool tabsThroughCells() const;
    // Focuses node's cell in column; a multi-select list then selects that row alone (unless Ctrl).
    void focusRow(TdxTreeListNode *node, int column, Qt::KeyboardModifiers modifiers);
    // Left and Right off the node's opening: the neighbouring visible column; false at the row's end.
    bool moveFocusedColumn(int step);
    // The step of Tab typed into an open editor, once the key is done: posts it and moves on.
    void tabFromEditor(bool back, QWidget *editor);
    void applyLayout();
    bool childrenShown(const TdxTreeListNode *parent) const;
    int rowsBelow(const TdxTreeListNode *node) const;

    std::unique_ptr<TdxTreeListNode> m_root;
    std::vector<TdxTreeListColumn *> m_columns;
    int m_nextColumnId = 0;
    int m_nodeCount = 0;
    int m_rowCount = 0;
    bool m_deferViewExpansion = false; // expansion reaches the view in one step afterwards
    bool m_viewExpansionDirty = false;
    mutable qint64 m_rowsVisited = 0;
    int m_lockCount = 0;
    bool m_destroying = false;
    bool m_lastEditChanged = false;
    bool m_clearingNodes = false;
    void clearStep(TdxTreeListNode *node);
    TdxTreeListOptions m_options{aoAutoSearch, aoCaseInsensitive, aoColumnSizing, aoColumnMoving, aoAutoSort};
    bool m_infiniteScroll = false;
    bool m_printMode = false;
    quint64 m_expansionStamp = 0;
    bool m_showHeader = true;

    TdxTreeListNode *m_focused = nullptr;
    TdxTreeListNode *m_lastAnnounced = nullptr;
    TdxTreeListNode *m_pendingFocus = nullptr;
    int m_focusedColumn = 0;
    std::vector<TdxTreeListNode *> m_selection;
    TdxTreeListNode *m_nodeFocusedBeforeClick = nullptr;
    TdxTreeListNode *m_pressedNode = nullptr;
    QPoint m_pressPos;
    int m_pressedColumn = -1;
    bool m_pressedOnButton = false;
    bool m_noFocusDragStarted = false;
    bool m_dragStarted = false;
    int m_pressedFilterColumn = -1;
    // Press on the layout-name box of a band header, with the band pressed on.
    TdxLayoutBoxArea m_layoutBoxPress = lbaNone;
    int m_layoutBoxBand = -1;
    int m_bandPressed = -1;
    QPoint m_bandPressPos;
    bool m_bandDragging = false;
    bool m_keepHeaderOrder = false; // the header view's own section move is to be undone
    int m_headerDropTarget = -1;
    bool m_headerDropAfter = false;
    bool m_statusButtonPressed = false;

    std::unique_ptr<TdxInplaceEdit> m_editor;
    TdxTreeListNode *m_editNode = nullptr;
    int m_editColumn = -1;
    QString m_searchText;

    // Rows appended under one parent while locked, announced together.
    TdxTreeListNode *m_pendingParent = nullptr;
    int m_pendingFirst = 0;

    std::unique_ptr<TdxTreeListModel> m_model;
    TdxTreeListBandHeader *m_bandHeader = nullptr;
    TdxTreeListView *m_view = nullptr;
    bool m_noFocusReturnOnClick = false;
    bool m_clickFocusWithheld = false; // the view's policy lost ClickFocus for the flag
    bool m_clickLeavesFocus = false;
    TdxTreeListHeader *m_header = nullptr;
    TdxTreeListStatusBar *m_statusBar = nullptr;
    QPointer<TdxTreeListCustomizeForm> m_customizeForm;
    bool m_layoutDirty = false;
    bool m_contentDirty = false;
    bool m_inLayout = false;
    std::unique_ptr<class QTimer> m_clickToEditTimer;
    std::unique_ptr<QTimer> m_hintTimers[4];
    std::unique_ptr<class QLabel> m_hintWindow;
    QTimer *hintTimer(int timer) const;
    void startHint(bool button);
    void endHint(bool button);
    void showHintWindow(const QString &text, const QPoint &anchor);

protected:
    // Band row above the column headers: the banded control fills it.
    virtual int BandRowCountShown() const { return 0; }
    virtual QRect BandHeaderRect(int) const { return {}; }
    virtual void DrawBandHeader(QPainter &, const QRect &, int) {}
    virtual std::vector<int> BandDisplayOrder() const { return {}; }
    virtual std::vector<int> ColumnDisplayOrder() const;
    // Bands as the customize form sees them; the banded control answers.
    virtual int BandCount() const { return 0; }
    virtual QString BandCaption(int) const { return {}; }
    virtual bool BandVisible(int) const { return false; }
    virtual void SetBandVisible(int, bool) {}
    virtual TdxTreeListBandFixed BandFixedOf(int) const { return bfNone; }
    virtual bool BandMayDrag(int) const { return false; }
    virtual bool BandMayHide(int) const { return false; }
    virtual void MoveBandPosition(int, int) {}
    // A user resized a column's header; the banded control keeps its band's width rules.
    virtual void ColumnResizedByUser(int, int) {}
    TdxTreeListBandHeader *BandHeaderWidget() const { return m_bandHeader; }

    // Named layouts: the list behind the layout-name box and its save button.
public:
    TdxLayoutListStore LayoutStore; // rows, current and new name; the files
    void ReloadLayoutList();
    // Reads the named layout's file when it is listed and exists; fileName = that file, else empty.
    // A file that cannot be read is shown as an error and changes nothing.
    void ApplyLayout(const QString &name, QString &fileName);
    // Adds the row, writes its layout file and the lists; false (shown) when a file was not written,
    // the row and its new file being dropped again when the list does not hold it. With takenName, a
    // name another session took since this one read the list is given there instead of shown.
    bool AddLayoutItem(const QString &name, int index = -1, QString *takenName = nullptr);
    // False with a message when the layout file could not be written.
    bool SaveCurrentLayoutFile(QString *error = nullptr);
    int DeleteLayoutItem(const QString &name);
    // False with a message when a list file could not be written (TdxLayoutListStore::WriteList).
    bool WriteLayoutList(bool onlyCurrent, QString *error = nullptr, QString *takenName = nullptr);
    void LayoutListClick(const QString &name);
    QString GetCurrentLayoutFile() const;
    QString GetCurrentLayoutName() const;
    QString MapLayoutPath(const QString &path);
    QString NewLayoutFileNumber() const { return LayoutStore.NewLayoutFileNumber(); }

    // The name list and the name edit of the layout-name box. The column layer installs the
    // popup classes; without them a plain list box and edit serve.
    struct TdxLayoutPopups {
        std::function<TRzListBox *(TCustomdxTreeList *owner)> CreateList;
        std::function<TRzEdit *(TCustomdxTreeList *owner)> CreateEdit;
        // The width the edit keeps while the application lays out right to left.
        std::function<void(TRzEdit *edit, int width)> SetRightToLeftWidth;
    };
    static TdxLayoutPopups &LayoutPopups();
    void HideLayoutEditors();
    TRzListBox *LayoutListBox() const { return m_layoutList; }
    TRzEdit *LayoutNameEdit() const { return m_layoutEdit; }
    // Setting ShowLayoutFilter repaints; setting DisableLayoutFilter hides the name edit and list.
    void SetShowLayoutFilter(bool value);
    void SetDisableLayoutFilter(bool value);
    // A named-layout file that could not be read or written, shown in a message box (OK only).
    void ShowLayoutError(const QString &message);

private:
    TRzListBox *m_layoutList = nullptr; // children, created on first use
    TRzEdit *m_layoutEdit = nullptr;
    void layoutNameChanged();
    void layoutNameKeyDown(int &key);
    void layoutListClicked();

private:
    void prepareLayoutStore();
    // Asks OnShowLayoutMessage for the message of the type and shows it; true for Yes (or OK).
    bool askLayoutMessage(int messageType, bool yesNo);
    void setLayoutStateFor(const QString &name);
    // Saves over the listed row of NewName once the user agrees (message type 2).
    void overwriteLayout();
};

// The text without any 0x1D character (the separator of a summary suffix in a caption).
QString StripCaptionSeparator(const QString &text);

// Holds the tree's update lock (BeginUpdate .. EndUpdate) for its lifetime.
class TTreeListUpdateLock
{
public:
    explicit TTreeListUpdateLock(TCustomdxTreeList &tree) : m_tree(tree) { m_tree.BeginUpdate(); }
    ~TTreeListUpdateLock() { m_tree.EndUpdate(); }
    TTreeListUpdateLock(const TTreeListUpdateLock &) = delete;
    TTreeListUpdateLock &operator=(const TTreeListUpdateLock &) = delete;

private:
    TCustomdxTreeList &m_tree;
};
