// The data-aware grid on the tree-list control: a node per record of its data source's data set,
// columns bound by field name, grouping by the columns' GroupIndex with group rows, group panel and
// summaries, groups ordered by summary, the filter with per-column criteria and its value drop-down,
// the status panel, the layout keys and the font rule of a grid loaded from a form.
#pragma once

#include "platform/dbgrid/TMemoryDataSet.h"
#include "platform/dbgrid/TdxDBGridColumns.h"
#include "platform/dbgrid/TdxDBGridOptions.h"
#include "platform/dbgrid/TdxDBGridRows.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <memory>

class TCustomdxDBGrid;
class TdxPopupCheckList;
class TdxDBGridGroupPanel;
class TdxDBGridFooter;

// The class rules of the program's typed grid columns, plugged in by the layer that defines them.
class TdxDBGridColumnRules
{
public:
    virtual ~TdxDBGridColumnRules() = default;
    // The sort key of a cell text; false leaves the key to the grid.
    virtual bool SortValue(TCustomdxDBGrid &grid, int column, const QString &text, QVariant &key) = 0;
    // A value and its text about to go into the column's filter value list: the rule may set the
    // list's mode, change the text or keep the pair out (add false); false leaves it to the grid.
    virtual bool FilterValue(TCustomdxDBGrid &grid, int column, const QVariant &value, QString &text,
                             TdxFilterValueList &list, bool &add) = 0;
};

// The node data of a grid node: the record it shows, or none for a group row.
class TdxDBGridNodeData : public TdxNodeData
{
public:
    explicit TdxDBGridNodeData(int recId, int row) : RecId(recId), Row(row) {}
    int RecId; // 0 for a group row
    int Row;   // index into the built rows
};

struct TdxDBGridFilter {
    TdxDBGridFilterStatus FilterStatus = TdxDBGridFilterStatus::fsAuto;
    bool Active = true;
    bool CaseInsensitive = false; // texts of conditions and of the value list compare without case
    int DropDownCount = 0;        // rows of the drop-down at most; 0: as many as fit
    int DropDownWidth = 0;        // the drop-down's width; 0: as wide as its texts
};

class TCustomdxDBGrid : public TCustomdxTreeListControl, public IDataSetObserver
{
    Q_OBJECT
public:
    explicit TCustomdxDBGrid(QWidget *parent = nullptr);
    ~TCustomdxDBGrid() override;

