/*
 * Keeps text within a limit counted in UTF-8 bytes. KeyPress, and KeyDown in the memo, refuse a
 * key before it changes the text; Change catches what comes in another way, cuts it and puts the
 * selection back to where it stood at the last accepted change. The loading flag turns off the cut
 * but not the key checks. The edit also selects its whole text on the first click after it gets
 * the focus, using flags set by the focus and mouse events.
 */
#include "ui/controls/QelEdits.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <limits>

#include "broker/include/PasswordMask.h"
#include "core/QelBusyCursor.h"
#include "platform/base/UTF8Utils.h"
#include "platform/window/KeyChar.h"
#include "platform/window/MessageBeep.h"

namespace
{

// The frame the keyed edit and memo set on themselves (they do not join the shared controller).
TFrameSettings keyedTextFrame(TFrameSettings frame)
{
    frame.FrameFlatStyle = fsGroove;
    frame.FrameStyle = fsStatus;
    frame.FrameFocusStyle = fsLowered;
    frame.FrameVisible = true;
    frame.FrameColor = FrameColorBtnShadow;
    frame.FrameSides = sdAllSides;
    return frame;
}

} // namespace

// ---- TQelEdit

TQelEdit::TQelEdit(QWidget *parent) : TRzEdit(parent)
{
    // The line edit's own character limit is lifted: MaxLength alone limits the text, 0 not at all.
    QLineEdit::setMaxLength(std::numeric_limits<int>::max());
    SetFrameLook(keyedTextFrame(FrameLook()));
    // Without it Qt sends moves only while a button is down, and hovering would not reach
    // mouseMoveEvent.
    setMouseTracking(true);
}

TQelEdit::~TQelEdit()
{
    StopHoverTracking(this);
}

bool TQelEdit::MatchesMask(const QString &Mask) const
{
    return MatchesPasswordMask(text(), Mask);
}

void TQelEdit::KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r') && !TabOnEnter) {
        // The handler runs first and may change the key; only an untouched Return is marked for
        // keyPressEvent. The key is cleared either way, so the base class gets none.
        if (OnKeyPress)
            OnKeyPress(this, key);
        m_returnLeft = key == QLatin1Char('\r');
        key = QChar();
    } else if (key.unicode() >= 32 && !Utf8LengthFits(text() + key, selectedText(), m_maxLength)) {
        // Codes below 32, such as Backspace, skip this test. The selected text goes into it
        // because the new character replaces it.
        MessageBeep(0);
        key = QChar();
    }
    TRzEdit::KeyPress(key);
}

void TQelEdit::Change()
{
    if (m_truncating)
        return; // the cut text set below; its change is reported once, after the cut
    if (m_loading) {
        TRzEdit::Change();
        return;
    }
    // With limit 4, "abc" with "éé" pasted at the end has 7 bytes; one "é" would already make 5,
    // so "abc" remains and the caret returns to 3.
    if (m_maxLength > 0 && Utf8Length(text()) > m_maxLength) {
        m_truncating = true;
        setText(TruncateToUtf8Length(text(), m_maxLength));
        m_truncating = false;
        const int length = int(text().size());
        const int start = qMin(m_selStart, length);
        const int end = qMin(m_selEnd, length);
        if (start == end)
            setCursorPosition(start);
        else
            setSelection(start, end - start);
        MessageBeep(0);
    } else {
        rememberSelection();
    }
    TRzEdit::Change();
}

void TQelEdit::rememberSelection()
{
    if (hasSelectedText()) {
        m_selStart = selectionStart();
        m_selEnd = m_selStart + int(selectedText().size());
    } else {
        m_selStart = m_selEnd = cursorPosition();
    }
}

void TQelEdit::Click()
{
    if (OnClick)
        OnClick(this);
    // Armed by focusInEvent and used up by one click, so the next click can place the caret. A
    // selection dragged with the first click stays.
    if (m_selectOnClick) {
        if (!hasSelectedText())
            selectAll();
        m_selectOnClick = false;
    }
}

void TQelEdit::keyPressEvent(QKeyEvent *event)
{
    m_returnLeft = false;
    TRzEdit::keyPressEvent(event);
    if (std::exchange(m_returnLeft, false))
        event->ignore();
}

void TQelEdit::focusInEvent(QFocusEvent *event)
{
    TRzEdit::focusInEvent(event);
    m_selectOnClick = true;
}

void TQelEdit::focusOutEvent(QFocusEvent *event)
{
    TRzEdit::focusOutEvent(event);
    m_selectOnClick = false;
}

void TQelEdit::mousePressEvent(QMouseEvent *event)
{
    TRzEdit::mousePressEvent(event);
    // Set anew at each press, so pressing another button while the left one is held cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
}

void TQelEdit::mouseReleaseEvent(QMouseEvent *event)
{
    TRzEdit::mouseReleaseEvent(event);
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Click();
}

void TQelEdit::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzEdit::mouseMoveEvent(event);
}

// ---- TQelMemo

TQelMemo::TQelMemo(QWidget *parent) : TRzMemo(parent)
{
    SetFrameLook(keyedTextFrame(FrameLook()));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TQelMemo::SetWordWrap(bool wrap)
{
    TRzMemo::SetWordWrap(wrap);
    // Comes after the base call so that this mode wins over any the base class sets.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TQelMemo::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TRzMemo::KeyDown(key, shift);
    // A line break takes two bytes, but KeyPress counts its CR as one. With limit 10 and 9 bytes
    // present, 9 + 2 = 11 is refused here, where KeyPress would pass 10.
    if (IsReturnOrEnter(key) && !Utf8LengthFits(Text() + QLatin1String("\r\n"), QString(), MaxLength())) {
        MessageBeep(0);
        key = 0;
    }
}

void TQelMemo::KeyPress(QChar &key)
{
    if ((key == QLatin1Char('\r') || key.unicode() >= 32) &&
        !Utf8LengthFits(Text() + key, SelText(), MaxLength())) {
        MessageBeep(0);
        key = QChar();
    }
    TRzMemo::KeyPress(key);
}

void TQelMemo::Change()
{
    if (m_truncating)
        return;
    if (m_loading) {
        TRzMemo::Change();
        return;
    }
    const int limit = MaxLength();
    const QString text = limit > 0 ? Text() : QString();
    if (limit > 0 && Utf8Length(text) > limit) {
        // With limit 5, "abcd", CR, LF, "x" is first cut to "abcd" and CR; dropping the lone CR
        // leaves "abcd".
        QString cut = TruncateToUtf8Length(text, limit);
        // A line break is CR LF as one: never keep half of it.
        if (cut.endsWith(QLatin1Char('\r')) && text.size() > cut.size() &&
            text.at(cut.size()) == QLatin1Char('\n'))
            cut.chop(1);
        m_truncating = true;
        SetText(cut);
        m_truncating = false;
        SetSelection(m_selStart, m_selEnd);
        MessageBeep(0);
    } else {
        rememberSelection();
    }
    TRzMemo::Change();
}

void TQelMemo::rememberSelection()
{
    m_selStart = SelStart();
    m_selEnd = SelEnd();
}

void TQelMemo::resizeEvent(QResizeEvent *event)
{
    if (!MainWindowLocked) {
        TRzMemo::resizeEvent(event);
        return;
    }
    // The earlier visibility is restored, so a frame that was already hidden stays hidden.
    const bool visible = FrameVisible();
    SetFrameVisibleQuiet(false);
    TRzMemo::resizeEvent(event);
    SetFrameVisibleQuiet(visible);
}
