/*
 * Keeps a number as the text of an edit: there is no separate value field, so reading parses the
 * text and setting formats it back. Button clicks and the arrow and page keys meet in IncValue and
 * DecValue, which read, add and set again, with the bounds applied on the set. Typed characters
 * take another path, through KeyPress and IsValidChar, and are not held to the bounds.
 */
#include "platform/edits/RzSpinEdit.h"
#include "platform/window/KeyChar.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <cmath>

TRzSpinButtons::TRzSpinButtons(QWidget *parent, const std::function<QToolButton *(QWidget *)> &MakeButton)
    : QWidget(parent), m_up(MakeButton ? MakeButton(this) : new QToolButton(this)),
      m_down(MakeButton ? MakeButton(this) : new QToolButton(this))
{
    m_up->setParent(this);
    m_down->setParent(this);
    // setParent hides a widget whose parent changes, so a button made with another parent must be
    // shown again.
    m_up->setVisible(true);
    m_down->setVisible(true);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    connect(m_up, &QToolButton::clicked, this, [this] { clicked(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { clicked(false); });
}

void TRzSpinButtons::clicked(bool up)
{
    // The focus moves before the click is reported, so the handler already finds it on the focus
    // control.
    if (m_focusControl && m_focusControl->isVisible())
        m_focusControl->setFocus();
    const TNotifyEvent &event = up ? OnUpLeftClick : OnDownRightClick;
    if (event)
        event(this);
}

void TRzSpinButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
    m_down->setGeometry(0, h, width(), height() - h);
}

TRzSpinEdit::TRzSpinEdit(QWidget *parent) : TRzEdit(parent)
{
    SetButtons(new TRzSpinButtons(this));
    setText(QStringLiteral("0"));
}

TRzSpinEdit::~TRzSpinEdit() = default;

void TRzSpinEdit::SetButtons(TRzSpinButtons *buttons)
{
    // Without this test, passing the current buttons would delete the very object to be kept.
    if (buttons == m_buttons)
        return;
    delete m_buttons;
    m_buttons = buttons;
    if (!m_buttons)
        return;
    m_buttons->setParent(this);
    m_buttons->SetFocusControl(this);
    m_buttons->OnUpLeftClick = [this](QObject *) { IncValue(Increment); };
    m_buttons->OnDownRightClick = [this](QObject *) { DecValue(Increment); };
    m_buttons->show();
    layoutButtons();
}

void TRzSpinEdit::SetMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

double TRzSpinEdit::CheckValue(double value) const
{
    // The bounds count only while Max is above Min: with both at 0, a value of 250 passes
    // unchanged.
    if (Max > Min)
        return std::clamp(value, Min, Max);
    return value;
}

double TRzSpinEdit::GetValue() const
{
    double v = 0;
    // Empty or unreadable text counts as 0, which may lie below Min, since reading does not clamp.
    if (text().trimmed().isEmpty() || !TryStrToFloat(text(), v, FormatSettings))
        return 0;
    return v;
}

void TRzSpinEdit::SetValueVirtual(double value)
{
    const double v = CheckValue(value);
    // qRound64 rounds halves away from zero, so 2.5 is shown as 3.
    const QString t =
        IntegersOnly ? QString::number(qRound64(v)) : FloatToStrF(v, ffFixed, 18, Decimals, FormatSettings);
    if (t != text())
        setText(t);
}

void TRzSpinEdit::IncValue(double amount)
{
    SetValue(Value() + amount);
}

void TRzSpinEdit::DecValue(double amount)
{
    SetValue(Value() - amount);
}

bool TRzSpinEdit::IsValidChar(QChar key)
{
    if (!AllowKeyEdit || isReadOnly())
        return false;
    if (key.isDigit())
        return true;
    if (key == FormatSettings.DecimalSeparator)
        return !IntegersOnly && !text().contains(FormatSettings.DecimalSeparator);
    // A sign is let in only when the range reaches below zero.
    if (key == u'-' || key == u'+')
        return Min < 0;
    return key.unicode() < 32; // editing keys
}

bool TRzSpinEdit::KeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_Up:
        IncValue(Increment);
        return true;
    case Qt::Key_Down:
        DecValue(Increment);
        return true;
    case Qt::Key_PageUp:
        IncValue(PageSize);
        return true;
    case Qt::Key_PageDown:
        DecValue(PageSize);
        return true;
    default:
        return false;
    }
}

void TRzSpinEdit::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    // Return is dropped here, after OnKeyPress has seen it, and keyPressEvent then stops at the
    // null character.
    if (key == u'\r')
        key = QChar();
    if (!key.isNull() && !IsValidChar(key))
        key = QChar();
}

void TRzSpinEdit::keyPressEvent(QKeyEvent *event)
{
    // Stepping comes before the character filter, so it works with AllowKeyEdit off too.
    if (KeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (IsReturnOrEnter(event->key()) && TabOnEnter) {
        focusNextChild();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && (typed[0].isPrint() || typed[0] == u'\r')) {
        QChar key = typed[0];
        KeyPress(key);
        if (key.isNull() || key == u'\r') {
            event->accept();
            return;
        }
        // OnKeyPress put another character in place; the event still carries the typed one, so the
        // new one is inserted directly.
        if (key != typed[0]) {
            insert(QString(key));
            event->accept();
            return;
        }
    }
    TRzEdit::keyPressEvent(event);
}

void TRzSpinEdit::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TRzSpinEdit::focusOutEvent(QFocusEvent *event)
{
    TRzEdit::focusOutEvent(event);
    DoExit();
}

void TRzSpinEdit::layoutButtons()
{
    if (!m_buttons)
        return;
    const int w = m_buttons->width() > 0 ? m_buttons->width() : 17;
    const int h = qMin(height(), m_buttons->height() > 0 ? m_buttons->height() : height());
    m_buttons->setGeometry(width() - w, (height() - h) / 2, w, h);
    // The right margin keeps the text from running under the buttons.
    setTextMargins(0, 0, w, 0);
}

void TRzSpinEdit::resizeEvent(QResizeEvent *event)
{
    TRzEdit::resizeEvent(event);
    layoutButtons();
}

void TRzSpinEdit::changeEvent(QEvent *event)
{
    TRzEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layoutButtons();
        update();
    }
}