    static TdxDBGridColumnRules *ColumnRules;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    TMemoryDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }
    QString KeyField;

    // A new column of the plain grid kind.
    TdxTreeListColumn *CreateColumn() override;
    TdxDBGridColumnLink *ColumnLink(int column) const;
    // The column bound to a field, -1 when none.
    int ColumnOfField(const QString &fieldName) const;

    // The record a node shows, -1 for a group row or a foreign node.
    int RecordIndexOf(TdxTreeListNode *node) const;
    TdxTreeListNode *NodeOfRecId(int recId) const;
    const TdxDBGridRows &BuiltRows() const { return m_rows; }

    // Rebuilds the nodes from the data set: filter, sort, groups and summaries. Changes the grid hears
    // while a rebuild is due are gathered into one.
    void RefreshRows();
    void ApplyPendingRefresh();
    bool RefreshPending() const { return m_refreshPending; }
    void GroupingChanged();
    // After a column was dragged to, within or out of the group panel, once the rows are built anew.
    std::function<void(TCustomdxDBGrid *)> OnEndDragGroupColumn;
    void EndDragGroupColumn();
    // The values that lead from the top to a group row; the paths of the open groups; opening them again.
    QString GroupPath(TdxTreeListNode *node) const;
    QSet<QString> ExpandedGroupPaths() const;
    void RestoreGroupExpansion(const QSet<QString> &paths);
    // Grouped column indexes, outermost first.
    std::vector<int> GroupColumns() const;

    // Filter
    TdxDBGridFilter Filter;
    const TdxDBGridFilterCriteria &FilterCriteria() const { return m_criteria; }
    void SetFilterCriteria(const TdxDBGridFilterCriteria &criteria);
    // The column's accepted value texts; an empty list keeps no row.
    void SetColumnFilter(int column, const QStringList &values);
    void ClearColumnFilter(int column);
    void ClearFilter();
    std::function<void(TCustomdxDBGrid *)> OnFilterChanged;
    bool IsStatusPanelVisible();
    // The grid font's text height and 5 pixels, at least 17.
    int StatusPanelHeight() const;

    // The filter value list of a column, as its drop-down fills it.
    TdxFilterValueList FilterValues(int column);
    // Adds a node's values (its children's for a group row) to the list being filled.
    void AddFilterNodeValues(TdxTreeListNode *node);
    // Opens the column's filter drop-down under its header.
    void DropDownFilter(int column);
    TdxPopupCheckList *FilterPopup() const { return m_popup.get(); }
    int FilterPopupColumn() const { return m_filterColumn; }

    // Filter conditions, enumerated filter values and the parts of a filter drop-down.
    // Asked for the values of a column the grid does not hold as nodes: called with continueEnum
    // true, an empty caption and a null value until it leaves continueEnum false.
    using TdxEnumFilterValues = std::function<void(TCustomdxDBGrid *sender, int column, bool &continueEnum,
                                                   QString &caption, QVariant &value)>;
    TdxEnumFilterValues OnEnumFilterValues;
    // Whether every record of the data set is a node (egoLoadAllRecords).
    bool HoldsAllRecordsAsNodes() const;
    // False when the first condition on the field has an exclude operator.
    bool IsFilterIncludeField(const QString &field) const { return m_criteria.IsIncludeField(field); }
    TdxFilterMatchOptions FilterMatchOptions() const;
    // Whether a record passes the filter, the conditions naming the column's field left out.
    bool RecordPassesFilter(int record, int exceptColumn = -1) const;
    // The same test for a pass over many records: the fields are looked up once.
    std::function<bool(int record)> FilterPass(int exceptColumn = -1) const;
    // The caption a column's value gets in a value list, by the class rules; false keeps it out.
    bool FilterValueCaption(int column, const QVariant &value, const QString &nodeText,
                            TdxFilterValueList &list, QString &caption);
    // The drop-down list box, created once, owned by the grid.
    TdxPopupCheckList *FilterDropDown();
    // The column's conditions become "equal to one of" these values (null: the empty value), each
    // with its caption; all drops them.
    void ApplyColumnFilterValues(int column, const QList<QVariant> &values, const QStringList &captions,
                                 bool all);

    // The sort key of a node for a column: its summary when the column groups by summary and the node
    // is a group row; the class rules; otherwise the field's value (the text, upper-cased while the
    // grid sorts case-insensitively, for a string field).
    QVariant GetSortValue(TdxTreeListNode *node, int column) override;
    QVariant RecordSortValue(int record, int column);
    // A column without a caption of its own shows its field's display label, the field's name.
    QString GetHeaderCaption(int column) override;

    // Grouping and summaries
    bool ShowGroupPanel() const { return m_showGroupPanel; }
    void SetShowGroupPanel(bool value);
    TdxDBGridGroupPanel *GroupPanel() const { return m_groupPanel; }
    bool ShowGroupSummary = true;
    bool ShowNewItemRow = false;
    bool ShowRowFooter = false;
    bool ShowSummaryFooter = false;
    int GroupExpandColumn = -1;
    bool GroupExpandMode = true;
    // The footer summary of a column over the shown rows, as a number text in the cells' form; empty
    // without one.
    QString FooterSummaryText(int column) const;
    QString FormatSummary(int column, const QVariant &value) const;

    // Group panel drags and the summary footer.
    // Groups by the column at a place among the grouped columns (clamped), the others keeping their
    // order; UngroupColumn takes it out of the grouping.
    void GroupByColumn(int column, int position);
    void UngroupColumn(int column);
    bool IsGroupColumn(int column) override;
    void RemoveGroupColumn(int column) override;
    // Shows the footer row of the columns' footer summaries.
    void SetShowSummaryFooter(bool value);
    TdxDBGridFooter *Footer() const { return m_footer; }

    // Fonts a form gives the grid; Loaded puts the system's on them.
    QFont BandFont;
    QFont HeaderFont;
    QFont PreviewFont;
    // After the form built the grid: the platform's loading steps, then "Tahoma" 8 on the four fonts
    // and row height 18, their other settings kept.
    void Loaded();

    // Layout keys
    void LoadGridFromIni(TIniFile &ini, const QString &section) override;
    void SaveGridToIni(TIniFile &ini, const QString &section) override;
    void LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column) override;
    void SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column) override;

    // Hook points
    bool CanExpandParentToShow() override;
    bool FilterIsEmpty() override;
    void BeforeClearNodes() override;
    quint8 GetFilterButtonState(int column) override;
    void UpdateFilterStates(bool reset) override;
    bool StatusBarHasButton() override;
    void GetStatusBarText(QString &text) override;
    void GetStatusButtonHint(QString &text) override;
    bool IsFilterActive() override;
    bool StatusBarVisible() override;
    void FilterButtonClick(int column) override;
    void StatusButtonClick(bool fromButton, const QString &text) override;
    void HeaderDroppedFromList() override;

    bool SetEditedText(TdxTreeListNode *node, int column, const QString &text) override;
    // A stored edit may rebuild the rows: the edit ends on the edited row found again.
    void EndCellEdit(TdxTreeListNode *node) override;

    // Data set notifications
    void DataSetChanged() override;
    void RecordAppended(int index) override;
    void RecordChanged(int index) override;
    void RecordDeleted(int index) override;
    void CurrentChanged(int index) override;
    void DataSetDestroyed() override;

    // Grid options: setting them sets the tree-list options, indicator and focus rectangle they
    // stand for; the others are kept for the forms that read them.
    TdxDBGridOptions GridOptions() const { return m_gridOptions; }
    void SetGridOptions(TdxDBGridOptions options);
    TdxDBGridOptionsEx OptionsEx() const { return m_optionsEx; }
    void SetOptionsEx(TdxDBGridOptionsEx options);
    TdxLookAndFeel LookAndFeel = lfStandard;
    QColor FixedBandLineColor;
    // Opens the group rows to a group level (0: outermost) in one update: with expand, levels 0 to
    // level are open and deeper ones closed; otherwise level itself is closed. Nothing for -1.
    void ExpandToGroupLevel(int level, bool expand);
    void ApplyGroupExpandLevel() { ExpandToGroupLevel(GroupExpandColumn, GroupExpandMode); }

    // Group rows and the footer as a grid's column classes shape them (DBGridGroupHooks.cpp). A group
    // row shows a value in a column other than its group column only where GroupRowHasValue holds; on
    // the platform those are the group summaries, in the column's display.
    virtual bool GroupRowHasValue(int column);
    virtual QString GetGroupRowText(int column, TdxTreeListNode *groupNode);
    // Whether a group row's cell may be edited, and the store of such an edit; never on the platform.
    virtual bool CanEditGroupRow(TdxTreeListNode *groupNode, int column);
    virtual bool SetGroupRowEditedText(TdxTreeListNode *groupNode, int column, const QString &text);
    // The text under a column in the summary footer: its footer summary, or the custom summary.
    virtual QString GetFooterText(int column);
    // After the rows were rebuilt, or a shown record changed in place.
    virtual void GridRowsChanged() {}
    // After the filter changed: the filter-changed event.
    virtual void FilterChangedStep();
    // The value of a custom summary (cstCustom): the column, the group row or null for the footer, and
    // the value, null at the call.
    std::function<void(TCustomdxDBGrid *sender, int column, TdxTreeListNode *groupNode, QVariant &value)>
        OnCalculateSummaryEx;
    // A group row's column, -1 for a data row; its data rows in display order, each once.
    int GroupColumnOf(TdxTreeListNode *node) const;
    void ForEachGroupDataRow(TdxTreeListNode *groupNode,
                             const std::function<void(TdxTreeListNode *)> &visit) const;
    void DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column, bool selected,
                  bool focused) override;
    // Fills the custom group summaries of the built group rows.
    void CalculateCustomGroupSummaries();

