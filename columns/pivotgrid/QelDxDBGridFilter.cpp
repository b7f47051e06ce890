// The pivot grid's filter drop-down: the column's distinct values with captions by column kind, the
// empty-value entry, the ticks of the current filter, the size and place below the header, and closing
// it when the pointer leaves the grid.
#include "columns/pivotgrid/QelDxDBGridFilterDropDown.h"

#include "core/QelTranslateHook.h"
#include "platform/treelistbase/TreeListLeafWalk.h"
#include "ui/QelWebHint.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace
{
// Fills, places and evaluates the drop-down list that filters one pivot grid column. Opening
// collects the entries into m_opened, puts them into the list, measures and places it, and then
// shows it with m_column set. Closing comes back through the list's OnClosed, which compares the
// ticks with m_opened and hands the ticked values to the grid when a tick has changed. Escape or a
// pointer outside the grid sets m_discard first, so that this last step drops the choice. The
// grid's own members at the end forward to this helper.
QString noneCaption()
{
    return u'(' + QelTranslate(QStringLiteral("None")) + u')';
}

// Invalid, null and empty-string values count as one and share the "(None)" entry. The number 0
// and a string of blanks are ordinary values.
bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Tells the grid that Escape closed its drop-down, so the choice is dropped.
class TEscapeWatch : public QObject
{
public:
    TEscapeWatch(QObject *parent, std::function<void()> onEscape)
        : QObject(parent), m_onEscape(std::move(onEscape))
    {
        // DropDownColumnFilter looks for this name, so a list that is opened again does not get a
        // second watch.
        setObjectName(QStringLiteral("FilterEscapeWatch"));
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_onEscape();
        // The key still goes on to the list; the watch sees it first, so the mark is set before
        // the list acts on it.
        return false;
    }

private:
    std::function<void()> m_onEscape;
};
} // namespace

