/*
 * Adapts the plain text edit to a host that writes line breaks as CR LF, adding key, change and
 * resize callbacks and a drawn frame. Text is turned to single line feeds on the way in and to CR
 * LF on the way out, while selection positions stay document positions, so they are not offsets
 * into Text() once a line break comes before them. Key presses go through KeyDown, then
 * KeyPressChar with KeyPress as its filter, and only then to the base class.
 */
#include "platform/edits/RzMemo.h"

#include "platform/window/KeyChar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace
{

// Both callers need the same result from different input: selectedText has a paragraph separator
// where toPlainText has a line feed. Bringing all to line feeds first lets one last pass write CR
// LF.
QString hostLineBreaks(QString text)
{
    // Paragraph and line separators of the document become CR LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

} // namespace

TRzMemo::TRzMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Change(); });
    SetWantTabs(false);
    SetScrollBars(ssNone);
    SetWordWrap(true);
}

QString TRzMemo::Text() const
{
    return hostLineBreaks(toPlainText());
}

void TRzMemo::SetText(const QString &text)
{
    QString plain = text;
    // CR LF goes first; the other way round its CR would turn into a second line break.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
    if (m_alignment != Qt::AlignLeft)
        SetAlignment(m_alignment);
}

QString TRzMemo::SelText() const
{
    return hostLineBreaks(textCursor().selectedText());
}

int TRzMemo::SelStart() const
{
    return textCursor().selectionStart();
}

int TRzMemo::SelEnd() const
{
    return textCursor().selectionEnd();
}

void TRzMemo::SetSelection(int start, int end)
{
    QTextCursor cursor(document());
    // The count includes the final paragraph separator, so abc counts 4 and its last cursor
    // position is 3.
    const int last = qMax(0, document()->characterCount() - 1);
    // start is the anchor and end the cursor, so a start after end selects backwards.
    cursor.setPosition(qBound(0, start, last));
    cursor.setPosition(qBound(0, end, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TRzMemo::SetScrollBars(TScrollStyle scrollBars)
{
    m_scrollBars = scrollBars;
    const bool h = scrollBars == ssHorizontal || scrollBars == ssBoth;
    const bool v = scrollBars == ssVertical || scrollBars == ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TRzMemo::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TRzMemo::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(m_alignment);
    document()->setDefaultTextOption(option);
    // Existing blocks keep their own layout until told again.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        document()->markContentsDirty(block.position(), block.length());
}

void TRzMemo::SetFrameLook(const TFrameSettings &settings)
{
    m_frame = settings;
    applyFrame();
}

void TRzMemo::SetFrameVisible(bool visible)
{
    m_frame.FrameVisible = visible;
    applyFrame();
}

void TRzMemo::applyFrame()
{
    setFrameShape(m_frame.FrameVisible ? QFrame::NoFrame : QFrame::StyledPanel);
    // The margin keeps the viewport, which paints its own area, off the drawn frame.
    const int m = m_frame.FrameVisible ? 2 : 0;
    setViewportMargins(m, m, m, m);
    update();
}

void TRzMemo::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TRzMemo::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TRzMemo::Change()
{
    if (OnChange)
        OnChange(this);
}

void TRzMemo::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const auto type = [this](QChar ch) {
        insertPlainText(ch == QLatin1Char('\r') ? QStringLiteral("\n") : QString(ch));
    };
    if (!KeyPressChar(
            *event, [this](QChar &c) { KeyPress(c); }, type))
        QPlainTextEdit::keyPressEvent(event);
}

void TRzMemo::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

bool TRzMemo::event(QEvent *event)
{
    const bool result = QPlainTextEdit::event(event);
    // A scroll area's paintEvent serves the viewport; painting of the memo itself, where the frame
    // lies, arrives here.
    if (event->type() == QEvent::Paint && m_frame.FrameVisible) {
        QPainter painter(this);
        DrawFrame(painter, rect(), m_frame, hasFocus() || underMouse(), palette());
    }
    return result;
}
