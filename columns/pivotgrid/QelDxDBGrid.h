// TQelDxDBGrid: the pivot data grid. It copies one server result set into the memory data set of
// its data source and lets the platform grid group, sort, filter and sum the rows; it restores its
// band-and-column layout, offers the header and group-panel menus and hints, and tells the web hint
// the help key of the item under the mouse.
#pragma once

#include "core/checkin/QelCheckInTargets.h"
#include "platform/base/Variant.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "ui/panels/QelWebHelp.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class TdxfExpressionExplorer;
class IQelControllerNodeData;
class TQelGridMultyColumn;
class TQelGridNewColumn;
class TQelDxDBGridFilterDropDown;
class TQelDxDBGridGroups;
class TQelDxDBGridLoad;
class TQelDxDBGridRunTimeColumns;
struct TQelDxDBGridFilterDropDownPlacement;
struct TQelDxDBGridPerValue;
struct TQelDxDBGridSummaryData;
enum class TQelNameOrigin;

class TQelDxDBGrid : public TdxDBGrid, public IQelWebHelp, public IQelCheckInPivotGrid
{
    Q_OBJECT
public:
    explicit TQelDxDBGrid(QWidget *parent = nullptr);
    ~TQelDxDBGrid() override;

    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TOnUpdateEx =
        std::function<void(QObject *sender, TdxTreeListNode *node, int columnIndex, const QString &value)>;

    // Published members
    bool Editable = false;
    bool HideQelCustomizeBox = false;
    bool QelCalculatedColumns = false;
    QString QelCalcColumnsBandName;
    QList<QIcon> QelStatusImages;
    QString QelWebPrefix;
    bool QelPrintEmpty = false;
    TNotifyEvent OnAfterLoadLayoutIniFile;
    TOnUpdateEx OnUpdateEx;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Load state
    int QelBroker = 0;
    bool WithCache = true;
    bool DynamicColumns = false;
    int SelectBitFlag = 0;
    QString AttributesField;
    QString AttributesFieldEx;
    bool UseSecurity = true;
    Variant LoadKey = Variant::null();
    Variant Broker;
    bool KeepRichText = false;
    Variant CurrentResultSet = Variant::null();

    // The columns and bands made for attributes by the last load; a layout reading hides and shows them.
    std::vector<QPointer<TdxTreeListColumn>> AttributeColumns;
    std::vector<TdxTreeListBand *> AttributeBands;

    // The four added operations.
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void SetBroker(const Variant &broker);
    void SetLoadKey(const Variant &key) override { LoadKey = key; }

    // IQelCheckInPivotGrid: the check-in controller's load of a bound frame.
    int GridBrokerKind() const override { return QelBroker; }
    void ClearNodesForController() override { ClearNodes(); }
    // LoadGrid(none, False, True).
    void LoadGrid() override;
    void SetControllerColor(const QColor &color) override;
    void SetGridEditable(bool editable) override { Editable = editable; }

    // The evaluator of calculated columns (decimal point "."), and the parser's field lookup: the
    // data set's current value of the field of that name as text, empty when there is none.
    TdxfExpressionExplorer *Evaluator() const { return m_evaluator.get(); }
    QString ParserFieldValue(const QString &fieldName) const;

    // IQelWebHelp
    QString GetWebPrefix() const override { return QelWebPrefix; }
    void SetWebPrefix(const QString &value) override { QelWebPrefix = value; }
    QString GetWebHelpKey() const override;
    // The help key of the item at a point in the grid's coordinates, showing or not.
    QString WebHelpKeyAt(const QPoint &pos) const;

    // Layouts
    void LoadFromIniFile(const QString &fileName) override;
    void GetGlobalLayoutFolder(QString &name) override;
    void GetLocalLayoutFolder(QString &name) override;
    bool IsLocalLayout() override;
    bool IsDefaultLayoutCurrent() const;

    // Menus. The header menu is built on a right click on a column or band header.
    QMenu *HeaderMenu() const { return m_headerMenu; }
    QMenu *GroupPanelMenu() const { return m_groupMenu; }
    int SummaryMenuColumn() const;
    int GroupTargetLevel() const { return m_groupTarget; }
    // Builds the header menu for a right click at pos; null when none is offered. show pops it up.
    QMenu *BuildHeaderMenu(const TdxTreeListHitInfo &hit, const QPoint &pos, bool show = true);
    // A right click on the group panel, pos in the panel's coordinates.
    void GroupPanelRightClick(const QPoint &pos, bool show = true);
    // The group-panel item with that tag was chosen (1 expand, 0 collapse).
    void GroupPanelItemChosen(int tag);
    // What the header menu's items open: DxDBGridHooks().OpenCalculatedColumns and AddLayoutSharingItems.