// Gathers the distinct values, merges them by caption and then sets the ticks. Without a data set
// or a field for the column the result is empty, and the drop-down does not open.
std::vector<TdxPopupCheckList::Item> TQelDxDBGridFilterDropDown::ColumnFilterItems(int column)
{
    std::vector<TdxPopupCheckList::Item> items;
    TMemoryDataSet *data = m_grid.DataSet();
    const TdxDBGridColumnLink *link = m_grid.ColumnLink(column);
    TField *field = data && link && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
    if (!field)
        return items;
    const int fieldIndex = field->Index();
    const QString fieldName = link->FieldName;
    const TdxDBGridFilterCriteria &criteria = m_grid.FilterCriteria();

    TdxFilterValueList list;
    list.Settings = &data->FormatSettings();
    list.CaseInsensitive = m_grid.Filter.CaseInsensitive;
    // The empty value is kept out of the value list, so that it can be placed before the sorted
    // entries.
    bool hasEmpty = false;
    const auto add = [&](const QVariant &value, const QString &caption) {
        if (isEmptyValue(value))
            hasEmpty = true;
        else
            list.Add(value, caption);
    };
    const auto addRecord = [&](int record, const QString &nodeText) {
        const QVariant value = data->RecordValue(record, fieldIndex);
        if (isEmptyValue(value) ? hasEmpty : list.Contains(value))
            return; // its caption is made once
        QString caption;
        if (m_grid.FilterValueCaption(column, value, nodeText, list, caption))
            add(value, caption);
    };
    if (m_grid.HoldsAllRecordsAsNodes()) {
        if (!criteria.Has(fieldName)) {
            // Only nodes without children give values.
            ForEachLeafNode(m_grid, [&](TdxTreeListNode *node) {
                const int record = m_grid.RecordIndexOf(node);
                if (record >= 0)
                    addRecord(record, node->Strings(column));
            });
        } else {
            // The column's own conditions hide values the user may tick again: the records that pass
            // every other condition give them.
            const auto passes = m_grid.FilterPass(column);
            for (int r = 0; r < data->RecordCount(); ++r)
                if (passes(r))
                    addRecord(r, data->RecordText(r, fieldIndex));
        }
    } else if (m_grid.OnEnumFilterValues) {
        // The handler ends the loop by clearing more; what it returns in that last call is not
        // used.
        for (;;) {
            bool more = true;
            QString caption;
            QVariant value;
            m_grid.OnEnumFilterValues(&m_grid, column, more, caption, value);
            if (!more)
                break;
            add(value, caption);
        }
    }

    // One entry per caption, under the rule the grid groups by (texts that differ only in case are
    // one with aoCaseInsensitive); an entry carries every value shown with it.
    const bool caseInsensitive = m_grid.Options().testFlag(aoCaseInsensitive);
    const auto captionKey = [caseInsensitive](const QString &caption) {
        return caseInsensitive ? caption.toUpper() : caption;
    };
    // Both lead to an index into items: byCaption from the shown text, byStored from the field's
    // text of the value. The vector values runs parallel to items.
    QHash<QString, size_t> byCaption, byStored;
    std::vector<QVariantList> values;
    // The empty entry must be index 0, because the ticks below address it by that number.
    if (hasEmpty) {
        byCaption.insert(captionKey(noneCaption()), 0);
        items.push_back({noneCaption(), {}, false});
        values.push_back({QVariant()});
    }
    for (const TdxFilterValueList::Entry &entry : list.Sorted()) {
        auto at = byCaption.constFind(captionKey(entry.Text));
        if (at == byCaption.constEnd()) {
            at = byCaption.insert(captionKey(entry.Text), items.size());
            items.push_back({entry.Text, {}, false});
            values.emplace_back();
        }
        // Values 1 and 2 that both read "Open" make one entry that carries [1, 2]; the first of
        // them in sorted order gives the entry its place and text.
        values[*at] << entry.Value;
        byStored.insert(field->TextOf(entry.Value), *at);
    }
    for (size_t i = 0; i < items.size(); ++i)
        items[i].Data = values[i];

    // Ticks: an include filter ticks what its conditions name, an exclude filter all but that.
    const auto conditions = criteria.ConditionsOn(fieldName);
    if (criteria.IsEmpty() || !criteria.Has(fieldName)) {
        for (auto &item : items)
            item.Checked = true;
        return items;
    }
    // Each entry starts at the opposite of what a condition sets. With A, B, C and a condition on
    // B, an include filter ticks only B, an exclude filter ticks A and C.
    const bool include = m_grid.IsFilterIncludeField(fieldName);
    for (auto &item : items)
        item.Checked = !include;
    for (const TdxDBGridFilterCondition *c : conditions) {
        // Stays unset when the condition names a value that has no entry; such a condition changes
        // no tick.
        std::optional<size_t> index;
        if (isEmptyValue(c->Value)) {
            if (hasEmpty)
                index = 0;
        } else if (!c->Caption.isEmpty()) {
            if (const auto at = byCaption.constFind(captionKey(c->Caption)); at != byCaption.constEnd())
                index = *at;
        } else if (const auto at = byStored.constFind(c->Value.toString()); at != byStored.constEnd()) {
            index = *at; // a condition from a stored layout carries no caption
        }
        if (index)
            items[*index].Checked = include;
    }
    return items;
}

// The result is in grid coordinates. A grouped column is measured at its box in the group panel
// when there is one; an empty result keeps the drop-down from opening.
QRect TQelDxDBGridFilterDropDown::FilterHeaderRect(int column) const
{
    if (const TdxDBGridColumnLink *link = m_grid.ColumnLink(column);
        link && link->GroupIndex() >= 0 && m_grid.GroupPanel()) {
        const std::vector<int> grouped = m_grid.GroupColumns();
        const auto at = std::find(grouped.begin(), grouped.end(), column);
        const QRect box =
            at != grouped.end() ? m_grid.GroupPanel()->BoxRect(int(at - grouped.begin())) : QRect();
        // The box is measured in the panel's coordinates and has to be moved into the grid's.
        return box.isEmpty() ? QRect()
                             : QRect(m_grid.GroupPanel()->mapTo(&m_grid, box.topLeft()), box.size());
    }
    return m_grid.ColumnHeaderRect(column);
}

