// The pivot data grid as a component: its set-up, help keys, layout reading and the hooks of the
// grid base it overrides.
#include "columns/pivotgrid/QelDxDBGrid.h"

#include "columns/pivotgrid/QelDxDBGridFilterDropDown.h"
#include "columns/pivotgrid/QelDxDBGridGroups.h"
#include "columns/pivotgrid/QelDxDBGridLoad.h"
#include "columns/pivotgrid/QelDxDBGridRunTimeColumns.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "platform/base/IniFile.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "platform/window/Translation.h"
#include "ui/QelWebHint.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <algorithm>

// Sets up the pivot grid and wraps its own steps around those of the platform grid. Run-time
// columns, group rows, the filter list and loading belong to helper objects that are given this
// grid; the overrides here mostly call the base method and add a step before or after it. Reading
// a layout hides the attribute columns, makes the layout's bands, lets the base read the file and
// then settles which attribute columns and bands show. A stored edit may rebuild the rows, so the
// edited row is remembered by record id and looked up again before the update event fires.
TQelDxDBGrid::TQelDxDBGrid(QWidget *parent)
    : TdxDBGrid(parent), m_runTime(std::make_unique<TQelDxDBGridRunTimeColumns>(*this)),
      m_groups(std::make_unique<TQelDxDBGridGroups>(*this)),
      m_filterDropDown(std::make_unique<TQelDxDBGridFilterDropDown>(*this)),
      m_load(std::make_unique<TQelDxDBGridLoad>(*this)),
      m_evaluator(std::make_unique<TdxfExpressionExplorer>())
{
    // A function static is initialised once, so the first grid made does the registration and
    // later grids skip it; the comma expression only supplies a bool for the static to hold.
    static const bool describable = (RegisterPivotDesignInfo(), true);
    Q_UNUSED(describable);
    SetDefaultLayout(false);
    SetShowGroupPanel(true);
    LookAndFeel = lfFlat;
    SetGridOptions({egoColumnSizing, egoColumnMoving, egoEditing, egoTabThrough, egoMultiSelect,
                    egoConfirmDelete, egoCanNavigation, egoCancelOnExit, egoLoadAllRecords,
                    egoDrawEndEllipsis, egoShowHourGlass, egoIndicator, egoResetColumnFocus,
                    egoHideFocusRect});
    SetOptionsEx({egoUseBitmap, egoBandHeaderWidth, egoBandSizing, egoBandMoving, egoVertThrough,
                  egoEnterShowEditor, egoDragScroll, egoRowSizing, egoAutoSort, egoMultiSort, egoAnsiSort,
                  egoAutoSearch});
    PaintStyle = psOutlook;
    FixedBandLineColor = QColor::fromRgb(0xC0, 0xC0, 0xC0); // 12632256

    m_groupMenu = new QMenu(this);
    m_groupMenu->setObjectName(QStringLiteral("TreeFGroupConMenu"));
    // The tag is captured by value, so one handler serves both items: 1 reaches
    // GroupPanelItemChosen as expand, 0 as collapse.
    const auto addGroupItem = [this](const char *name, const char *caption, int tag, const char *bitmap) {
        const QString key = QString::fromLatin1(caption);
        QAction *item = m_groupMenu->addAction(TranslateText(key));
        item->setObjectName(QString::fromLatin1(name));
        item->setData(tag);
        item->setProperty("bitmap", QString::fromLatin1(bitmap));
        connect(item, &QAction::triggered, this, [this, tag] { GroupPanelItemChosen(tag); });
    };
    addGroupItem("ExpandHere", "Expand to here", 1, "QVNEXPAND");
    addGroupItem("CollapseHere", "Collapse to here", 0, "QVNCOLLAPSE");

    // The Create button of the customize form asks for the new band's caption.
    AskBandCaption = [](QString &caption) {
        const auto tr = [](const char *text) {
            const QString key = QString::fromLatin1(text);
            return TranslateText(key);
        };
        return QVNDialogs::InputQuery(tr("Create Band"), tr("Input band name:"), caption);
    };

    // The panel's events go to the panel itself, so the grid sees them only as an event filter on
    // it.
    if (GroupPanel())
        GroupPanel()->installEventFilter(this);
}

