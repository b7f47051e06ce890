// The tree list's side of the column filter: the row test, the status text and the layout file section.
#include "columns/typed/QelColumns.h"

#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelPercentColumns.h"
#include "core/QelBusyCursor.h"
#include "core/QelNumberTexts.h"
#include "platform/base/IniFile.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/filter/QelTreeFilterPopupListBox.h"
#include "treelist/filter/QelTreeListFilterState.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace
{

// Loading, saving and erasing all go through this one name. The section holds two keys, the
// criteria text and the number of criteria, and renaming it would leave the filters of existing
// layout files unread.
const QString FilterSection = QStringLiteral("FILTER_INFO");

} // namespace

QString TQelTreeList::FilterRowText(TdxTreeListNode *node, int columnIndex)
{
    return FilterCellText(node, columnIndex);
}

// Looks up the column and its value rules for a single cell. Row tests that already know both call
// filterCellText directly and save the cast per row. The column has to exist, because it is
// dereferenced without a check.
QString TQelTreeList::FilterCellText(TdxTreeListNode *node, int columnIndex, QString *value)
{
    TdxTreeListColumn *column = Columns(columnIndex);
    return filterCellText(node, columnIndex, column, dynamic_cast<const IQelColumnValues *>(column), value);
}

// Builds the text in stages, each working on the result of the one before: stored text, upper case
// if the filter ignores case, the column's value rules, the drawing events, and last the
// replacement of a blank text. A stored "Abc" in a plain column of a case-insensitive filter gives
// the text "ABC" and the value "Abc".
QString TQelTreeList::filterCellText(TdxTreeListNode *node, int columnIndex, TdxTreeListColumn *column,
                                     const IQelColumnValues *values, QString *value)
{
    const QString stored = node->Strings(columnIndex);
    QString text = Filter.CaseInsensitive() ? stored.toUpper() : stored;
    QString val = stored;
    if (values)
        values->FilterTexts(node, stored, text, val);
    // The drawing events may rewrite the text, as they do on the screen; there is no canvas.
    if (column->OnCustomDrawCell || OnCustomDrawCell) {
        // The handlers take a painter by reference, so one must exist, but it is never begun on a
        // device and nothing can be drawn with it. Handlers are called here only for the text they
        // leave behind.
        static QPainter noCanvas;
        const QRect noRect;
        QFont font;
        QColor colour, fontColour;
        Qt::Alignment alignment = column->Alignment;
        bool done = false;
        if (column->OnCustomDrawCell)
            column->OnCustomDrawCell(column, noCanvas, noRect, node, false, false, text, colour, font,
                                     fontColour, alignment, done);
        // Runs after the column's own handler whatever that one put in done, and sees the text it
        // left. When both rewrite the text, the tree list's result stands.
        if (OnCustomDrawCell)
            OnCustomDrawCell(this, noCanvas, noRect, node, columnIndex, false, false, text, colour, font,
                             alignment, done);
    }
    // Blank cells share one entry, so a cell of two spaces and an empty one both become "(None)"
    // with an empty value. During a load the translation fetched at its start is used instead of
    // one lookup per cell.
    if (FilterTextIsBlank(text)) {
        text = m_filterState->Loading ? m_filterState->NoneText : TranslateText(QStringLiteral("(None)"));
        val.clear();
    }
    if (value)
        *value = val;
    return text;
}

// The criteria are joined by AND: the first one that fails rejects the row, and with no criteria
// each row passes. A missing node passes, while a criterion whose column index is out of range
// rejects any real node.
bool TQelTreeList::NodePassesFilter(const Variant &, TdxTreeListNode *node)
{
    if (!node)
        return true;
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const TPQelTreeFilterContent &c = *FilterValues.At(i).Content;
        if (c.ColumnIndex < 0 || c.ColumnIndex >= ColumnCount())
            return false;
        TdxTreeListColumn *column = Columns(c.ColumnIndex);
        // During a load the rules come from the prepared entry, even if that entry says the column
        // has none. Outside a load, or if the column is no longer the prepared one, they are
        // looked up again for this row.
        const TQelFilterLoadColumn *known = filterLoadColumn(i, column);
        const IQelColumnValues *values =
            known ? known->Values : dynamic_cast<const IQelColumnValues *>(column);
        if (!c.Matches(filterCellText(node, c.ColumnIndex, column, values, nullptr)))
            return false;
    }
    return true;
}