// The list must be filled and have its font before this call, as row count, row height and text
// widths are read from it. Rows stays 0 when nothing can be shown.
TQelDxDBGridFilterDropDownPlacement TQelDxDBGridFilterDropDown::FilterDropDownPlacement(int column)
{
    TQelDxDBGridFilterDropDownPlacement placement;
    const QRect header = FilterHeaderRect(column);
    TdxPopupCheckList *list = m_grid.FilterDropDown();
    if (header.isEmpty() || list->count() == 0)
        return placement;
    placement.ItemHeight = std::max(list->sizeHintForRow(0), 1);
    int rows = list->count();
    // A DropDownCount of 0 or less sets no limit.
    if (m_grid.Filter.DropDownCount > 0 && m_grid.Filter.DropDownCount <= rows)
        rows = m_grid.Filter.DropDownCount;
    const int scrollBar = m_grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_grid);
    const int headerBottom = header.top() + header.height();
    // Drops rows until the list ends inside the grid. With header bottom 40, scroll bar 16, row
    // height 20 and grid height 200, 8 rows need 218 and 7 need 198, so 7 remain.
    while (rows > 0 && scrollBar + rows * placement.ItemHeight + headerBottom + 2 >= m_grid.height())
        --rows;
    placement.Rows = rows;
    if (rows == 0)
        return placement;

    const QFontMetrics metrics(list->font());
    // A positive DropDownWidth is taken as it is. Otherwise a header of 80 and a widest text of
    // 100 give 125.
    int value = m_grid.Filter.DropDownWidth;
    if (value <= 0) {
        int widest = 0;
        for (int r = 0; r < list->count(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(list->item(r)->text()));
        value = std::max(header.width(), widest + 25);
    }
    const QScreen *screen = m_grid.screen() ? m_grid.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const int frame = list->frameWidth();
    placement.ClientWidth = value + 4;
    // The screen limits the width first, but the list's minimum width wins over it.
    int width = std::min(placement.ClientWidth + 2 * frame, available.width() - frame);
    width = std::max(width, list->minimumWidth());
    placement.HorizontalScroll = value > available.width();
    const int height = rows * placement.ItemHeight + 2 * frame;

    QPoint at = m_grid.mapToGlobal(QPoint(header.left(), headerBottom));
    if (QApplication::isRightToLeft() || m_grid.layoutDirection() == Qt::RightToLeft) {
        // Right to left, the list's right edge meets the header's: a header from 100 to 180 and a
        // list of 131 start it at 49. A narrower list is widened to the header.
        at = m_grid.mapToGlobal(QPoint(header.left() + header.width(), headerBottom));
        if (width >= header.width()) {
            at.rx() -= width;
        } else {
            at.rx() -= header.width();
            width = header.width();
        }
    }
    // Kept on the screen.
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - width)));
    // std::clamp needs a lower bound that is not above the upper one. The inner max ensures this
    // for a list taller than the screen, which then starts at the top.
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - height)));
    placement.Geometry = QRect(at, QSize(width, height));
    return placement;
}

