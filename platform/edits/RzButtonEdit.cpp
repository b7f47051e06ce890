/*
 * Lays a tool button over the right end of a line edit and turns raw focus events into enter and
 * exit notifications. Clicks, entering and leaving pass through the virtual ButtonClick, CMEnter
 * and CMExit, whose versions here call the handlers if set. m_entered remembers across window and
 * popup changes that the edit still counts as entered.
 */
#include "platform/edits/RzButtonEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace
{

// Focus changes that are not a move from one control to another.
bool isWindowOrPopupChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TRzButtonEdit::TRzButtonEdit(QWidget *parent) : TRzEdit(parent, false), m_button(new QToolButton(this))
{
    m_button->setObjectName(QStringLiteral("EditButton"));
    m_button->setCursor(Qt::ArrowCursor);
    // A click on the button leaves the focus in the edit, so it causes no CMExit.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
    SetButtonKind(bkCustom);
    placeButton();
}

TRzButtonEdit::~TRzButtonEdit() = default;

void TRzButtonEdit::SetButtonKind(TButtonKind kind)
{
    m_buttonKind = kind;
    // Each case sets both arrow and text, so nothing of the previous kind remains.
    switch (kind) {
    case bkDropDown:
        m_button->setArrowType(Qt::DownArrow);
        m_button->setText({});
        break;
    case bkLookup:
        m_button->setArrowType(Qt::NoArrow);
        m_button->setText(QStringLiteral("..."));
        break;
    case bkCustom:
        m_button->setArrowType(Qt::NoArrow);
        m_button->setText({});
        break;
    }
}

void TRzButtonEdit::SetButtonVisible(bool visible)
{
    // Stored before placeButton, which reads it to choose the text margin.
    m_buttonVisible = visible;
    m_button->setVisible(visible);
    placeButton();
}

void TRzButtonEdit::SetFlatButtons(bool flat)
{
    m_flatButtons = flat;
    m_button->setAutoRaise(flat);
}

void TRzButtonEdit::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}

void TRzButtonEdit::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TRzButtonEdit::CMEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TRzButtonEdit::CMExit()
{
    if (OnExit)
        OnExit(this);
}

void TRzButtonEdit::focusInEvent(QFocusEvent *event)
{
    TRzEdit::focusInEvent(event);
    // The window getting active again, or a popup closing, gives back the focus the edit kept.
    if (m_entered && isWindowOrPopupChange(event->reason()))
        return;
    // Set before the call, so that a popup opened by the handler finds the edit entered and its
    // closing does not raise CMEnter again.
    m_entered = true;
    CMEnter();
}

void TRzButtonEdit::focusOutEvent(QFocusEvent *event)
{
    TRzEdit::focusOutEvent(event);
    // m_entered stays true here, which lets the matching focusInEvent return early.
    if (isWindowOrPopupChange(event->reason()))
        return;
    m_entered = false;
    CMExit();
}

void TRzButtonEdit::keyPressEvent(QKeyEvent *event)
{
    if (!AllowKeyEdit && !isReadOnly()) {
        // Control characters are not printable, so Tab, Return and Ctrl+C still reach the base
        // class, as do the arrow keys.
        const bool edits = !event->text().isEmpty() && event->text()[0].isPrint();
        if (edits || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
            event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
            event->accept();
            return;
        }
    }
    TRzEdit::keyPressEvent(event);
}

void TRzButtonEdit::resizeEvent(QResizeEvent *event)
{
    TRzEdit::resizeEvent(event);
    placeButton();
}

void TRzButtonEdit::changeEvent(QEvent *event)
{
    TRzEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
}

void TRzButtonEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int side = qMax(0, height() - 2 * frame);
    // At height 24 with a frame of 2, side and width are both 20; at height 14 side is 10, but the
    // width stays 16.
    const int width = qMax(side, 16);
    m_button->setGeometry(this->width() - frame - width, frame, width, side);
    // The margin keeps the text from running under the button; a hidden button gives the space
    // back.
    setTextMargins(0, 0, m_buttonVisible ? width : 0, 0);
}