TQelDxDBGrid::~TQelDxDBGrid()
{
    if (FilterPopup())
        FilterPopup()->OnClosed = nullptr; // the platform part closes it after this part is gone
    // The hint is reached through a global and may not exist; it is told while this grid's pointer
    // is still good.
    if (TheWebHint)
        TheWebHint->ControlRemoved(this);
}

void TQelDxDBGrid::DoMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQelDxDBGrid::DoMouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQelDxDBGrid::enterEvent(QEnterEvent *event)
{
    TdxDBGrid::enterEvent(event);
    DoMouseEnter();
}

void TQelDxDBGrid::leaveEvent(QEvent *event)
{
    TdxDBGrid::leaveEvent(event);
    // A leave event carries no position, so the cursor is asked for, through the hook when one is
    // set, and turned into grid coordinates.
    m_filterDropDown->CloseFilterDropDownOutside(
        mapFromGlobal(WebHintHooks().CursorPos ? WebHintHooks().CursorPos() : QCursor::pos()));
    DoMouseLeave();
}

QString TQelDxDBGrid::ParserFieldValue(const QString &fieldName) const
{
    TMemoryDataSet *data = DataSet();
    TField *field = data ? data->FindField(fieldName) : nullptr;
    return field ? field->AsString() : QString();
}

// ---------------------------------------------------------------- help keys

QString TQelDxDBGrid::WebHelpKeyAt(const QPoint &pos) const
{
    const TdxTreeListHitInfo hit = GetHitInfo(pos);
    // The column index is range-checked once for the cases below that turn it into a column.
    const bool columnOk = hit.column >= 0 && hit.column < ColumnCount();
    QString item;
    switch (hit.hitType) {
    case htColumn:
    case htColumnEdge:
    case htFilterButton:
        if (columnOk)
            item = Columns(hit.column)->Name();
        break;
    case htBand:
    case htBandEdge:
        if (hit.band >= 0 && hit.band < BandCount()) {
            item = Bands(hit.band)->Name();
            // The slash separates the parts of a key, so one inside a band name becomes a dash:
            // "P/L @ Risk" gives "P-LAtRisk".
            item.remove(QLatin1Char(' '));
            item.replace(QLatin1Char('/'), QLatin1Char('-'));
            item.replace(QLatin1Char('@'), QStringLiteral("At"));
        }
        break;
    case htLabel:
        if (columnOk && hit.node)
            item = Columns(hit.column)->Name() + QLatin1Char('/') + hit.node->Strings(hit.column);
        break;
    default:
        break;
    }
    // Without an item the result stays empty instead of a bare prefix. Otherwise prefix "Orders"
    // and column "colPrice" give "Orders/colPrice", with the object name standing in for an empty
    // prefix.
    if (item.isEmpty())
        return item;
    return (QelWebPrefix.isEmpty() ? objectName() : QelWebPrefix) + QLatin1Char('/') + item;
}

QString TQelDxDBGrid::GetWebHelpKey() const
{
    if (!isVisible())
        return {};
    QPoint pos = mapFromGlobal(WebHintHooks().CursorPos ? WebHintHooks().CursorPos() : QCursor::pos());
    // In a right-to-left layout the point is mirrored before the hit test: in a grid 200 wide, x
    // 10 becomes 189.
    if (layoutDirection() == Qt::RightToLeft)
        pos.setX(width() - 1 - pos.x());
    return WebHelpKeyAt(pos);
}

// ---------------------------------------------------------------- layouts