protected:
    void changeEvent(QEvent *event) override;
    void CanEditNode(TdxTreeListNode *node, bool &allow) override;
    void DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node) override;
    void DoSortColumn(int column, bool descending) override;

private:
    // The row an edit is being stored into, by a record and the row's level, kept while it may be rebuilt.
    struct StoredEdit {
        const TdxTreeListNode *node = nullptr;
        int recId = 0;
        int level = 0;
    } m_storedEdit;

    void scheduleRefresh();
    bool isFlat() const; // no grouping, sorting or filter
    int fieldIndex(int column) const;
    void fillNode(TdxTreeListNode *node, int record);
    // The column ids and field indexes of the columns bound to a field.
    std::vector<std::pair<int, int>> cellFields() const;
    void fillNode(TdxTreeListNode *node, int record, const std::vector<std::pair<int, int>> &fields,
                  std::vector<std::pair<int, QString>> &texts);
    void addFilterValue(int column, int record, const std::function<QString()> &nodeText);
    void setNodeOfRecId(int recId, TdxTreeListNode *node);
    void filterChanged();
    void applyStatusPanelHeight();

    TDataSource *m_dataSource = nullptr;
    TdxDBGridFilterCriteria m_criteria;
    TdxDBGridRows m_rows;
    // The node of each record by its id less m_firstNodeRecId: record ids grow and a rebuild starts from
    // the first record's, so the ids shown lie close together.
    std::vector<TdxTreeListNode *> m_nodeOfRecId;
    qint64 m_firstNodeRecId = 0;
    bool m_refreshPending = false;
    bool m_rebuilding = false;
    bool m_syncingCurrent = false;
    bool m_showGroupPanel = false;
    TdxDBGridGroupPanel *m_groupPanel = nullptr;
    TdxDBGridFooter *m_footer = nullptr;
    std::unique_ptr<TdxPopupCheckList> m_popup;
    int m_filterColumn = -1;
    TdxFilterValueList *m_filling = nullptr;
    TdxDBGridOptions m_gridOptions;
    TdxDBGridOptionsEx m_optionsEx;
    void syncTreeListOptions();
    // The field of each column as last found, kept while the column, its field name and the data
    // set's fields stay the same: the walks over rows ask for it once per cell.
    struct FieldSlot {
        int columnId = -1;
        const TdxDBGridColumnLink *link = nullptr;
        int revision = -1;
        QString fieldName;
        int field = -1;
    };
    mutable std::vector<FieldSlot> m_fieldSlots;
};

