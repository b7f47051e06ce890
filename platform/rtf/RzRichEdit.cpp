/*
 * Implements a rich-text edit on top of QTextEdit, with positions counted as offsets into the
 * document's raw text, where a paragraph break takes one character. It keeps a sorted list of
 * protected ranges, which SetProtected edits and the document's contentsChange signal keeps in
 * step with the text. Typed, composed and pasted input is first put to AllowEdit, which asks
 * OnProtectChange when protected text is touched; the base class or InsertPlainTextChecked then
 * does the edit. Methods called from code, such as SetSelText, InsertAt and DeleteRange, go
 * through a QTextCursor without that question or the length limit, yet the ranges still follow
 * their changes. RTF is left to ReadRtf and WriteRtf.
 */
#include "platform/rtf/RzRichEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/rtf/RtfText.h"
#include "platform/window/KeyChar.h"

TRzRichEdit::TRzRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Tied to the document present now; after a setDocument() this connection would have to be
    // made again, or the protected ranges would stop following the text.
    connect(document(), &QTextDocument::contentsChange, this, &TRzRichEdit::onContentsChange);
    // Change is virtual, so the call through the signal reaches a descendant's override.
    connect(this, &QTextEdit::textChanged, this, &TRzRichEdit::Change);
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (OnSelectionChange)
            OnSelectionChange(this);
    });
}