bool TQelDxDBGrid::IsDefaultLayoutCurrent() const
{
    const QString name = QStringLiteral("Default Layout");
    // LayoutName is compared with the translated caption, so the test holds only while the name is
    // in the current language.
    return LayoutName == TranslateText(name);
}

void TQelDxDBGrid::GetGlobalLayoutFolder(QString &name)
{
    name = GetSettingsFolderName();
}

void TQelDxDBGrid::GetLocalLayoutFolder(QString &name)
{
    name = GetLocalSettingsFolderName();
}

bool TQelDxDBGrid::IsLocalLayout()
{
    return CallTreeListHook(this, 0, 0) == 0;
}

namespace
{
// "colAtt_Name" + rest gives the band "ATTRIBUTES" + characters 12 to 43; "colAtt_Val" + rest the
// characters 11 to 42.
QString attributeBandName(const QString &columnName)
{
    // The prefixes are 11 and 10 characters long, so mid starts right after them and a name column
    // and its value column meet in one band: "colAtt_Name5" and "colAtt_Val5" both give
    // "ATTRIBUTES5".
    if (columnName.startsWith(QStringLiteral("colAtt_Name")))
        return QStringLiteral("ATTRIBUTES") + columnName.mid(11, 32);
    if (columnName.startsWith(QStringLiteral("colAtt_Val")))
        return QStringLiteral("ATTRIBUTES") + columnName.mid(10, 32);
    return {};
}
} // namespace

void TQelDxDBGrid::LoadFromIniFile(const QString &fileName)
{
    // Attribute columns start hidden, so one found visible further down was shown by a later step.
    // The list holds guarded pointers: a column deleted since the load reads as null and is
    // skipped.
    for (const auto &column : AttributeColumns)
        if (column)
            column->SetVisible(false);
    const QString section = LayoutSectionPath();
    {
        // The inner block ends this reader's life before the base opens the same file by name.
        TIniFile ini(fileName);
        CreateBandsFromLayout(ini, section);
    }
    TdxDBGrid::LoadFromIniFile(fileName);

    ShowSummaryFooter = true;
    ApplyGroupExpandLevel();
    if (OnAfterLoadLayoutIniFile)
        OnAfterLoadLayoutIniFile(this);

    // The default layout shows the attribute columns and bands whatever the file said, and leaves
    // before unused bands are hidden and per-column sections are read.
    if (IsDefaultLayoutCurrent()) {
        for (const auto &column : AttributeColumns)
            if (column)
                column->SetVisible(true);
        for (TdxTreeListBand *band : AttributeBands)
            band->SetVisible(true);
        return;
    }
    std::vector<TdxTreeListBand *> used;
    for (const auto &column : AttributeColumns) {
        if (!column || !column->Visible())
            continue;
        // A band counts as used when a visible attribute column sits in it. A column whose band
        // index is out of range is matched through the band name derived from its own name.
        const int index = column->BandIndex();
        TdxTreeListBand *band = index >= 0 && index < BandCount() ? Bands(index) : nullptr;
        if (!band)
            band = FindBandByName(attributeBandName(column->Name()));
        if (band)
            used.push_back(band);
    }
    // Only bands made for attributes are hidden here; the grid's other bands keep the state the
    // layout gave them.
    for (TdxTreeListBand *band : AttributeBands)
        if (std::find(used.begin(), used.end(), band) == used.end())
            band->SetVisible(false);
    readAttributeColumnLayouts(fileName, section);
}