// The box row above the headers that lists the grouped columns; a click on a box turns its groups'
// order round. A column header dropped on the panel groups by its column at the drop place; a box
// dragged off the panel ungroups its column, one dropped elsewhere on the panel moves there.
class TdxDBGridGroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TdxDBGridGroupPanel(TCustomdxDBGrid *grid);
    // The box of the grouped column at position (0: outermost), in the panel's coordinates.
    QRect BoxRect(int position) const;
    // The grouped position whose box holds the point, -1 when none.
    int PositionAt(const QPoint &pos) const;
    // The place among the boxes a drop at the point takes: the boxes whose middle lies left of it.
    int InsertPositionAt(const QPoint &pos) const;
    // The box of a grouped column (empty when it does not group), and the grouped column at a point.
    QRect ColumnBoxRect(int column) const;
    int ColumnAt(const QPoint &pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Watches the header's drags for a drop on the panel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCustomdxDBGrid *m_grid;
    int m_pressedBox = -1;
    QPoint m_pressPos;
    bool m_boxDragging = false;
    int m_headerColumn = -1; // the column whose header was pressed
    int m_dropMark = -1;     // the place a drop would take, shown while a drag is over the panel
};

// The row under the cells with each column's footer summary, shown with ShowSummaryFooter. The texts
// are worked out once after the rows change, not on every paint.
class TdxDBGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TdxDBGridFooter(TCustomdxDBGrid *grid);
    // The text shown under a column.
    QString CellText(int column);
    // A column's footer cell in the footer's coordinates, empty when the column is hidden.
    QRect CellRect(int column) const;
    void Invalidate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void compute();
    TCustomdxDBGrid *m_grid;
    bool m_dirty = true;
    std::vector<QString> m_texts;
};
