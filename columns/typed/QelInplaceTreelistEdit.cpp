/*
 * Provides a plain-text cell editor whose content is held to a limit counted in UTF-8 bytes and,
 * on request, to a single line. The widget screens keys, pasted data and input-method commits
 * before they reach the text. The wrapper around it refuses typed characters that would not fit,
 * and cuts whatever else made the text too long once the change is reported. It remembers the
 * selection of the last accepted text so that it can be put back after such a cut.
 */
#include "columns/typed/QelColumns.h"
#include "platform/base/UTF8Utils.h"
#include "platform/controls/SingleLine.h"
#include "platform/window/KeyChar.h"
#include "platform/window/MessageBeep.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace
{
// Qt's selectedText marks line ends with Unicode separators of three UTF-8 bytes each; as '\n'
// they take one byte and match what toPlainText returns.
QString plainSelection(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// The text cut to the limit; 0 is no limit.
QString cutToLimit(const QString &text, int maxBytes)
{
    return maxBytes > 0 ? TruncateToUtf8Length(text, maxBytes) : text;
}
} // namespace

QelInplaceTreelistEditWidget::QelInplaceTreelistEditWidget(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    // One-pixel black frame; the text area lies one pixel inside it on every side.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void QelInplaceTreelistEditWidget::keyPressEvent(QKeyEvent *event)
{
    if (PassEditKeyToList(*event))
        return;
    const QString text = event->text();
    // Codes below 32, such as Backspace, skip the check, so deleting still works when the text is
    // at its limit.
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && OnTypedChar && !OnTypedChar(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QelInplaceTreelistEditWidget::insertFromMimeData(const QMimeData *source)
{
    if (SingleLine && source && source->hasText() && HoldsLineBreak(source->text())) {
        // A line end after the text is dropped (a copied cell brings one); an inner one is refused.
        QString line = source->text();
        if (!TakeSingleLine(line)) {
            MessageBeep();
            return;
        }
        // Carries the shortened line alone, without the other formats of the source. The byte
        // limit is applied afterwards, when the insertion reports a text change.
        QMimeData taken;
        taken.setText(line);
        QPlainTextEdit::insertFromMimeData(&taken);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void QelInplaceTreelistEditWidget::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken at the first event of a composition, before the base class removes the selection;
    // later events find it already gone.
    if (!m_beforeComposition) {
        const QTextCursor cursor = textCursor();
        m_beforeComposition = TBeforeComposition{toPlainText(), cursor.anchor(), cursor.position()};
    }
    const bool composing = !event->preeditString().isEmpty();
    if (SingleLine && HoldsLineBreak(event->commitString())) {
        MessageBeep();
        event->accept();
        // The composition ends without its text; its pre-edit took the selected text away.
        QInputMethodEvent end;
        // An event without pre-edit or commit text makes the base class drop the composition it is
        // showing.
        QPlainTextEdit::inputMethodEvent(&end);
        const TBeforeComposition before = *m_beforeComposition;
        m_beforeComposition.reset();
        QTextCursor cursor(document());
        // Inserted through a cursor because setPlainText would clear the undo history; skipped
        // when the text is already as before.
        if (toPlainText() != before.text) {
            cursor.select(QTextCursor::Document);
            cursor.insertText(before.text);
        }
        const int length = int(toPlainText().size());
        // The anchor goes first, then the position with KeepAnchor, so a selection made backwards
        // keeps its direction.
        cursor.setPosition(std::clamp(before.anchor, 0, length));
        cursor.setPosition(std::clamp(before.position, 0, length), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
    // While pre-edit text remains the composition goes on, and the snapshot must survive until it
    // ends.
    if (!composing)
        m_beforeComposition.reset();
}

QelInplaceTreelistEdit::QelInplaceTreelistEdit(QWidget *parent)
    : m_edit(std::make_unique<QelInplaceTreelistEditWidget>(parent))
{
    m_creating = true;
    m_edit->document()->setUndoRedoEnabled(true);
    m_creating = false;
    m_edit->OnTypedChar = [this](QKeyEvent *event) {
        // The selected text is handed along because the typed character replaces it.
        if (Utf8LengthFits(Text() + event->text(), SelText(), m_maxBytes))
            return true;
        MessageBeep();
        return false;
    };
    QObject::connect(m_edit.get(), &QPlainTextEdit::textChanged, m_edit.get(), [this] { textChanged(); });
}

QelInplaceTreelistEdit::~QelInplaceTreelistEdit() = default;

QWidget *QelInplaceTreelistEdit::Widget()
{
    return m_edit.get();
}

QString QelInplaceTreelistEdit::Text() const
{
    return m_edit->toPlainText();
}

QString QelInplaceTreelistEdit::SelText() const
{
    return plainSelection(m_edit->textCursor());
}

void QelInplaceTreelistEdit::SetText(const QString &text)
{
    // Silences textChanged, so a text set by the program is cut without a beep. That handler then
    // saves no selection, which is why it is done explicitly below.
    m_applying = true;
    m_edit->setPlainText(cutToLimit(text, m_maxBytes));
    m_applying = false;
    saveSelection();
}

void QelInplaceTreelistEdit::SetMaxLength(int bytes)
{
    m_maxBytes = std::max(bytes, 0);
    // A lower limit applies at once to the text already there; SetText does the cutting.
    if (!Utf8LengthFits(Text(), QString(), m_maxBytes))
        SetText(Text());
}

void QelInplaceTreelistEdit::SelectAll()
{
    m_edit->selectAll();
}

void QelInplaceTreelistEdit::MoveCursorToEnd()
{
    m_edit->moveCursor(QTextCursor::End);
    // Moving the cursor changes no text, so textChanged would not record the new place.
    saveSelection();
}

// Runs after the change is already in the document. With a limit of 5 and the caret saved at 4,
// pasting "xyz" after "abcd" gives "abcdxyz", which is cut to "abcdx" with the caret back at 4.
void QelInplaceTreelistEdit::textChanged()
{
    if (Loading || m_creating || m_applying)
        return;
    const QString text = Text();
    if (Utf8LengthFits(text, SelText(), m_maxBytes)) {
        saveSelection();
        return;
    }
    // Must be set before setPlainText, whose own change signal would otherwise come back here and
    // overwrite the saved selection with the reset cursor.
    m_applying = true;
    m_edit->setPlainText(cutToLimit(text, m_maxBytes));
    restoreSelection();
    m_applying = false;
    MessageBeep();
}

void QelInplaceTreelistEdit::saveSelection()
{
    const QTextCursor cursor = m_edit->textCursor();
    // Anchor and position, not lower and upper end: after a backward selection the start is the
    // larger one.
    m_selStart = cursor.anchor();
    m_selEnd = cursor.position();
}

void QelInplaceTreelistEdit::restoreSelection()
{
    const int length = int(Text().size());
    QTextCursor cursor = m_edit->textCursor();
    // Clamped because the cut text can be shorter than the saved positions.
    cursor.setPosition(std::clamp(m_selStart, 0, length));
    cursor.setPosition(std::clamp(m_selEnd, 0, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}