// Reads each attribute value column's layout from the section of its own name or, when there is
// none, from the name cut at its type suffix: "colAtt_Val5_text" falls back to "colAtt_Val5". A
// column with neither section keeps what it has.
void TQelDxDBGrid::readAttributeColumnLayouts(const QString &fileName, const QString &section)
{
    static const char *const suffixes[] = {"_none", "_text", "_date", "_numeric", "_risk_toll", "_risk_app"};
    TIniFile ini(fileName);
    for (const auto &column : AttributeColumns) {
        if (!column || !column->Name().contains(QStringLiteral("Att_Val")))
            continue;
        QString name = section + QStringLiteral("\\Columns\\") + column->Name();
        if (!ini.SectionExists(name)) {
            int cut = -1;
            for (const char *suffix : suffixes) {
                // Each suffix is tried and the earliest match wins, so the order of the suffix
                // list does not matter.
                const int at = name.indexOf(QString::fromLatin1(suffix));
                if (at >= 0 && (cut < 0 || at < cut))
                    cut = at;
            }
            if (cut < 0)
                continue;
            name.truncate(cut);
            if (!ini.SectionExists(name))
                continue;
        }
        LoadColumnFromIni(ini, name, column);
    }
}

// ---------------------------------------------------------------- overridden hooks

void TQelDxDBGrid::CanEditNode(TdxTreeListNode *node, bool &allow)
{
    TdxDBGrid::CanEditNode(node, allow);
    // The base decides first and Editable can only narrow the answer; it never allows a node the
    // base refused.
    allow = allow && Editable;
}

bool TQelDxDBGrid::CanCustomizeBand(int band)
{
    // Only a hidden band that does not forbid customizing qualifies; band must be a valid index.
    return !BandVisible(band) && !Bands(band)->DisableCustomizing;
}

void TQelDxDBGrid::HeaderDroppedFromList()
{
    TdxDBGrid::HeaderDroppedFromList();
    UpdateFilterStates(true);
    RefreshRows();
}

bool TQelDxDBGrid::PostEditor()
{
    TdxInplaceEdit *editor = InplaceEditor();
    TdxTreeListNode *node = FocusedNode();
    const int column = FocusedColumn();
    if (editor && node && column >= 0 && column < ColumnCount()) {
        // The text a fresh editor of the column shows for the cell is what this one opened with.
        if (const std::unique_ptr<TdxInplaceEdit> opened = Columns(column)->CreateInplaceEdit(nullptr)) {
            // An editor may show a cell in another form than the node holds, say "5.00" for "5",
            // so the cell text goes through a second editor before the comparison. Comparing with
            // the raw text would store an edit nobody made.
            opened->SetText(node->Strings(column));
            if (opened->Text() == editor->Text()) {
                // Closing the editor and returning true reports success although nothing was
                // stored, so SetEditedText and its event are not run from here.
                HideEditor();
                return true;
            }
        }
    }
    return TdxDBGrid::PostEditor();
}

bool TQelDxDBGrid::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    const int record = RecordIndexOf(node);
    // The record id is taken before the base stores the text, because the node pointer may not
    // survive the refresh; 0 stands for no record.
    int recId = record >= 0 && DataSet() ? DataSet()->RecIdOf(record) : 0;
    // A group row's edit rebuilds the rows: the row is found again through one of its records.
    const int groupLevel = GroupColumnOf(node) >= 0 ? node->Level() : -1;
    if (groupLevel >= 0)
        ForEachGroupDataRow(node, [&](TdxTreeListNode *row) {
            // Only the first data row with a record sets the id; the rows after it find it already
            // set.
            if (recId == 0 && RecordIndexOf(row) >= 0)
                recId = DataSet()->RecIdOf(RecordIndexOf(row));
        });
    // A refused text ends here, with no refresh and no update event.
    if (!TdxDBGrid::SetEditedText(node, column, text))
        return false;
    if (GridState != 2) {
        RefreshRows();
        ApplyPendingRefresh();
    }
    if (GridState != 2 || groupLevel >= 0) {
        // The search starts at the record's row and climbs to the level the group had: from a row
        // at level 2 to a group at level 0 takes two steps. The node can end up null, and
        // OnUpdateEx is then called with null.
        node = NodeOfRecId(recId);
        while (node && groupLevel >= 0 && node->Level() > groupLevel)
            node = node->Parent();
    }
    if (OnUpdateEx)
        OnUpdateEx(this, node, column, text);
    return true;
}
