/*
 * Keeps a column's settings in step with its tree list and supplies the default text editor for
 * cells. A column joins the owner's m_columns when constructed and leaves through removeColumn
 * when destroyed; its place in that list is its index. Setters compare first, then refresh the
 * owner's layout through Changed or, for header-only settings, at most invalidate the headers.
 * CreateInplaceEdit makes an editor that owns its widget.
 */
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include "platform/treelistbase/TCustomdxTreeList.h"

#include "platform/base/UTF8Utils.h"
#include "platform/controls/Utf8LimitValidator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

void TdxInplaceEdit::MoveCursorToEnd()
{
    QWidget *widget = Widget();
    if (!widget)
        return;
    // A plain text edit is no QLineEdit, so it needs its own call, which also drops the selection.
    // Other widgets are searched for a line edit inside; one without is left alone.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->moveCursor(QTextCursor::End);
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(widget);
    if (!line)
        line = widget->findChild<QLineEdit *>();
    if (line)
        line->end(false);
}

void TdxInplaceEdit::TypeKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // With everything selected the key replaces the text: typing 7 over 120 in a line edit leaves
    // 7.
    SelectAll();
    QWidget *target = Widget();
    if (!target)
        return;
    // A composite widget hands its focus to a proxy, so the events go where a real key press would
    // arrive.
    if (QWidget *proxy = target->focusProxy())
        target = proxy;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// The line edit is a child of parent and also owned by m_edit, so the editor must be destroyed
// before parent, or the widget would be deleted twice.
TdxInplaceTextEdit::TdxInplaceTextEdit(QWidget *parent) : m_edit(std::make_unique<QLineEdit>(parent))
{
    m_edit->setObjectName(QStringLiteral("InplaceEdit"));
    m_edit->setFrame(false);
    m_edit->setValidator(new Utf8LimitValidator(m_edit.get(), m_maxBytes));
}

TdxInplaceTextEdit::~TdxInplaceTextEdit() = default;

QWidget *TdxInplaceTextEdit::Widget()
{
    return m_edit.get();
}

QString TdxInplaceTextEdit::Text() const
{
    return m_edit->text();
}

void TdxInplaceTextEdit::SetText(const QString &text)
{
    m_edit->setText(TruncateToUtf8Length(text, m_maxBytes));
}

void TdxInplaceTextEdit::SetMaxLength(int bytes)
{
    // A negative limit becomes 0, no limit. Passing the present text through SetText cuts it to
    // the new limit at once.
    m_maxBytes = std::max(bytes, 0);
    SetText(m_edit->text());
}

void TdxInplaceTextEdit::SelectAll()
{
    m_edit->selectAll();
}

// The owner must not be null. The refresh runs before a derived column is built, so virtual calls
// on the column reach this class's versions.
TdxTreeListColumn::TdxTreeListColumn(TCustomdxTreeList *owner)
    : QObject(owner), m_owner(owner), m_id(owner->allocateColumnId())
{
    owner->m_columns.push_back(this);
    owner->RefreshLayout();
}

TdxTreeListColumn::~TdxTreeListColumn()
{
    m_owner->removeColumn(this);
}

int TdxTreeListColumn::Index() const
{
    const auto &list = m_owner->m_columns;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TdxTreeListColumn::SetIndex(int index)
{
    auto &list = m_owner->m_columns;
    index = std::clamp(index, 0, int(list.size()) - 1);
    const int current = Index();
    if (current == index)
        return;
    // Erasing first makes index the final position: moving A to 2 in A B C D leaves B C D, then
    // gives B C A D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
    Changed();
}

void TdxTreeListColumn::Changed()
{
    m_owner->RefreshLayout();
}

void TdxTreeListColumn::SetWidth(int width)
{
    // With MinWidth 4, a width of 2 is stored as 4.
    width = std::max(width, MinWidth);
    if (m_width != width) {
        m_width = width;
        Changed();
    }
}

void TdxTreeListColumn::SetVisible(bool visible)
{
    if (m_visible != visible) {
        m_visible = visible;
        Changed();
    }
}

void TdxTreeListColumn::SetBandIndex(int band)
{
    if (m_bandIndex != band) {
        // A column without band that gets one keeps it as its home band.
        if (m_bandIndex < 0 && band >= 0)
            HomeBandIndex = band;
        m_bandIndex = band;
        Changed();
    }
}

void TdxTreeListColumn::SetSorted(TdxTreeListColumnSort sorted)
{
    if (m_sorted == sorted)
        return;
    // Without aoMultiSort a newly sorted column clears the others. Their fields are written
    // directly, so the layout is refreshed once, below; setting csNone touches no other column.
    if (sorted != csNone && !m_owner->Options().testFlag(aoMultiSort))
        for (TdxTreeListColumn *other : m_owner->m_columns)
            if (other != this)
                other->m_sorted = csNone;
    m_sorted = sorted;
    Changed();
}

void TdxTreeListColumn::SetDisableFilter(bool value)
{
    if (m_disableFilter != value) {
        m_disableFilter = value;
        if (ClassName() != QLatin1String("TQelGanttColumn"))
            m_owner->InvalidateColumnHeaders();
    }
}

void TdxTreeListColumn::SetHeaderImageIndex(int value)
{
    if (m_headerImageIndex != value) {
        m_headerImageIndex = value;
        m_owner->InvalidateColumnHeaders();
    }
}

void TdxTreeListColumn::SetSortType(TSortType value)
{
    if (m_sortType != value) {
        m_sortType = value;
        Changed();
    }
}

void TdxTreeListColumn::Assign(const TdxTreeListColumn &source)
{
    // Fields are written directly instead of through the setters, so the layout refreshes once
    // with the values in place, and HomeBandIndex is not touched. An override that calls this
    // first copies its own fields after that refresh.
    Caption = source.Caption;
    MinWidth = source.MinWidth;
    RowIndex = source.RowIndex;
    ColIndex = source.ColIndex;
    ReadOnly = source.ReadOnly;
    DisableCaption = source.DisableCaption;
    DisableCustomizing = source.DisableCustomizing;
    DisableDragging = source.DisableDragging;
    DisableEditor = source.DisableEditor;
    DisableGrouping = source.DisableGrouping;
    Sizing = source.Sizing;
    Color = source.Color;
    Alignment = source.Alignment;
    HeaderAlignment = source.HeaderAlignment;
    Font = source.Font;
    ParentFont = source.ParentFont;
    m_width = source.m_width;
    m_visible = source.m_visible;
    m_bandIndex = source.m_bandIndex;
    m_sorted = source.m_sorted;
    m_disableFilter = source.m_disableFilter;
    Changed();
}

void TdxTreeListColumn::GetDisplayText(TdxTreeListNode *, const QString &value, QString &text) const
{
    text = value;
}

void TdxTreeListColumn::GetHintText(const QString &value, QString &text) const
{
    text = value;
}

void TdxTreeListColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                         bool selected, bool focused, QString &text, QColor &colour,
                                         QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                         bool &done)
{
    // The handler gets the references themselves, so its changes to text, colours or done reach
    // the caller.
    if (OnCustomDrawCell)
        OnCustomDrawCell(this, painter, rect, node, selected, focused, text, colour, font, fontColour,
                         alignment, done);
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceTextEdit>(parent);
}

void TdxTreeListColumn::ApplyBestFit()
{
    m_owner->ApplyBestFit(Index());
}