// Takes a snapshot of the criteria's columns so that the row tests need no lookups. False means a
// load is already running and the snapshot belongs to it; endFilterLoad clears without asking, so
// a caller that got false must not call it.
bool TQelTreeList::beginFilterLoad()
{
    TQelTreeListFilterState &state = *m_filterState;
    if (state.Loading)
        return false;
    state.LoadColumns.clear();
    state.ReadsServerRows = FilterReadsServerRows();
    // Starts from whether server rows are tested at all and is then narrowed by each criterion. A
    // single criterion on a column without typed information or value rules makes it false for the
    // whole load.
    state.ServerTestIsFinal = state.ReadsServerRows;
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const int index = FilterValues.At(i).Content->ColumnIndex;
        TQelFilterLoadColumn known;
        if (index >= 0 && index < ColumnCount()) {
            known.Column = Columns(index);
            known.Values = dynamic_cast<IQelColumnValues *>(known.Column);
            if (const TQelSecuredColumnInfo *info = columnInfo(known.Column)) {
                known.Typed = true;
                known.Key = info->Key;
            }
            known.Group = IsGroupColumn(index);
        }
        // Only a cell the load sets from the server row is the text the server row test compared.
        state.ServerTestIsFinal = state.ServerTestIsFinal && known.Typed && known.Values;
        // An entry is added even when the column index is out of range, because filterLoadColumn
        // finds entries by the criterion's position. Skipping one would shift the later criteria
        // onto the wrong columns.
        state.LoadColumns.push_back(std::move(known));
    }
    state.NoneText = TranslateText(QStringLiteral("(None)"));
    state.Loading = true;
    return true;
}

// The entries hold plain column pointers, so they are dropped with the load and cannot outlast a
// column removed later. NoneText may stay, as it is read only while Loading is set.
void TQelTreeList::endFilterLoad()
{
    TQelTreeListFilterState &state = *m_filterState;
    state.Loading = false;
    state.LoadColumns.clear();
    state.ReadsServerRows = state.ServerTestIsFinal = false;
}

// Null tells the caller to look up the rules itself. That happens outside a load, for a position
// beyond the snapshot, and when the column now at that index is not the one recorded.
const TQelFilterLoadColumn *TQelTreeList::filterLoadColumn(int criterion,
                                                           const TdxTreeListColumn *column) const
{
    const TQelTreeListFilterState &state = *m_filterState;
    if (!state.Loading || criterion < 0 || criterion >= int(state.LoadColumns.size()))
        return nullptr;
    const TQelFilterLoadColumn &known = state.LoadColumns[size_t(criterion)];
    return known.Column == column ? &known : nullptr;
}

void TQelTreeList::ResetFilter()
{
    if (!Filter.Active())
        return;
    // State 1 marks a filterable column without a criterion and 2 one that has a criterion.
    // Columns with their filter disabled keep whatever state they had.
    for (int i = 0; i < ColumnCount(); ++i)
        if (!Columns(i)->DisableFilter())
            Columns(i)->FilterState = 1;
    FilterValues.Clear();
}