    // Hints
    // Shows the web hint of the header or cell under the mouse (DxDBGridHooks().ShowWebHint).
    void HintMouseMove(const TdxTreeListHitInfo &hit);

    // Hooks
    void MouseMove(const TdxTreeListHitInfo &hit) override;
    void MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) override;
    bool CanCustomizeBand(int band) override;
    void HeaderDroppedFromList() override;
    bool SetEditedText(TdxTreeListNode *node, int column, const QString &text) override;
    // An editor left as it opened on the cell stores nothing, whatever form its text takes.
    bool PostEditor() override;
    // The changed base's state; in state 2 a stored edit does not refresh the data set.
    int GridState = 0;

    // Loading
    using TOnLoadGrid = std::function<void(QObject *sender, bool &handled)>;
    using TOverrideSelect = std::function<void(QObject *sender, const Variant &uid, int elementType,
                                               int level, int bits, Variant &treeNode)>;
    using TOverrideSelectEx =
        std::function<void(QObject *sender, const Variant &uid, int elementType, int level, int bits,
                           TdxTreeListNode *newNode, Variant &treeNode)>;
    using TOverrideDataFieldLoad =
        std::function<void(QObject *sender, TdxTreeListColumn *column, int dftype, QStringList &items)>;
    using TOverrideLoadGrid = std::function<void(QObject *sender, const Variant &resultSet)>;
    TNotifyEvent OnBeforeLoadGrid;
    TOnLoadGrid OnLoadGrid;
    TNotifyEvent OnFinishLoadGrid;
    TNotifyEvent OnAfterLoadGrid;
    TOverrideSelect OverrideSelect;
    TOverrideSelectEx OverrideSelectEx;
    TOverrideDataFieldLoad OverrideDataFieldLoad;
    TOverrideLoadGrid OverrideLoadGrid;

    virtual void LoadGrid(IQelControllerNodeData *parentNode, bool keepRichText, bool reloadLayout);
    Variant SelectResultSet(const Variant &uid, int elementType, int level);
    // The trace lines of a load go to DxDBGridHooks().Trace.

    // The filter drop-down (QelDxDBGridFilterDropDown.h): the column's distinct values with captions
    // by column kind, the empty value first, the current filter's values ticked, sized to fit below
    // the header.
    void FilterButtonClick(int column) override;
    virtual void DropDownColumnFilter(int columnIndex);
    // The entries of the column's drop-down in list order (a std::vector<TdxPopupCheckList::Item>,
    // defined with the drop-down); Data holds the list of values an entry stands for.
    inline auto ColumnFilterItems(int column);
    using TFilterDropDownPlacement = TQelDxDBGridFilterDropDownPlacement;
    // Where the drop-down goes under the column's header for the entries it holds now.
    TFilterDropDownPlacement FilterDropDownPlacement(int column);
    // The header rectangle the drop-down hangs from: the column's header, or its group-panel box.
    QRect FilterHeaderRect(int column) const;

    // Run-time columns (QelDxDBGridRunTimeColumns.h): dynamic columns from the result set's column
    // names, attribute columns from the attribute texts of AttributesField and AttributesFieldEx, and
    // a per-value column for each value met in a multi-value column. Each comes with a string field
    // of its own.
    using TOnGetBandInfo =
        std::function<void(QObject *sender, const QString &key, QString &bandName, QString &bandCaption)>;
    using TOnGetColInfo = std::function<void(QObject *sender, const QString &key, QString &colName)>;
    using TOnAddNewColumn = std::function<void(QObject *sender, TQelGridMultyColumn *column,
                                               TQelGridNewColumn *newColumn, TField *field)>;
    TOnGetBandInfo OnGetBandInfo;
    TOnGetColInfo OnGetColInfo;
    TOnAddNewColumn OnAddNewColumn;
    void BuildDynamicColumns(const Variant &resultSet);
    using TQelPerValue = TQelDxDBGridPerValue;
    // The per-value columns of the multi-value columns, in the order their values were met.
    const std::vector<TQelPerValue> &PerValues() const;

    // Names from the server. A column or field name belongs to the origin that took it first; a
    // name that breaks the name rules or is taken makes no column, field or band. Each refused name
    // is traced once and counted in the load.
    int RefusedNameCount = 0;
    TQelNameOrigin ColumnOrigin(const TdxTreeListColumn *column) const;
    TQelNameOrigin FieldOrigin(const QString &fieldName) const;
    void SetNameOrigin(TdxTreeListColumn *column, const QString &fieldName, TQelNameOrigin origin);
    // Whether origin may use the server name serverName for a column columnName and a field
    // fieldName (either may be empty). A calculated definition may take over only a calculated column.
    bool ClaimNames(TQelNameOrigin origin, const QString &serverName, const QString &columnName,
                    const QString &fieldName);

