/*
 * Lets the user pick a day from a month calendar and writes it into a line edit as text. DropDown
 * parses the edit's text for a start day, builds the popup and places it with DropDownPosition. A
 * click, Return or a button in the popup ends in choose, whose chosen signal leads to CloseUp,
 * which sets the text and calls DoChange. Typing reaches DoChange through textEdited, a signal
 * that setText does not send, so CloseUp has to report its own change. The popup deletes itself on
 * close, so the edit holds it by a guarded pointer.
 */
#include "platform/edits/dxDateEdit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/window/Translation.h"

QPoint DropDownPosition(const QRect &anchor, QSize popup, const QRect &workArea)
{
    // QRect::right() is left + width - 1, hence the + 1 in these tests. With a work area of x 0 to
    // 999, a popup 200 wide and an anchor at 900, 1100 exceeds 1000 and x becomes 800.
    int x = anchor.left();
    if (x + popup.width() > workArea.right() + 1)
        x = workArea.right() + 1 - popup.width();
    // Applied last, so a popup wider than the work area keeps its left edge in view.
    x = qMax(x, workArea.left());
    int y = anchor.bottom() + 1;
    // The popup flips only when it fits above completely; otherwise it stays below, even if cut
    // off. With work area y 0 to 799, an anchor from 700 to 719 and a popup 150 high, 870 exceeds
    // 800 and y becomes 550.
    if (y + popup.height() > workArea.bottom() + 1 && anchor.top() - popup.height() >= workArea.top())
        y = anchor.top() - popup.height();
    return {x, y};
}

TCustomdxContainer::TCustomdxContainer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

bool TCustomdxContainer::IsAcceptedKey(QChar key) const
{
    return key.isPrint();
}

QString TCustomdxContainer::EditText() const
{
    return {};
}

QRect TCustomdxContainer::DropDownAnchor() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

TdxDateCalendarPopup::TdxDateCalendarPopup(const QDate &start, bool showToday, bool showClear,
                                           QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_calendar(new QCalendarWidget(this)),
      m_today(new QPushButton(TranslateText(QStringLiteral("Today")), this)),
      m_clear(new QPushButton(TranslateText(QStringLiteral("Clear")), this))
{
    setObjectName(QStringLiteral("DateCalendarPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_today->setObjectName(QStringLiteral("TodayButton"));
    m_clear->setObjectName(QStringLiteral("ClearButton"));
    m_calendar->setSelectedDate(start);
    m_today->setVisible(showToday);
    m_clear->setVisible(showClear);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_today);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    // Arrows and Return go to the calendar from the start.
    m_calendar->setFocus();
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { choose(EncodeDateTime(d)); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) { choose(EncodeDateTime(d)); });
    connect(m_today, &QPushButton::clicked, this, [this] { choose(EncodeDateTime(Today())); });
    connect(m_clear, &QPushButton::clicked, this, [this] { choose(CalendarNullDate); });
}

void TdxDateCalendarPopup::choose(TDateTime date)
{
    // WA_DeleteOnClose deletes through deleteLater, so this object still exists for the signal.
    close();
    Q_EMIT chosen(date);
}

TdxInplaceDateEdit::TdxInplaceDateEdit(QWidget *parent)
    : QLineEdit(parent), m_formatSettings(SystemFormatSettings())
{
    connect(this, &QLineEdit::textEdited, this, [this] { DoChange(); });
}

TdxInplaceDateEdit::~TdxInplaceDateEdit()
{
    // The popup's parent is the window, not this edit, so it would outlive the edit.
    if (m_popup)
        m_popup->deleteLater();
}

void TdxInplaceDateEdit::DropDown()
{
    if (IsReadOnly())
        return;
    if (m_popup)
        m_popup->close();
    QDate start = Today();
    TDateTime value = 0;
    QDate date;
    QTime time;
    if (TryStrToDateTime(text(), value, m_formatSettings) && DecodeDateTime(value, date, time))
        start = date;
    auto *popup = new TdxDateCalendarPopup(start, ShowTodayButton(), ShowClearButton(), window());
    m_popup = popup;
    connect(popup, &TdxDateCalendarPopup::chosen, this,
            [this](TDateTime chosenDate) { CloseUp(chosenDate); });
    popup->adjustSize();
    const QRect anchor =
        m_container ? m_container->DropDownAnchor() : QRect(mapToGlobal(QPoint(0, 0)), size());
    const QScreen *screen = this->screen();
    // Without a screen the area is the popup's own size at the anchor, which leaves the popup
    // directly below it.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), popup->size());
    popup->move(DropDownPosition(anchor, popup->size(), workArea));
    popup->show();
}

QRect TdxInplaceDateEdit::DropDownButtonRect() const
{
    const int side = height();
    return QRect(width() - side, 0, side, side);
}

void TdxInplaceDateEdit::CloseUp(TDateTime date)
{
    // The fraction of a TDateTime is the time of day; trunc drops it.
    setText(date == CalendarNullDate ? QString() : DateToStr(std::trunc(date), m_formatSettings));
    // Must follow setText, which resets the modified flag.
    setModified(true);
    DoChange();
}

void TdxInplaceDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Keys without printable text, such as arrows or Ctrl+C, skip the container's check.
    if (m_container && !typed.isEmpty() && typed[0].isPrint() && !m_container->IsAcceptedKey(typed[0])) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TdxInplaceDateEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const QRect button = DropDownButtonRect();
    if (!button.isValid() || button.isEmpty())
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.rect = button;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
}