// Adds the stored criteria to those already present and does not clear them first, so a caller
// that wants only the file's criteria resets beforehand. An empty file name counts as success.
bool TQelTreeList::LoadFilterFromFile(const QString &fileName, QString *error)
{
    if (fileName.isEmpty())
        return true;
    const TIniFile ini(fileName);
    const int stored = ini.ReadInteger(FilterSection, QStringLiteral("FilterCriteriaCount"), 0);
    QString text = ini.ReadString(FilterSection, QStringLiteral("Filter"), QString());
    if (!text.isEmpty()) {
        // The criteria text has line breaks but an ini value is a single line, so they are stored
        // as "$$". Here "a$$b" becomes two lines again; SaveFilterToFile does the reverse.
        text.replace(QStringLiteral("$$"), QStringLiteral("\r\n"));
        // Parsing goes into a separate set, so a text that cannot be read leaves the current
        // criteria as they were. The case setting is copied first so that both sets treat texts
        // alike.
        TQelTreeFilterValues read;
        read.CaseInsensitive = FilterValues.CaseInsensitive;
        if (!TQelFilterWrapper::ReadFilter(text, stored, read, error))
            return false;
        // Keeps the count written in the file, not the number taken over. If the file has three
        // criteria and one names column 12 of a ten-column list, this is 3 although only two are
        // passed on.
        FilterValues.StoredCount = stored;
        for (int i = 0; i < read.Count(); ++i) {
            const auto &e = read.At(i);
            if (e.Content->ColumnIndex < 0 || e.Content->ColumnIndex >= ColumnCount())
                continue;
            FilterValues.Add(e.Key, e.Content->Text, e.Content->Values, e.Content->ColumnIndex,
                             e.Content->ColumnName);
        }
    }
    FlagFilteredColumns();
    return true;
}

// Without criteria the file is left untouched, which also leaves an old section in place;
// SaveToIniFile is the one that erases it.
void TQelTreeList::SaveFilterToFile(const QString &fileName)
{
    if (FilterValues.IsEmpty() || fileName.isEmpty())
        return;
    TIniFile ini(fileName);
    QString text = TQelFilterWrapper::WriteFilter(FilterValues);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("$$"));
    ini.WriteString(FilterSection, QStringLiteral("Filter"), text);
    ini.WriteInteger(FilterSection, QStringLiteral("FilterCriteriaCount"), FilterValues.Count());
    ini.UpdateFile();
}

// Matches by the column's object name, not by index, and skips criteria without a name. It only
// ever sets state 2, so stale marks have to be reset beforehand, as UpdateFilterStates does.
void TQelTreeList::FlagFilteredColumns()
{
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const QString &name = FilterValues.At(i).Content->ColumnName;
        for (int c = 0; c < ColumnCount(); ++c)
            if (!name.isEmpty() && Columns(c)->objectName() == name)
                Columns(c)->FilterState = 2;
    }
}

bool TQelTreeList::FilterIsEmpty()
{
    return FilterValues.IsEmpty();
}

quint8 TQelTreeList::GetFilterButtonState(int column)
{
    if (column < 0 || column >= ColumnCount() || Columns(column)->DisableFilter() || !Filter.Active())
        return 0;
    return Columns(column)->FilterState;
}

bool TQelTreeList::IsFilterActive()
{
    return Filter.Active();
}

// Two criteria read, for example, "(Status = Open or Closed) AND (Owner Is Null)". The null form
// is used only when "(None)" is the criterion's whole text; ticked together with other texts it
// appears in the "=" form.
void TQelTreeList::GetStatusBarText(QString &text)
{
    text.clear();
    const QString none = TranslateText(QStringLiteral("(None)"));
    for (int i = 0; i < FilterValues.Count(); ++i) {
        const TPQelTreeFilterContent &c = *FilterValues.At(i).Content;
        const QString caption =
            c.ColumnIndex >= 0 && c.ColumnIndex < ColumnCount() ? Columns(c.ColumnIndex)->Caption : QString();
        if (i > 0)
            text += TranslateText(QStringLiteral(" AND "));
        if (c.Text == none)
            text += QStringLiteral("(") + caption + TranslateText(QStringLiteral(" Is Null")) +
                    QStringLiteral(")");
        else
            text += QStringLiteral("(") + caption + QStringLiteral(" = ") + c.Text + QStringLiteral(")");
    }
}

void TQelTreeList::GetStatusButtonHint(QString &text)
{
    text = TranslateText(QStringLiteral("Clear Filter"));
}

bool TQelTreeList::StatusBarVisible()
{
    return ShowQelRowCount || (!FilterValues.IsEmpty() && Filter.Active());
}