TRzRichEdit::~TRzRichEdit()
{
    // The members die before the QTextEdit base does, so a signal sent during the base's teardown
    // must no longer reach the handlers here.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void TRzRichEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

QString TRzRichEdit::Text() const
{
    // Raw text keeps the separators as U+2029 and U+2028. Each paragraph break grows to two
    // characters below, so offsets into the result are not document positions once a break has
    // been passed.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    raw.replace(QChar::LineSeparator, QChar(0x0B));
    return raw;
}

void TRzRichEdit::SetText(const QString &text)
{
    QString t = text;
    // The pair goes first; replacing a lone CR earlier would turn one CR LF into two paragraph
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    setPlainText(t);
}

int TRzRichEdit::TextLength() const
{
    // characterCount includes the separator of the last paragraph, which the user never typed:
    // "ab" and "cd" in two paragraphs count 6, giving 5, and an empty document gives 0.
    return document()->characterCount() - 1;
}

int TRzRichEdit::LineCount() const
{
    return document()->blockCount();
}

int TRzRichEdit::LineStart(int line) const
{
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

QString TRzRichEdit::LineText(int line) const
{
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? b.text() : QString();
}

int TRzRichEdit::LineFromChar(int pos) const
{
    const QTextBlock b = document()->findBlock(qBound(0, pos, TextLength()));
    return b.isValid() ? b.blockNumber() : document()->blockCount() - 1;
}

void TRzRichEdit::ClearLines()
{
    clear();
    m_protected.clear();
}

int TRzRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

int TRzRichEdit::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRzRichEdit::SetSel(int start, int length)
{
    const int len = TextLength();
    QTextCursor c(document());
    c.setPosition(qBound(0, start, len));
    // The anchor stays at start and the caret lands at the far end; both are clamped, so a length
    // past the end selects up to the end.
    c.setPosition(qBound(0, start + length, len), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString TRzRichEdit::SelText() const
{
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return s;
}

void TRzRichEdit::SetSelText(const QString &text)
{
    QTextCursor c = textCursor();
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
    t.replace(u'\r', QChar::ParagraphSeparator);
    c.insertText(t);
    setTextCursor(c);
}

void TRzRichEdit::DeleteRange(int start, int end)
{
    if (end <= start)
        return;
    QTextCursor c(document());
    c.setPosition(qBound(0, start, TextLength()));
    c.setPosition(qBound(0, end, TextLength()), QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TRzRichEdit::InsertAt(int pos, const QString &text, const QTextCharFormat &format)
{
    QTextCursor c(document());
    c.setPosition(qBound(0, pos, TextLength()));
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
    t.replace(u'\r', QChar::ParagraphSeparator);
    c.insertText(t, format);
}

QTextCharFormat TRzRichEdit::SelAttributes() const
{
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        QTextCursor s(document());
        // charFormat describes the character before the cursor, so the cursor must stand one past
        // the selection's start to report its first character.
        s.setPosition(c.selectionStart() + 1);
        return s.charFormat();
    }
    return currentCharFormat();
}

void TRzRichEdit::MergeSelAttributes(const QTextCharFormat &format)
{
    mergeCurrentCharFormat(format);
}

int TRzRichEdit::SelStyle() const
{
    const QTextCharFormat f = SelAttributes();
    int style = 0;
    if (f.fontWeight() >= QFont::Bold)
        style |= fsBold;
    if (f.fontItalic())
        style |= fsItalic;
    if (f.fontUnderline())
        style |= fsUnderline;
    return style;
}

void TRzRichEdit::SetSelStyle(int style)
{
    QTextCharFormat f;
    // All three properties are set, so a bit missing from style switches that attribute off, while
    // font family, size and colour stay as they are.
    f.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    MergeSelAttributes(f);
}

void TRzRichEdit::MergeRangeFormat(int start, int end, const QTextCharFormat &format)
{
    QTextCursor c(document());
    c.setPosition(qBound(0, start, TextLength()));
    c.setPosition(qBound(0, end, TextLength()), QTextCursor::KeepAnchor);
    c.mergeCharFormat(format);
}

void TRzRichEdit::SetProtected(int start, int end, bool isProtected)
{
    start = qMax(0, start);
    // The extra 1 lets a range cover the last paragraph's separator as well.
    end = qMin(end, TextLength() + 1);
    if (end <= start)
        return;
    std::vector<std::pair<int, int>> next;
    next.reserve(m_protected.size() + 2);
    for (const auto &[a, b] : m_protected) {
        // Ranges clear of [start, end) are kept whole; the others keep only what sticks out on
        // either side. Unprotecting [4, 6) in [2, 8) leaves [2, 4) and [6, 8).
        if (b <= start || a >= end) {
            next.emplace_back(a, b);
            continue;
        }
        if (a < start)
            next.emplace_back(a, start);
        if (b > end)
            next.emplace_back(end, b);
    }
    if (isProtected)
        next.emplace_back(start, end);
    std::sort(next.begin(), next.end());
    m_protected.clear();
    // Sorting and joining ranges that overlap or touch restores the order IsProtected relies on:
    // [2, 4) and [4, 6) become [2, 6).
    for (const auto &r : next) {
        if (!m_protected.empty() && m_protected.back().second >= r.first)
            m_protected.back().second = std::max(m_protected.back().second, r.second);
        else
            m_protected.push_back(r);
    }
}

bool TRzRichEdit::IsProtected(int pos) const
{
    // Finds the first range starting after pos. As ranges are sorted and disjoint, only the one
    // before it can hold pos.
    const auto it = std::upper_bound(m_protected.begin(), m_protected.end(), pos,
                                     [](int p, const std::pair<int, int> &r) { return p < r.first; });
    return it != m_protected.begin() && pos < std::prev(it)->second;
}

bool TRzRichEdit::RangeTouchesProtected(int start, int end) const
{
    if (start == end) // an insertion is protected inside a protected run or before protected text at 0
        return IsProtected(start) && (start == 0 || IsProtected(start - 1));
    for (const auto &[a, b] : m_protected)
        if (a < end && b > start)
            return true;
    return false;
}

void TRzRichEdit::onContentsChange(int position, int removed, int added)
{
    const int delta = added - removed;
    if (delta == 0 || m_protected.empty())
        return; // a change of attributes only
    const int cutEnd = position + removed;
    std::vector<std::pair<int, int>> next;
    for (auto [a, b] : m_protected) {
        // the removed part leaves the range; what follows moves by delta
        auto map = [&](int p) { return p <= position ? p : (p >= cutEnd ? p + delta : position); };
        const int na = map(a), nb = map(b);
        if (nb > na)
            next.emplace_back(na, nb);
    }
    m_protected = std::move(next);
}

int TRzRichEdit::FindText(const QString &text, int start, int length) const
{
    if (text.isEmpty())
        return -1;
    const QString raw = document()->toRawText();
    const qsizetype hit = raw.indexOf(text, start, Qt::CaseInsensitive);
    // The whole match must fit: with start 5 and length 10, a 4-character hit at 12 ends at 16,
    // past 15, and is refused. Later hits end further right, so testing the first is enough. The
    // sum is done in qsizetype so that a very large length does not overflow int.
    if (hit < 0 || hit + text.size() > qsizetype(start) + length)
        return -1;
    return int(hit);
}

bool TRzRichEdit::Modified() const
{
    return document()->isModified();
}
void TRzRichEdit::SetModified(bool modified)
{
    document()->setModified(modified);
}

void TRzRichEdit::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

QColor TRzRichEdit::Color() const
{
    return viewport()->palette().color(QPalette::Base);
}

void TRzRichEdit::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
    viewport()->setAutoFillBackground(true);
}

void TRzRichEdit::SetFormattingRect(const QRect &rect)
{
    const QRect client = viewport()->rect();
    setViewportMargins(qMax(0, rect.left()), qMax(0, rect.top()), qMax(0, client.right() - rect.right()),
                       qMax(0, client.bottom() - rect.bottom()));
}

void TRzRichEdit::LockWindowUpdate(bool lock)
{
    // Locks are not counted: one call with false restarts repainting however many calls with true
    // came before.
    m_updateLocked = lock;
    setUpdatesEnabled(!lock);
}

void TRzRichEdit::ScrollPageUp()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
}
void TRzRichEdit::ScrollPageDown()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}
void TRzRichEdit::ScrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void TRzRichEdit::LoadFromRTF(const QByteArray &rtf)
{
    m_protected.clear();
    ReadRtf(rtf, *document());
}

QByteArray TRzRichEdit::SaveToRTF()
{
    return WriteRtf(*document());
}

void TRzRichEdit::SetFrameSettings(const TFrameSettings &settings)
{
    m_frame = settings;
    setFrameShape(settings.FrameVisible && settings.FrameStyle != fsNone ? QFrame::StyledPanel
                                                                         : QFrame::NoFrame);
    setFrameShadow(CurrentFrameStyle(settings, hasFocus()) == fsRaised ? QFrame::Raised : QFrame::Sunken);
}

bool TRzRichEdit::AllowEdit(int start, int end)
{
    if (!RangeTouchesProtected(start, end))
        return true;
    // Refusal is the default, so without a handler protected text cannot be changed by user input.
    bool allow = false;
    if (OnProtectChange)
        OnProtectChange(this, start, end, allow);
    return allow;
}

void TRzRichEdit::InsertPlainTextChecked(const QString &text)
{
    QTextCursor c = textCursor();
    QString t = text;
    if (m_maxLength > 0) {
        // The selection is about to be replaced, so its characters count as free: limit 10, length
        // 8 and 3 selected leave room for 5. With no room the selection is left in place.
        const int room = m_maxLength - (TextLength() - (c.selectionEnd() - c.selectionStart()));
        if (room <= 0) {
            QApplication::beep();
            return;
        }
        if (t.size() > room)
            t.truncate(room);
    }
    c.insertText(t);
    setTextCursor(c);
}

void TRzRichEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        const QTextCursor c = textCursor();
        // a and b become the range the key would change, which AllowEdit then judges; with no
        // selection, Backspace and Delete widen it by the one character they remove.
        int a = c.selectionStart(), b = c.selectionEnd();
        bool edits = false;
        bool inserts = false;
        // Paste and Cut are matched before the plain keys because a platform may bind them to
        // combinations such as Shift+Delete. Paste does not set inserts: insertFromMimeData
        // applies the length limit, cutting the text instead of refusing it.
        if (event->matches(QKeySequence::Paste)) {
            edits = true;
        } else if (event->matches(QKeySequence::Cut)) {
            edits = a != b;
        } else if (event->key() == Qt::Key_Backspace) {
            edits = true;
            if (a == b)
                a = qMax(0, a - 1);
        } else if (event->key() == Qt::Key_Delete) {
            edits = true;
            if (a == b)
                b = qMin(TextLength(), b + 1);
        } else if (IsReturnOrEnter(event->key()) ||
                   (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                    !(event->modifiers() & Qt::ControlModifier))) {
            edits = true;
            inserts = true;
        }
        if (edits && !AllowEdit(a, b)) {
            QApplication::beep();
            event->accept();
            return;
        }
        // A full control still accepts a key that replaces a selection: limit 10, length 10 and 2
        // selected gives 8, which passes.
        if (inserts && m_maxLength > 0 && TextLength() - (b - a) >= m_maxLength) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TRzRichEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text changes the document; composition still in progress goes straight to the
    // base class.
    if (!isReadOnly() && !event->commitString().isEmpty()) {
        const QTextCursor c = textCursor();
        if (!AllowEdit(c.selectionStart(), c.selectionEnd())) {
            event->accept();
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

void TRzRichEdit::insertFromMimeData(const QMimeData *source)
{
    const QTextCursor c = textCursor();
    // Asked here as well as in keyPressEvent, since drops and the context menu's paste arrive
    // without a key press.
    if (!AllowEdit(c.selectionStart(), c.selectionEnd()))
        return;
    // Content that fits keeps its formatting; content over the limit goes in as plain text.
    if (m_maxLength > 0 &&
        TextLength() - (c.selectionEnd() - c.selectionStart()) + source->text().size() > m_maxLength) {
        InsertPlainTextChecked(source->text()); // cut to the limit
        return;
    }
    QTextEdit::insertFromMimeData(source);
}
