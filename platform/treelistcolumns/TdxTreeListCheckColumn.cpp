/*
 * Shows and edits a two-valued text as a check box. The column draws the box for a cell's text,
 * and its in-place editor lays a real check box over it, turning the state back into one of the
 * two texts. CheckBoxRect gives both the place of the box, so drawing, covering and clicking
 * agree.
 */
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace
{
// The editor's box lies where the cell draws its own and covers it, so that one box shows, the edited one.
class TCellCheckBox final : public QCheckBox
{
public:
    explicit TCellCheckBox(QWidget *parent) : QCheckBox(parent) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Covers the box the cell has drawn below, whose state may differ from the edited one.
        painter.fillRect(rect(), palette().color(QPalette::Base));
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = TdxTreeListCheckColumn::CheckBoxRect(rect(), this);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver); // as the cell draws it
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }
    // Only the box itself toggles; a click on the empty rest of the cell does not.
    bool hitButton(const QPoint &pos) const override
    {
        return TdxTreeListCheckColumn::CheckBoxRect(rect(), this).contains(pos);
    }
};
} // namespace

// The two texts are copied, so changing the column's values does not affect an open editor.
TdxInplaceCheckEdit::TdxInplaceCheckEdit(QWidget *parent, const TdxTreeListCheckColumn &column)
    : m_checked(column.ValueChecked), m_unchecked(column.ValueUnchecked),
      m_check(std::make_unique<TCellCheckBox>(parent))
{
}

TdxInplaceCheckEdit::TdxInplaceCheckEdit(QWidget *parent, const QString &checked, const QString &unchecked)
    : m_checked(checked), m_unchecked(unchecked), m_check(std::make_unique<TCellCheckBox>(parent))
{
}

TdxInplaceCheckEdit::~TdxInplaceCheckEdit() = default;

QWidget *TdxInplaceCheckEdit::Widget()
{
    return m_check.get();
}

QString TdxInplaceCheckEdit::Text() const
{
    return m_check->isChecked() ? m_checked : m_unchecked;
}

// A text that is neither value leaves the box unchecked, and Text() then answers with the
// unchecked value, not the text that was set.
void TdxInplaceCheckEdit::SetText(const QString &text)
{
    m_check->setChecked(text == m_checked);
}

TdxTreeListCheckColumn::TdxTreeListCheckColumn(TCustomdxTreeList *owner) : TdxTreeListColumn(owner)
{
    Alignment = Qt::AlignCenter;
}

// The two values are copied only from another check column; from other kinds this column keeps its
// own.
void TdxTreeListCheckColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    if (const auto *check = dynamic_cast<const TdxTreeListCheckColumn *>(&source)) {
        ValueChecked = check->ValueChecked;
        ValueUnchecked = check->ValueUnchecked;
    }
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListCheckColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceCheckEdit>(parent, *this);
}

void TdxTreeListCheckColumn::PaintCheckBox(QPainter &painter, const QRect &rect, const QString &text,
                                           const QWidget *host) const
{
    if (text.isEmpty())
        return;
    QStyle *style = host->style();
    QStyleOptionButton option;
    option.initFrom(host);
    option.rect = CheckBoxRect(rect, host);
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    // A text that matches neither value draws the undecided state. The checked value is compared
    // first, so it wins if both are the same.
    option.state |= text == ValueChecked     ? QStyle::State_On
                    : text == ValueUnchecked ? QStyle::State_Off
                                             : QStyle::State_NoChange;
    if (ReadOnly)
        option.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, host);
}

// Centres the style's indicator: in a cell 100 by 20 at the origin the centre is 49, 9, so a
// 13-pixel box starts at 43, 3.
QRect TdxTreeListCheckColumn::CheckBoxRect(const QRect &cell, const QWidget *host)
{
    QStyle *style = host->style();
    QStyleOptionButton option;
    option.initFrom(host);
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, host);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, host);
    return QRect(cell.center().x() - width / 2, cell.center().y() - height / 2, width, height);
}