// A bar that is visible only for the row count gets no button, since there is no filter to clear.
bool TQelTreeList::StatusBarHasButton()
{
    return StatusBarVisible() && !FilterValues.IsEmpty() && Filter.Active();
}

void TQelTreeList::RefreshFromCache()
{
    const bool wasFromCache = LoadFromCache;
    LoadFromCache = true;
    // The guard puts the earlier value back on any way out, an exception included, so a call made
    // while LoadFromCache was already set leaves it set.
    const auto restore = qScopeGuard([&] { LoadFromCache = wasFromCache; });
    Refresh(RootNodeData.get());
}

void TQelTreeList::StatusButtonClick(bool reload, const QString &fileName)
{
    if (!Filter.Active() || Filter.DisableFilter)
        return;
    ResetFilter();
    RemoveGroupColumn(-1);
    SetLayoutModified(true);
    // Has to follow ResetFilter, because loading adds to the existing criteria. The refresh comes
    // last so that the rows are tested against the final set.
    if (reload)
        LoadFilterFromFile(fileName);
    RefreshFromCache();
}

void TQelTreeList::FilterButtonClick(int column)
{
    if (Filter.DisableFilter || !TopNode() || column < 0 || column >= ColumnCount() ||
        ColumnHeaderRect(column).isEmpty())
        return;
    FillFilterList(column, true);
}

// Fills the drop-down with the column's texts and, with show set, places and opens it. The window
// is created on first use and reused for later columns, so column, palette, font and items are set
// anew on each call.
void TQelTreeList::FillFilterList(int column, bool show)
{
    if (column < 0 || column >= ColumnCount())
        return;
    if (!FilterDropDown) {
        FilterDropDown = new TQelTreeFilterPopupListBox(this);
        FilterDropDown->OnAccept = [this](TQelTreeFilterPopupListBox *) { ApplyFilterDropDown(); };
    }
    FilterDropDown->hide();
    FilterDropDown->Column = column;
    FilterDropDown->setPalette(palette());
    QFont listFont = font();
    if (!TGUISettings::FontName.isEmpty())
        listFont.setFamily(TGUISettings::FontName);
    FilterDropDown->setFont(listFont);

    // Distinct texts (exact comparison) of the first level, or of the children of a custom first row.
    const QString none = TranslateText(QStringLiteral("(None)"));
    bool hasNone = false;
    std::vector<TdxPopupCheckList::Item> items;
    QSet<QString> seen;
    TdxTreeListNode *first = TopNode();
    std::vector<TdxTreeListNode *> scanned;
    if (first) {
        const quint16 type = GetNodeType(first);
        if (type == pmeCUSTOM || type == pmeNONE) {
            for (int i = 0; i < first->Count(); ++i)
                scanned.push_back(first->Items(i));
        } else {
            for (int i = 0; i < Count(); ++i)
                scanned.push_back(Items(i));
        }
    }
    for (TdxTreeListNode *node : scanned) {
        QString value;
        // This is the text NodePassesFilter compares as well, so a ticked entry matches the rows
        // it was collected from. When several rows share a text, the first one supplies the value.
        const QString text = FilterCellText(node, column, &value);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        if (text == none)
            hasNone = true;
        else
            items.push_back({text, value, false});
    }
    // "(All)" first and "(None)" second stay on top; the other texts are sorted.
    std::sort(items.begin(), items.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.Text, b.Text) < 0; });
    if (hasNone)
        items.insert(items.begin(), {none, QString(), false});
    auto *typed = dynamic_cast<QelTreelistColumn *>(Columns(column));
    const bool withAll = first && !(typed && typed->HideAllInFilter);
    FilterDropDown->SetItems(items, withAll ? TranslateText(QStringLiteral("(All)")) : QString());
    if (!show)
        return;

    const QRect header = ColumnHeaderRect(column);
    TQelFilterDropDownPlacement place;
    place.header = QRect(mapToGlobal(header.topLeft()), header.size());
    place.fixedWidth = Filter.DropDownWidth;
    place.clientWidth = FilterDropDown->viewport()->width();
    // The texts are measured only when no fixed width is set. The rows must already be in the
    // list, as the loop reads them back from it.
    if (place.fixedWidth == 0) {
        const QFontMetrics metrics(FilterDropDown->font());
        for (int r = 0; r < FilterDropDown->count(); ++r)
            place.textWidth =
                std::max(place.textWidth, metrics.horizontalAdvance(FilterDropDown->item(r)->text()));
    }
    place.minWidth = FilterDropDown->MinWidth;
    place.dropDownCount = Filter.DropDownCount;
    place.rowCount = FilterDropDown->count();
    place.rowHeight = FilterDropDown->RowHeight();
    place.extraHeight = FilterDropDown->ExtraHeight();
    place.frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    QScreen *screen = QGuiApplication::screenAt(place.header.bottomLeft());
    if (!screen)
        screen = this->screen();
    // If no screen is found, a limit of 1,048,576 pixels in effect leaves the placement unbounded.
    place.screenWidth = screen ? screen->geometry().width() : 1 << 20;
    place.workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    place.rightToLeft = QGuiApplication::isRightToLeft();
    const auto placed = place.Compute();
    FilterDropDown->setHorizontalScrollBarPolicy(placed.horizontalExtent > 0 ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff);
    FilterDropDown->ShowAt(placed.geometry);
}