void TQelDxDBGridFilterDropDown::DropDownColumnFilter(int columnIndex)
{
    // Tested first, so that a column without a visible header leaves an open list alone.
    if (FilterHeaderRect(columnIndex).isEmpty())
        return;
    TdxPopupCheckList *list = m_grid.FilterDropDown();
    if (list->isVisible())
        list->hide(); // the open one applies its choice first
    if (!list->findChild<QObject *>(QStringLiteral("FilterEscapeWatch"), Qt::FindDirectChildrenOnly))
        list->installEventFilter(new TEscapeWatch(list, [this] { m_discard = true; }));

    // Prepare: hidden, on the grid, for this column, with the grid's colour and font, filled.
    m_column = -1;
    // Ticks have no effect while the list is open; closed() reads them all at once.
    list->OnChanged = nullptr;
    list->OnClosed = [this] { closed(); };
    // The placement multiplies the height of row 0 by the number of rows.
    list->setUniformItemSizes(true);
    list->setFont(m_grid.font());
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, m_grid.palette().color(QPalette::Base));
    list->setPalette(palette);
    // Kept as the state at opening: closed() compares the ticks with it row by row.
    m_opened = ColumnFilterItems(columnIndex);
    list->SetItems(m_opened, QString());

    const TQelDxDBGridFilterDropDownPlacement placement = FilterDropDownPlacement(columnIndex);
    if (placement.Rows == 0)
        return;
    list->setHorizontalScrollBarPolicy(placement.HorizontalScroll ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setMouseTracking(true);
    list->setGeometry(placement.Geometry);
    // Set only now, after an earlier list has closed for its own column and this one is known to
    // fit.
    m_column = columnIndex;
    m_discard = false;
    list->show();
}

void TQelDxDBGridFilterDropDown::closed()
{
    // Both marks are reset before anything else, so a further close finds no column and does
    // nothing.
    const int column = std::exchange(m_column, -1);
    const bool discard = std::exchange(m_discard, false);
    TdxPopupCheckList *list = m_grid.FilterPopup();
    // Rows and m_opened are matched by index, so differing counts make the choice unusable.
    if (column < 0 || discard || !list || size_t(list->count()) != m_opened.size())
        return;
    bool changed = false, all = true;
    QList<QVariant> values;
    QStringList captions;
    for (int r = 0; r < list->count(); ++r) {
        const bool checked = list->item(r)->checkState() == Qt::Checked;
        changed = changed || checked != m_opened[size_t(r)].Checked;
        all = all && checked;
        if (!checked)
            continue;
        // The caption is repeated for each value to keep both lists parallel: "Open" with 1 and 2
        // gives two values and "Open" twice.
        for (const QVariant &v : m_opened[size_t(r)].Data.toList()) {
            values << v;
            captions << m_opened[size_t(r)].Text;
        }
    }
    // Closing without a changed tick leaves the current filter untouched.
    if (changed)
        m_grid.ApplyColumnFilterValues(column, values, captions, all);
}

void TQelDxDBGridFilterDropDown::CloseFilterDropDownOutside(const QPoint &cursorInGrid)
{
    TdxPopupCheckList *list = m_grid.FilterPopup();
    if (!list || !list->isVisible())
        return;
    QPoint p = cursorInGrid;
    // Mirrors the point: in a grid 300 wide, x = 0 becomes 299.
    if (m_grid.layoutDirection() == Qt::RightToLeft)
        p.setX(m_grid.width() - 1 - p.x());
    if (m_grid.rect().contains(p))
        return;
    // Must come before hide(), which leads to closed(), where the mark is read.
    m_discard = true;
    list->hide();
}

// ---------------------------------------------------------------- the grid's members

void TQelDxDBGrid::FilterButtonClick(int column)
{
    DropDownColumnFilter(column);
}

void TQelDxDBGrid::DropDownColumnFilter(int columnIndex)
{
    m_filterDropDown->DropDownColumnFilter(columnIndex);
}

TQelDxDBGridFilterDropDownPlacement TQelDxDBGrid::FilterDropDownPlacement(int column)
{
    return m_filterDropDown->FilterDropDownPlacement(column);
}

QRect TQelDxDBGrid::FilterHeaderRect(int column) const
{
    return m_filterDropDown->FilterHeaderRect(column);
}
