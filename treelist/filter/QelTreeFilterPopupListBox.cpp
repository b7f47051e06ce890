/*
 * Works out where a filter drop-down goes and runs the list of tickable rows shown there. Compute
 * derives size and position from the measurements in its fields; RowHeight and ExtraHeight give
 * the list's own measurements, and ShowAt applies a finished rectangle. Enter closes the list
 * through CloseUp and reports to OnAccept, while the cancelling keys only hide it.
 */
#include "treelist/filter/QelTreeFilterPopupListBox.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace
{
// Height kept free below the rows for the close button. The viewport margin, ExtraHeight and
// resizeEvent all rely on it.
constexpr int ButtonStrip = 18;
}

TQelFilterDropDownPlacement::Result TQelFilterDropDownPlacement::Compute() const
{
    Result out;
    int width = header.width();
    // The wanted width only ever widens the popup: with a header of 100, a client width of 80 and
    // a text width of 120, w is 145 and wins, but a fixed width of 60 leaves 100.
    const int w = fixedWidth != 0 ? fixedWidth : std::max(clientWidth, textWidth + 25);
    if (w + frameWidth > screenWidth)
        width = screenWidth - frameWidth;
    else if (w > width)
        width = w;
    width = std::max(width, minWidth);
    out.horizontalExtent = w > screenWidth ? w + frameWidth : 0;

    // A dropDownCount below 1 sets no limit. With 12, a list of 30 rows shows 12 and a list of 5
    // shows 5.
    const int rows = dropDownCount >= 1 && rowCount >= dropDownCount ? dropDownCount : rowCount;
    const int height = rows * rowHeight + extraHeight;

    int x = rightToLeft ? header.left() - width : header.left();
    // With y at 500, a work area from 0 to 600, a header 20 high and a popup of 200, 80 is less
    // than 500, so y becomes 280 and the popup ends right above the header.
    int y = header.bottom() + 1;
    const int l = workArea.left(), t = workArea.top();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the edge just
    // past it.
    const int r = workArea.right() + 1, b = workArea.bottom() + 1;
    x = std::max(x, l);
    if (x + width > r)
        x = r - width;
    // Not enough room below the header and more above it: open above.
    if (y + height > b && b - header.height() - y < y - t)
        y = y - header.height() - height;
    out.geometry = QRect(x, y, width, height);
    return out;
}

TQelTreeFilterPopupListBox::TQelTreeFilterPopupListBox(QWidget *parent)
    : TdxPopupCheckList(parent), m_closeButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("QelTreeFilterPopupListBox"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Rows are ticked one by one: "(All)" neither ticks the others nor follows them.
    disconnect(this, &QListWidget::itemChanged, this, nullptr);
    setViewportMargins(0, 0, 0, ButtonStrip);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setFixedSize(ButtonStrip - 2, ButtonStrip - 2);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { OnCloseBtnClick(); });
}

// The first row is listed like the others when ticked; a caller that gives it a special meaning
// has to ask FirstRowTicked.
QStringList TQelTreeFilterPopupListBox::TickedTexts() const
{
    QStringList out;
    for (int r = 0; r < count(); ++r)
        if (item(r)->checkState() == Qt::Checked)
            out << item(r)->text();
    return out;
}

bool TQelTreeFilterPopupListBox::FirstRowTicked() const
{
    return count() > 0 && item(0)->checkState() == Qt::Checked;
}

// The first row stands for all of them; the font height is the lower bound and serves an empty
// list too.
int TQelTreeFilterPopupListBox::RowHeight() const
{
    return std::max(count() > 0 ? sizeHintForRow(0) : 0, fontMetrics().height() + 2);
}

int TQelTreeFilterPopupListBox::ExtraHeight() const
{
    return 2 * frameWidth() + ButtonStrip;
}

void TQelTreeFilterPopupListBox::ShowAt(const QRect &geometry)
{
    setGeometry(geometry);
    show();
    raise();
}

void TQelTreeFilterPopupListBox::CloseUp(bool accept)
{
    // Hidden first, so OnAccept already runs with the popup gone from the screen.
    hide();
    if (accept && OnAccept)
        OnAccept(this);
}

void TQelTreeFilterPopupListBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        return;
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Alt:
        CloseUp(false);
        return;
    default:
        TdxPopupCheckList::keyPressEvent(event);
    }
}

void TQelTreeFilterPopupListBox::resizeEvent(QResizeEvent *event)
{
    TdxPopupCheckList::resizeEvent(event);
    const QRect inner = contentsRect();
    // With an inner bottom of 199 the 16 pixel button starts at 184 and ends on 199; on the right
    // one pixel stays free.
    m_closeButton->move(inner.right() - m_closeButton->width(), inner.bottom() + 2 - ButtonStrip + 1);
}