void TQelTreeList::ApplyFilterDropDown()
{
    TQelTreeFilterPopupListBox *box = FilterDropDown;
    if (!box || box->Column < 0 || box->Column >= ColumnCount())
        return;
    const QStringList ticked = box->TickedTexts();
    if (ticked.isEmpty())
        return; // nothing ticked: the previous criterion stays
    TdxTreeListColumn *column = Columns(box->Column);
    auto *typed = dynamic_cast<TQelColumnKeyRights *>(column);
    const QString key = typed ? typed->QelKey : QString();
    TBusyCursorScope busy;
    // The column's earlier criterion goes first, so the new ticks replace it and do not narrow it
    // further. For "(All)" nothing is added afterwards and the column ends up unfiltered.
    FilterValues.Remove(key, box->Column);
    // Both tests are needed: in a list without "(All)" the first row is an ordinary text, and
    // ticking it must not clear the filter.
    const bool all = box->HasAllItem() && box->FirstRowTicked();
    column->FilterState = all ? 1 : 2;
    if (!all)
        FilterValues.Add(key, ticked.join(QStringLiteral(" or ")), ticked, box->Column, column->objectName());
    if (all && FilterValues.IsEmpty())
        Refresh(RootNodeData.get());
    else
        RefreshFromCache();
    SetLayoutModified(true);
}

void TQelTreeList::SaveToIniFile(const QString &fileName)
{
    // The event fires on each save request, before the test for changes, so its handler also hears
    // of saves that write nothing.
    if (OnSavedToIniFile)
        OnSavedToIniFile(this, fileName);
    if (!LayoutChangedFlag)
        return; // an unchanged layout is not written
    TdxTreeList::SaveToIniFile(fileName);
    if (!FilterValues.IsEmpty()) {
        SaveFilterToFile(fileName);
        return;
    }
    // A section left from earlier criteria would bring them back on the next load.
    TIniFile ini(fileName);
    if (ini.SectionExists(FilterSection)) {
        ini.EraseSection(FilterSection);
        ini.UpdateFile();
    }
}

// With reset set, the filterable columns all end in state 1 whatever the criteria say. Otherwise
// those with a criterion are marked again from the criteria.
void TQelTreeList::UpdateFilterStates(bool reset)
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (!Columns(i)->DisableFilter())
            Columns(i)->FilterState = 1;
    if (!reset)
        FlagFilteredColumns();
}

void TQelTreeList::FreeFilter()
{
    delete FilterDropDown;
    // The null pointer makes FillFilterList build a new drop-down if one is asked for later, and
    // makes ApplyFilterDropDown return at once.
    FilterDropDown = nullptr;
    FilterValues.Clear();
}