protected:
    void CanEditNode(TdxTreeListNode *node, bool &allow) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TQelDxDBGridLoad;
    void readAttributeColumnLayouts(const QString &fileName, const QString &section);

    std::unique_ptr<TQelDxDBGridRunTimeColumns> m_runTime;
    std::unique_ptr<TQelDxDBGridGroups> m_groups;
    std::unique_ptr<TQelDxDBGridFilterDropDown> m_filterDropDown;
    std::unique_ptr<TQelDxDBGridLoad> m_load;
    std::unique_ptr<TdxfExpressionExplorer> m_evaluator;
    QMenu *m_headerMenu = nullptr;
    QMenu *m_groupMenu = nullptr;
    int m_groupTarget = -1;

    // ---------------------------------------------------------------- group rows and summaries
    // (QelDxDBGridGroups.h)
public:
    // One summarised column of RefreshSummaries.
    using TSummaryData = TQelDxDBGridSummaryData;
    // The footer summaries of the currency, numeric and date columns over the leaf rows, one pass,
    // into each column's SummaryFooterText. The grid runs it after a load, a summary choice and a
    // filter change, and before the footer shows texts of rows changed since.
    void RefreshSummaries();
    void RefreshGroupSummaries() { RefreshSummaries(); }
    // How many times the summaries were worked out.
    int SummaryPasses() const;
    // The header menu's summary item of that component name was chosen for the remembered column.
    void SummaryItemChosen(const QString &itemName);
    // A caption with the suffix of a summary type ("Max", "Min", "Avg", "Sum").
    static QString SummaryCaption(const QString &captionProper, TdxDBGridSummaryType type);

    bool GroupRowHasValue(int column) override;
    QString GetGroupRowText(int column, TdxTreeListNode *groupNode) override;
    bool CanEditGroupRow(TdxTreeListNode *groupNode, int column) override;
    bool SetGroupRowEditedText(TdxTreeListNode *groupNode, int column, const QString &text) override;
    QString GetFooterText(int column) override;
    void GridRowsChanged() override;
    void FilterChangedStep() override;
    void LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column) override;
    void SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column) override;

    // ---------------------------------------------------------------- calculated columns, design
    // information (QelDxDBGridCalc.cpp, QelDxDBGridDesignInfo.cpp)
public:
    // Calculated columns: the definition file, the columns every load makes from it, the
    // "Calculated Columns" dialog and the evaluator's variables. A load evaluates their cells after
    // the other columns of a row.
    bool DesignTime = false;
    // Empty while designing or without a usable LayoutFileName.
    QString GetCalculatedColumnsFile() const;
    // The formula names of the columns as the last load or dialog listed them (QelFormulaName, else
    // the key), sorted without regard to case.
    QStringList FormulaFieldNames() const;
    void CreateCalculatedColumns();
    void EditCalculatedColumns();
    // The value of a formula name for the row being transferred: its column's key read from the row
    // as a server number; 0 for a listed column without a key; none for a name not listed.
    std::optional<double> FormulaVariable(const QString &name);
    // Whether a column was made from a definition (only such a column is replaced by one).
    bool IsDefinitionColumn(const TdxTreeListColumn *column) const;
    // Definitions whose name could not be used (bad characters, taken by a column or field of
    // another origin); each also gives a trace.
    int RefusedCalculatedColumns = 0;
    // Makes the grid known to the design-information export (kind 1); every grid calls it when made.
    static void RegisterPivotDesignInfo();

private:
    struct TCalcState;
    TCalcState &calc();
    TdxTreeListColumn *applyCalculatedColumn(const QString &section, int kind, const QString &caption,
                                             const QString &formula, bool fromDialog);
    void collectFormulaNames();
    void prepareCalculatedCells();
    void evaluateCalculatedCells(const Variant &row);
    std::shared_ptr<TCalcState> m_calc;
};
